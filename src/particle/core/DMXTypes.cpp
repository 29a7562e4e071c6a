/*
 * Maps attribute type numbers to their names and back, converts between seconds and whole ticks of
 * a ten-thousandth of a second, and makes, copies and frees the untyped values attributes hold.
 * Each value function picks the C++ type with a switch on the type number, so
 * newDmxAttributeValue, copyScalar and deleteValue must agree type by type: FLOAT and TIME share
 * float, VECTOR3 and QANGLE share DMXVector3, VECTOR4 and QUATERNION share DMXVector4. A value
 * made by newDmxAttributeValue is freed only through deleteValue with the same type.
 */
#include "DMXTypes.h"

#include "DMXElement.h"

#include <cmath>

namespace {

// Indexed by type number, so its order must follow the type numbers; typeName and typeFromName
// both read it.
const char *const typeNames[DMX::TypeCount] = {
    "NULL",          "ELEMENT",       "INTEGER",       "FLOAT",
    "BOOLEAN",       "STRING",        "BINARY",        "TIME",
    "COLOR",         "VECTOR2",       "VECTOR3",       "VECTOR4",
    "QANGLE",        "QUATERNION",    "MATRIX",        "ELEMENT_ARRAY",
    "INTEGER_ARRAY", "FLOAT_ARRAY",   "BOOLEAN_ARRAY", "STRING_ARRAY",
    "BINARY_ARRAY",  "TIME_ARRAY",    "COLOR_ARRAY",   "VECTOR2_ARRAY",
    "VECTOR3_ARRAY", "VECTOR4_ARRAY", "QANGLE_ARRAY",  "QUATERNION_ARRAY",
    "MATRIX_ARRAY",
};

template <typename T>
T *copyOf(const void *value)
{
    // Copies through T's copy constructor; the caller owns the result.
    return new T(*static_cast<const T *>(value));
}

} // namespace

QString DMX::typeName(uint type)
{
    // A number past the table gives "UNKNOWN" instead of reading beyond it.
    if (type >= TypeCount)
        return QStringLiteral("UNKNOWN");
    return QString::fromLatin1(typeNames[type]);
}

uint DMX::typeFromName(const QString &name)
{
    // Starts at 1, so "NULL" and any unknown text both come back as 0; the match is
    // case-sensitive.
    for (uint type = 1; type < TypeCount; ++type) {
        if (name == QLatin1String(typeNames[type]))
            return type;
    }
    return 0;
}

