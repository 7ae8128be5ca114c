#pragma once
// The error numbers the foundation raises besides those every layer shares (AppError.h).
#include "AppError.h"

namespace ErrNo {
constexpr long Overflow = 6;
constexpr long BadFileName = 52;
constexpr long NotSupported = 438;
constexpr long FieldTooSmall = 3163;
}
