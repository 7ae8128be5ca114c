/*
 * Describes every node and link property in two tables indexed by their enums, and converts
 * incoming values to the kind a property keeps. CoerceValue is the single gate: it converts among
 * bool, whole, real and colour values, checks real values against MaxRealValue, and raises type
 * mismatch or invalid value for the rest. SameValue compares values that have already been
 * coerced.
 */
#include "CanvasProperty.h"

#include "CanvasErrors.h"

#include <algorithm>
#include <cmath>

namespace {
using A = CanvasAspect;
using T = PropType;

// Rows must follow the order of NodeProp, because PropertyInfo indexes by the enum's value. One
// row too many fails to compile, while one too few leaves an entry with a null name.
const PropInfo NodeTable[NodePropCount] = {
    {"Left", T::Double, A::Geometry},
    {"Top", T::Double, A::Geometry},
    {"Width", T::Double, A::Geometry},
    {"Height", T::Double, A::Geometry},
    {"Shape", T::Int, A::Look},
    {"ShapeOrientation", T::Int, A::Look},
    {"DrawStyle", T::Int, A::Look},
    {"DrawWidth", T::Double, A::Look},
    {"xTextMargin", T::Int, A::Look},
    {"yTextMargin", T::Int, A::Look},
    {"Shadow", T::Int, A::Look},
    {"PicturePos", T::Int, A::Look},
    {"Description", T::Text, A::Look},
    {"Font", T::Font, A::Look},
    {"BorderColor", T::Color, A::Look},
    {"FillColor", T::Color, A::Look},
    {"ForeColor", T::Color, A::Look},
    {"Hidden", T::Bool, A::Visibility},
    {"Selectable", T::Bool, A::Data},
    {"Picture", T::Picture, A::Look},
    {"Tag", T::Text, A::Data},
    {"Marked", T::Bool, A::Data},
    {"AutoSize", T::Int, A::Look},
    {"Event", T::Text, A::Data},
    {"Transparent", T::Bool, A::Look},
    {"Alignment", T::Int, A::Look},
};

// Rows must follow the order of LinkProp, for the same reason as the node table.
const PropInfo LinkTable[LinkPropCount] = {
    {"Style", T::Int, A::Look},
    {"ArrowSource", T::Int, A::Look},
    {"ArrowDest", T::Int, A::Look},
    {"ArrowMiddle", T::Int, A::Look},
    {"ArrowSizeSource", T::Int, A::Look},
    {"ArrowSizeDest", T::Int, A::Look},
    {"ArrowSizeMiddle", T::Int, A::Look},
    {"DrawStyle", T::Int, A::Look},
    {"DrawWidth", T::Double, A::Look},
    {"JumpStyle", T::Int, A::Look},
    {"Text", T::Text, A::Look},
    {"Font", T::Font, A::Look},
    {"ForeColor", T::Color, A::Look},
    {"LineColor", T::Color, A::Look},
    {"Hidden", T::Bool, A::Visibility},
    {"Selectable", T::Bool, A::Data},
    {"Rigid", T::Bool, A::Data},
    {"Oriented", T::Bool, A::Look},
    {"Marked", T::Bool, A::Data},
    {"PointLockA", T::Bool, A::Data},
    {"PointLockB", T::Bool, A::Data},
    {"DestEndFixed", T::Bool, A::Data},
    {"Points", T::Points, A::Geometry},
};
}

// There is no range check here, so p must be a real property and never Count_.
const PropInfo& PropertyInfo(NodeProp p)
{
    return NodeTable[int(p)];
}

const PropInfo& PropertyInfo(LinkProp p)
{
    return LinkTable[int(p)];
}

bool SameValue(const CanvasValue& a, const CanvasValue& b)
{
    // Values of different alternatives are never equal, so int 1 and double 1.0 differ. That is
    // why values are coerced to the property's kind before they are compared.
    if (a.index() != b.index())
        return false;
    if (const auto* pa = std::get_if<QList<QPointF>>(&a)) {
        // Exactly: QPointF's own comparison is fuzzy.
        const auto& pb = std::get<QList<QPointF>>(b);
        if (pa->size() != pb.size())
            return false;
        for (qsizetype i = 0; i < pa->size(); ++i)
            if (pa->at(i).x() != pb.at(i).x() || pa->at(i).y() != pb.at(i).y())
                return false;
        return true;
    }
    // Everything else uses the variant's own equality, which for fonts is Font's comparison.
    return a == b;
}