qint32 DMX::secondsToTicks(float seconds)
{
    // NaN has no tick, and converting it to an integer would be undefined.
    if (std::isnan(seconds))
        return 0;
    // The product in double is exact; the float seconds carry a relative
    // rounding error of 2^-24, so a tick that was read is within that of a
    // whole number.
    const double product = double(seconds) * 10000.0;
    const double nearest = std::round(product);
    // Example: a product of 2.9999999 lies within max(2.9999999, 1) × 2^-22 ≈ 7.2e-7 of 3 and
    // becomes 3, while 2.7 lies outside and is truncated toward zero to 2.
    const double tolerance = std::max(std::fabs(product), 1.0) * std::ldexp(1.0, -22);
    const double ticks = std::fabs(product - nearest) <= tolerance ? nearest : std::trunc(product);
    // Infinities and out-of-range values are clamped to the qint32 limits.
    if (ticks >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (ticks <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(ticks);
}

float DMX::ticksToSeconds(qint32 ticks)
{
    // Divided in double, then narrowed to float once.
    return float(double(ticks) / 10000.0);
}

// The number of floats in a scalar value, 16 for a 4×4 matrix; COLOR, INTEGER, the array types and
// anything else give 0.
int DMX::floatCount(uint type)
{
    switch (type) {
    case ATTRIBUTE_FLOAT:
    case ATTRIBUTE_TIME:
        return 1;
    case ATTRIBUTE_VECTOR2:
        return 2;
    case ATTRIBUTE_VECTOR3:
    case ATTRIBUTE_QANGLE:
        return 3;
    case ATTRIBUTE_VECTOR4:
    case ATTRIBUTE_QUATERNION:
        return 4;
    case ATTRIBUTE_MATRIX:
        return 16;
    default:
        return 0;
    }
}

// The default value for a type; array types other than ELEMENT_ARRAY start as an empty
// DMXValueList, and a type outside these gives nullptr.
void *newDmxAttributeValue(uint type)
{
    switch (type) {
    case ATTRIBUTE_ELEMENT:
        return new DMXElement;
    case ATTRIBUTE_INTEGER:
        return new qint32(0);
    case ATTRIBUTE_FLOAT:
    case ATTRIBUTE_TIME:
        return new float(0.0f);
    case ATTRIBUTE_BOOLEAN:
        return new bool(false);
    case ATTRIBUTE_STRING:
        return new QString;
    case ATTRIBUTE_BINARY:
        return new DMXBinary;
    case ATTRIBUTE_COLOR:
        return new DMXColor{{0, 0, 0, 0}};
    case ATTRIBUTE_VECTOR2:
        return new DMXVector2{};
    case ATTRIBUTE_VECTOR3:
    case ATTRIBUTE_QANGLE:
        return new DMXVector3{};
    case ATTRIBUTE_VECTOR4:
    case ATTRIBUTE_QUATERNION:
        return new DMXVector4{};
    case ATTRIBUTE_MATRIX: {
        // Positions 0, 5, 10 and 15 are the diagonal of a 4×4 matrix, so the default is the
        // identity.
        auto *matrix = new DMXMatrix{};
        (*matrix)[0] = (*matrix)[5] = (*matrix)[10] = (*matrix)[15] = 1.0f;
        return matrix;
    }
    case ATTRIBUTE_ELEMENT_ARRAY:
        return new DMXElementList;
    default:
        if (DMX::isArray(type))
            return new DMXValueList;
        return nullptr;
    }
}

void DMX::deleteValue(uint type, void *value)
{
    // A null value is ignored, so freeing an attribute without one is harmless.
    if (!value)
        return;
    switch (type) {
    case ATTRIBUTE_ELEMENT:
        delete static_cast<DMXElement *>(value);
        return;
    case ATTRIBUTE_INTEGER:
        delete static_cast<qint32 *>(value);
        return;
    case ATTRIBUTE_FLOAT:
    case ATTRIBUTE_TIME:
        delete static_cast<float *>(value);
        return;
    case ATTRIBUTE_BOOLEAN:
        delete static_cast<bool *>(value);
        return;
    case ATTRIBUTE_STRING:
        delete static_cast<QString *>(value);
        return;
    case ATTRIBUTE_BINARY:
        delete static_cast<DMXBinary *>(value);
        return;
    case ATTRIBUTE_COLOR:
        delete static_cast<DMXColor *>(value);
        return;
    case ATTRIBUTE_VECTOR2:
        delete static_cast<DMXVector2 *>(value);
        return;
    case ATTRIBUTE_VECTOR3:
    case ATTRIBUTE_QANGLE:
        delete static_cast<DMXVector3 *>(value);
        return;
    case ATTRIBUTE_VECTOR4:
    case ATTRIBUTE_QUATERNION:
        delete static_cast<DMXVector4 *>(value);
        return;
    case ATTRIBUTE_MATRIX:
        delete static_cast<DMXMatrix *>(value);
        return;
    case ATTRIBUTE_ELEMENT_ARRAY: {
        auto *list = static_cast<DMXElementList *>(value);
        // Every element the list points at is freed along with the list.
        for (DMXElement *element : std::as_const(*list))
            delete element;
        delete list;
        return;
    }
    default:
        if (isArray(type)) {
            auto *list = static_cast<DMXValueList *>(value);
            // Each item of a value list is freed as the array's element type, type - ArrayOffset.
            for (void *item : std::as_const(*list))
                deleteValue(type - ArrayOffset, item);
            delete list;
        }
        // A type newDmxAttributeValue makes nothing for has nothing freed here.
        return;
    }
}

// Copies only plain values; ELEMENT, the array types and null values give nullptr.
void *DMX::copyScalar(uint type, const void *value)
{
    if (!value)
        return nullptr;
    switch (type) {
    case ATTRIBUTE_INTEGER:
        return copyOf<qint32>(value);
    case ATTRIBUTE_FLOAT:
    case ATTRIBUTE_TIME:
        return copyOf<float>(value);
    case ATTRIBUTE_BOOLEAN:
        return copyOf<bool>(value);
    case ATTRIBUTE_STRING:
        return copyOf<QString>(value);
    case ATTRIBUTE_BINARY:
        return copyOf<DMXBinary>(value);
    case ATTRIBUTE_COLOR:
        return copyOf<DMXColor>(value);
    case ATTRIBUTE_VECTOR2:
        return copyOf<DMXVector2>(value);
    case ATTRIBUTE_VECTOR3:
    case ATTRIBUTE_QANGLE:
        return copyOf<DMXVector3>(value);
    case ATTRIBUTE_VECTOR4:
    case ATTRIBUTE_QUATERNION:
        return copyOf<DMXVector4>(value);
    case ATTRIBUTE_MATRIX:
        return copyOf<DMXMatrix>(value);
    default:
        return nullptr;
    }
}
