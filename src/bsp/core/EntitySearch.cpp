#include "EntitySearch.h"

#include <type_traits>
#include <utility>

namespace EntitySearch {

namespace {

// Where the entity keeps its texts, without a copy of each.
bool test(QAnyStringView candidate, const QString &text, int flags)
{
    const Qt::CaseSensitivity cs =
        (flags & CaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!(flags & Substring))
        return QAnyStringView::compare(candidate, text, cs) == 0;
    return candidate.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QLatin1String> ||
                      std::is_same_v<decltype(view), QStringView>)
            return view.contains(text, cs);
        else
            return view.toString().contains(text, cs);
    });
}

} // namespace

bool matches(const CEntity &entity, const QString &text, int flags)
{
    for (int i = 0; i < entity.pairCount(); ++i) {
        const bool testValue =
            (flags & Value) ||
            ((flags & ClassName) &&
             QAnyStringView::equal(entity.keyView(i), QLatin1String("classname")));
        if (testValue && test(entity.valueView(i), text, flags))
            return true;
        if ((flags & Key) && test(entity.keyView(i), text, flags))
            return true;
    }
    return false;
}

bool toVector(const QStringList &texts, CVector3 &point)
{
    if (texts.size() != 3)
        return false;
    float xyz[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        xyz[i] = texts[i].toFloat(&ok);
        if (!ok)
            return false;
    }
    point.set(xyz[0], xyz[1], xyz[2]);
    return true;
}

bool origin(const CEntity &entity, CVector3 &point)
{
    const int i = entity.indexOf(QLatin1String("origin"));
    return i >= 0 &&
           toVector(entity.valueAt(i).simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts),
                    point);
}

void orderBox(CVector3 &minimum, CVector3 &maximum)
{
    if (minimum.x > maximum.x)
        std::swap(minimum.x, maximum.x);
    if (minimum.y > maximum.y)
        std::swap(minimum.y, maximum.y);
    if (minimum.z > maximum.z)
        std::swap(minimum.z, maximum.z);
}

bool inBox(const CVector3 &point, const CVector3 &minimum, const CVector3 &maximum)
{
    return minimum.x <= point.x && point.x <= maximum.x && minimum.y <= point.y &&
           point.y <= maximum.y && minimum.z <= point.z && point.z <= maximum.z;
}

bool inSphere(const CVector3 &point, const CVector3 &centre, float radius)
{
    // Written as "shorter than" so that a point that is not a number is outside.
    return (point - centre).lengthSquared() < radius * radius;
}

} // namespace EntitySearch