double BoundedReal(double v)
{
    // NaN needs its own case, because std::clamp returns NaN unchanged. For example, 2e9 becomes
    // 1e9 and minus infinity becomes -1e9.
    return std::isnan(v) ? 0 : std::clamp(v, -MaxRealValue, MaxRealValue);
}

namespace {
[[noreturn]] void Mismatch()
{
    Raise(ErrNo::TypeMismatch, QStringLiteral("Type mismatch"), CanvasErrors::Source);
}

using CanvasErrors::InvalidValue;

double RealValue(double v)
{
    // Unlike BoundedReal, this refuses a bad value instead of clamping it, since it checks values
    // that come from callers.
    if (!std::isfinite(v) || std::abs(v) > MaxRealValue)
        InvalidValue();
    return v;
}

bool AsNumber(const CanvasValue& v, double& out)
{
    // A bool counts as 1 or 0 and a colour as its unsigned value. A colour above 2147483647
    // therefore later fails the Int range check.
    if (const auto* i = std::get_if<int>(&v))
        out = *i;
    else if (const auto* d = std::get_if<double>(&v))
        out = *d;
    else if (const auto* c = std::get_if<OleColor>(&v))
        out = *c;
    else if (const auto* b = std::get_if<bool>(&v))
        out = *b ? 1 : 0;
    else
        return false;
    return true;
}
}

CanvasValue CoerceValue(PropType type, const CanvasValue& v)
{
    double n = 0;
    switch (type) {
    case PropType::Bool:
        if (std::holds_alternative<bool>(v))
            return v;
        if (!AsNumber(v, n))
            Mismatch();
        return n != 0;
    case PropType::Int:
        if (std::holds_alternative<int>(v))
            return v;
        if (!AsNumber(v, n))
            Mismatch();
        // The range is checked before converting, because converting an out-of-range double to int
        // is undefined. nearbyint rounds half to even under the default rounding mode: 2.5 becomes
        // 2 and 3.5 becomes 4.
        if (!std::isfinite(n) || n < -2147483648.0 || n > 2147483647.0)
            InvalidValue();
        return int(std::nearbyint(n));
    case PropType::Double:
        // There is no shortcut for a double already given, so NaN, infinity or 2e9 still raise
        // invalid value.
        if (!AsNumber(v, n))
            Mismatch();
        return RealValue(n);
    case PropType::Color:
        if (std::holds_alternative<OleColor>(v))
            return v;
        if (!AsNumber(v, n))
            Mismatch();
        // A colour must be whole. A negative value is taken as its 32-bit two's-complement
        // pattern, so -1 becomes 4294967295.
        if (!std::isfinite(n) || n != std::floor(n) || n < -2147483648.0 || n > 4294967295.0)
            InvalidValue();
        return OleColor(n < 0 ? std::uint32_t(std::int32_t(n)) : std::uint32_t(n));
    case PropType::Text:
        if (!std::holds_alternative<QString>(v))
            Mismatch();
        return v;
    case PropType::Font: {
        if (!std::holds_alternative<::Font>(v))
            Mismatch();
        ::Font font = std::get<::Font>(v);
        // The copy is checked and changed, so the caller's value stays as it was.
        font.setSize(RealValue(font.Size));
        return font;
    }
    case PropType::Picture:
        if (!std::holds_alternative<CanvasPicture>(v))
            Mismatch();
        return v;
    case PropType::Points:
        if (!std::holds_alternative<QList<QPointF>>(v))
            Mismatch();
        for (const QPointF& p : std::get<QList<QPointF>>(v)) {
            // The results are discarded: only a throw matters, and the list is returned unchanged.
            RealValue(p.x());
            RealValue(p.y());
        }
        return v;
    }
    // This is reached only for a type outside the enum, since every case above returns or raises.
    Mismatch();
}
