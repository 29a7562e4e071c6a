#include "EntitySearch.h"

#include <QVarLengthArray>

#include <type_traits>
#include <utility>

namespace EntitySearch {

namespace {

bool fitsLatin1(QStringView text)
{
    char16_t any = 0;
    for (const QChar c : text)
        any |= c.unicode();
    return any < 0x100;
}

// Whether a Latin-1 text holds `text` without regard to case, read as
// UTF-16: the toolkit's Latin-1 search folds no case for a query beyond
// Latin-1, where "\u212A" (the Kelvin sign) is a "k" and "\u039C" a "\u00B5".
bool containsWidened(QLatin1String candidate, const QString &text)
{
    QVarLengthArray<char16_t, 256> wide(candidate.size());
    for (qsizetype i = 0; i < candidate.size(); ++i)
        wide[i] = uchar(candidate.data()[i]);
    return QStringView(wide.constData(), wide.size()).contains(text, Qt::CaseInsensitive);
}

// Where the entity keeps its texts, without a copy of each. `widen`: the
// query does not fit Latin-1 and case does not count.
bool test(QAnyStringView candidate, const QString &text, int flags, bool widen)
{
    const Qt::CaseSensitivity cs =
        (flags & CaseSensitive) ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (!(flags & Substring))
        return QAnyStringView::compare(candidate, text, cs) == 0;
    return candidate.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QLatin1String>)
            return widen ? containsWidened(view, text) : view.contains(text, cs);
        else if constexpr (std::is_same_v<decltype(view), QStringView>)
            return view.contains(text, cs);
        else
            return view.toString().contains(text, cs);
    });
}

} // namespace

bool matches(const CEntity &entity, const QString &text, int flags)
{
    const bool widen = !(flags & CaseSensitive) && !fitsLatin1(text);
    for (int i = 0; i < entity.pairCount(); ++i) {
        const bool testValue =
            (flags & Value) ||
            ((flags & ClassName) &&
             QAnyStringView::equal(entity.keyView(i), QLatin1String("classname")));
        if (testValue && test(entity.valueView(i), text, flags, widen))
            return true;
        if ((flags & Key) && test(entity.keyView(i), text, flags, widen))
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
