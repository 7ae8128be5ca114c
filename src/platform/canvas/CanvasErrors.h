#pragma once
// The errors the canvas raises in more than one place, each with its number and text once.
#include "AppError.h"

namespace CanvasErrors {
inline const QString Source = QStringLiteral("Canvas");

// A key or an item that the collection does not hold.
[[noreturn]] inline void NotFound()
{
    Raise(ErrNo::ElementNotFound, QStringLiteral("Element not found"), Source);
}

// A position outside a list.
[[noreturn]] inline void OutOfRange()
{
    Raise(ErrNo::SubscriptOutOfRange, QStringLiteral("Subscript out of range"), Source);
}

// A value of the right type that the property does not take.
[[noreturn]] inline void InvalidValue()
{
    Raise(ErrNo::InvalidPropertyValue, QStringLiteral("Invalid property value"), Source);
}

// A removed item asked to change its canvas.
[[noreturn]] inline void NotOnCanvas()
{
    Raise(ErrNo::ObjectNotSet, QStringLiteral("The item is no longer on the canvas"), Source);
}
}
