/*
 * Keeps every key and value of the entity as a slice of one shared buffer, with m_ends marking
 * where each slice stops, and viewAt() reads a slice as Latin-1 bytes or UTF-16 depending on
 * m_wide. Each edit first calls makeRoomFor(), which widens the buffer when a new text needs it.
 * It then splices the buffer and moves every later end by the change in size through shiftEnds().
 * Lookups walk the pairs in order and compare views without building strings, so the first pair
 * with a matching key wins.
 */
#include "CEntity.h"

#include <algorithm>
#include <type_traits>

namespace {

// Any code unit above 0xFF, including each half of a surrogate pair, keeps the text out of the
// Latin-1 buffer; empty text fits.
bool fitsLatin1(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

// The view points into the live buffer, so any edit leaves it stale; with ends {9, 14}, text 1
// starts at 9 and is 5 characters long.
QAnyStringView CEntity::viewAt(int t) const
{
    const int from = begin(t);
    const int size = m_ends[t] - from;
    if (m_wide)
        return QStringView(m_utf16.constData() + from, size);
    return QLatin1String(m_latin1.constData() + from, size);
}

QString CEntity::textAt(int t) const
{
    return viewAt(t).toString();
}

// The switch only goes one way: once wide, the buffer stays UTF-16 even after the text that forced
// it is removed. The offsets in m_ends stay valid because both encodings hold one unit per Latin-1
// character.
void CEntity::makeRoomFor(QStringView text)
{
    if (m_wide || fitsLatin1(text))
        return;
    m_utf16 = QString::fromLatin1(m_latin1);
    m_latin1 = QByteArray();
    m_wide = true;
}

void CEntity::shiftEnds(int from, int by)
{
    for (int t = from; t < m_ends.size(); ++t)
        m_ends[t] += by;
}

// With ends {9, 14, 18, 20}, replacing text 1 (5 characters) with a 3-character value cuts 2 units
// out at 9..14, and every end from index 1 on drops by 2, giving {9, 12, 16, 18}.
void CEntity::replace(int t, QStringView with)
{
    makeRoomFor(with);
    const int from = begin(t);
    const int size = m_ends[t] - from;
    if (m_wide)
        m_utf16.replace(from, size, with.data(), with.size());
    else
        m_latin1.replace(from, size, with.toLatin1());
    shiftEnds(t, int(with.size()) - size);
}

// The key and value go as one span, from the key's start to the value's end; after their two ends
// are dropped, the ends that followed now start at 2 * i and move back by the span size.
void CEntity::removeAt(int i)
{
    const int from = begin(2 * i);
    const int size = m_ends[2 * i + 1] - from;
    if (m_wide)
        m_utf16.remove(from, size);
    else
        m_latin1.remove(from, size);
    m_ends.remove(2 * i, 2);
    shiftEnds(2 * i, -size);
}

int CEntity::indexOf(QAnyStringView key) const
{
    // The length first where it counts characters (not UTF-8 bytes): most
    // keys differ in it, and it needs no look at the text.
    const bool inCharacters =
        key.visit([](auto view) { return !std::is_same_v<decltype(view), QUtf8StringView>; });
    for (int i = 0; i < pairCount(); ++i) {
        // Looking up "origin" (6) skips a "classname" key (9) without comparing any text; a UTF-8
        // key "é" has size 2 but matches a stored text of length 1, so UTF-8 keys skip this test.
        if (inCharacters && m_ends[2 * i] - begin(2 * i) != key.size())
            continue;
        if (QAnyStringView::equal(viewAt(2 * i), key))
            return i;
    }
    return -1;
}

QString CEntity::value(QAnyStringView key) const
{
    const int i = indexOf(key);
    return i < 0 ? QString() : valueAt(i);
}

bool CEntity::hasValue(QAnyStringView value) const
{
    for (int i = 0; i < pairCount(); ++i) {
        if (QAnyStringView::equal(valueView(i), value))
            return true;
    }
    return false;
}

bool CEntity::hasKeyValue(QAnyStringView key, QAnyStringView value) const
{
    const int i = indexOf(key);
    return i >= 0 && QAnyStringView::equal(valueView(i), value);
}

void CEntity::setKeyValue(const QString &key, const QString &value)
{
    const int i = indexOf(key);
    if (i >= 0)
        setValueAt(i, value);
    else
        insertKeyValue(key, value);
}

void CEntity::insertKeyValue(const QString &key, const QString &value, int index)
{
    // With pairCount() 3, index 7 becomes 3 and appends; index -5 becomes 0 and inserts first.
    if (index == -1 || index > pairCount())
        index = pairCount();
    else if (index < 0)
        index = 0;
    makeRoomFor(key);
    makeRoomFor(value);
    // The new key starts where pair `index` began; later ends are shifted before the two new ends
    // go in, so the new ends themselves are not shifted.
    const int at = begin(2 * index);
    if (m_wide)
        m_utf16.insert(at, key + value);
    else
        m_latin1.insert(at, key.toLatin1() + value.toLatin1());
    shiftEnds(2 * index, int(key.size() + value.size()));
    m_ends.insert(2 * index, at + int(key.size()));
    m_ends.insert(2 * index + 1, at + int(key.size() + value.size()));
}

void CEntity::appendLatin1(QLatin1String key, QLatin1String value)
{
    // No widening check: Latin-1 input fits either buffer, and the wide branch converts it as it
    // appends.
    const int at = textSize();
    if (m_wide) {
        m_utf16.append(key);
        m_utf16.append(value);
    } else {
        m_latin1.append(key.data(), key.size());
        m_latin1.append(value.data(), value.size());
    }
    m_ends.append(at + int(key.size()));
    m_ends.append(at + int(key.size() + value.size()));
}

void CEntity::removeKey(QAnyStringView key)
{
    const int i = indexOf(key);
    if (i >= 0)
        removeAt(i);
}

void CEntity::clear()
{
    m_latin1.resize(0);
    m_utf16 = QString();
    m_ends.resize(0);
    m_wide = false;
}

CEntity CEntity::compacted() const
{
    // Each buffer is rebuilt from raw data, so the copy gets its own storage of the used size
    // instead of the capacity of the reader's reused entity.
    CEntity copy;
    copy.m_wide = m_wide;
    if (m_wide)
        copy.m_utf16 = QString(m_utf16.constData(), m_utf16.size());
    else
        copy.m_latin1 = QByteArray(m_latin1.constData(), m_latin1.size());
    copy.m_ends = QVector<int>(m_ends.cbegin(), m_ends.cend());
    return copy;
}

QAnyStringView CEntity::labelParts(QAnyStringView &target) const
{
    const int name = indexOf(QLatin1String("classname"));
    const int named = indexOf(QLatin1String("targetname"));
    target = named < 0 ? QAnyStringView() : valueView(named);
    return name < 0 ? QAnyStringView() : valueView(name);
}

QString CEntity::label() const
{
    QAnyStringView target;
    QString text = labelParts(target).toString();
    if (!target.isEmpty())
        text += QStringLiteral(" (") + target.toString() + QLatin1Char(')');
    return text;
}

bool CEntity::hasLabel(QStringView text) const
{
    QAnyStringView target;
    const QAnyStringView name = labelParts(target);
    if (target.isEmpty())
        return QAnyStringView::equal(name, text);
    // Both views count UTF-16 units: Latin-1 has one per character.
    const qsizetype size = name.size();
    // For name "light" and target "lamp1", the text must be 5 + 2 + 5 + 1 = 13 units long, and
    // "light (lamp1)" then matches piece by piece.
    return text.size() == size + 2 + target.size() + 1 &&
           QAnyStringView::equal(name, text.first(size)) &&
           text.sliced(size, 2) == QLatin1String(" (") &&
           QAnyStringView::equal(target, text.sliced(size + 2, target.size())) &&
           text.back() == QLatin1Char(')');
}
