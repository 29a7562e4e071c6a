#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QVector>

// One entity of a map's entity lump: an ordered list of key/value pairs.
// Keys compare exactly; a key may occur several times (an entity's outputs
// repeat their names), and every lookup uses the first pair with the key.
//
// The texts of all pairs sit one after another in one buffer: a large lump
// holds over a million pairs, and a string object for each key and value
// took several times the memory of the text itself. The buffer holds
// Latin-1, the lump's own encoding, until a text that does not fit it
// arrives, and UTF-16 from then on, so every text comes back as given.
class CEntity
{
public:
    CEntity() = default;

    int pairCount() const { return int(m_ends.size() / 2); }
    // The key and value of pair `i` (0 <= i < pairCount()).
    QString keyAt(int i) const { return textAt(2 * i); }
    QString valueAt(int i) const { return textAt(2 * i + 1); }
    // The same where the entity keeps them, valid until the pairs change.
    QAnyStringView keyView(int i) const { return viewAt(2 * i); }
    QAnyStringView valueView(int i) const { return viewAt(2 * i + 1); }
    void setKeyAt(int i, const QString &key) { replace(2 * i, key); }
    void setValueAt(int i, const QString &value) { replace(2 * i + 1, value); }
    void removeAt(int i);
    // The characters of every key and value together.
    int textSize() const { return m_ends.isEmpty() ? 0 : m_ends.last(); }

    // The index of the first pair with the key, or -1.
    int indexOf(QAnyStringView key) const;
    // Value of the first pair with the key; empty when there is none.
    QString value(QAnyStringView key) const;
    bool hasKey(QAnyStringView key) const { return indexOf(key) >= 0; }
    // Some pair's value equals the argument.
    bool hasValue(QAnyStringView value) const;
    // The first pair with the key holds exactly this value.
    bool hasKeyValue(QAnyStringView key, QAnyStringView value) const;
    // The first pair with the key takes the value; without one a pair is
    // appended.
    void setKeyValue(const QString &key, const QString &value);
    // A new pair at `index`: -1 or past the end appends, any other negative
    // index inserts first. Existing keys are not looked at.
    void insertKeyValue(const QString &key, const QString &value, int index = -1);
    // Appends a pair read from Latin-1 text, with no string made of either.
    void appendLatin1(QLatin1String key, QLatin1String value);
    // Removes the first pair with the key, if any.
    void removeKey(QAnyStringView key);
    // No pairs; the buffers keep their room for the next ones.
    void clear();
    // A copy in buffers of its exact size, made now: a reader gathers each
    // entity in one that it reuses, and keeps copies.
    CEntity compacted() const;

    // "classname", followed by " (targetname)" when the target name is not
    // empty: "light (lamp1)".
    QString label() const;
    // label() == text, without making the label.
    bool hasLabel(QStringView text) const;

private:
    // Text t is the key (even t) or value (odd t) of pair t / 2.
    int begin(int t) const { return t == 0 ? 0 : m_ends[t - 1]; }
    QAnyStringView viewAt(int t) const;
    // The class name and the target name, empty where missing.
    QAnyStringView labelParts(QAnyStringView &target) const;
    QString textAt(int t) const;
    void replace(int t, QStringView with);
    // Switches the buffer to UTF-16 when `text` needs it.
    void makeRoomFor(QStringView text);
    void shiftEnds(int from, int by);

    // Latin-1 while m_wide is false, else m_utf16.
    QByteArray m_latin1;
    QString m_utf16;
    // Where each text ends, in characters: the key of pair i is text 2i, its
    // value text 2i + 1.
    QVector<int> m_ends;
    bool m_wide = false;
};
