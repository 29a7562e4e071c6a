#pragma once

#include <QString>
#include <QtGlobal>

// Attribute names, each text held once for the whole program and known to an
// attribute by a small number. A large file repeats a few thousand names
// millions of times; the number keeps an attribute small, and comparing two
// names is comparing two numbers.
namespace DMXNames {

// Numbers are below this (they fit the attribute's 25 bits).
constexpr quint32 Capacity = quint32(1) << 25;

// The number of a name, entered when new; 0 is the empty name. Returns
// Capacity (and enters nothing) when the table is full.
quint32 intern(const QString &name);
// The text of a number from intern(); stays valid for the life of the
// program. Unknown numbers give the empty name.
const QString &text(quint32 id);
// True while `count` more names can still be entered.
bool hasRoom(quint32 count);

} // namespace DMXNames

// A text held as its number in the name table, and read as the text: an
// element's type, of which a file names a handful for hundreds of thousands
// of elements. Four bytes instead of a string's twenty-four.
class DMXName
{
public:
    DMXName() = default;
    explicit DMXName(const QString &text) { *this = text; }
    // Enters the text in the table; while the table is full (tens of
    // millions of names) a new text leaves the name as it was.
    DMXName &operator=(const QString &text)
    {
        const quint32 id = DMXNames::intern(text);
        if (id < DMXNames::Capacity)
            m_id = id;
        return *this;
    }

    const QString &text() const { return DMXNames::text(m_id); }
    operator const QString &() const { return text(); }
    bool isEmpty() const { return m_id == 0; }
    quint32 id() const { return m_id; }
    // A number from DMXNames::intern().
    void setId(quint32 id) { m_id = id < DMXNames::Capacity ? id : 0; }

    friend bool operator==(const DMXName &a, const DMXName &b) { return a.m_id == b.m_id; }
    friend bool operator!=(const DMXName &a, const DMXName &b) { return a.m_id != b.m_id; }
    friend bool operator==(const DMXName &a, const QString &b) { return a.text() == b; }
    friend bool operator!=(const DMXName &a, const QString &b) { return a.text() != b; }
    friend bool operator==(const QString &a, const DMXName &b) { return a == b.text(); }
    friend bool operator!=(const QString &a, const DMXName &b) { return a != b.text(); }
    friend bool operator==(const DMXName &a, const char *b) { return a.text() == QLatin1String(b); }
    friend bool operator!=(const DMXName &a, const char *b) { return a.text() != QLatin1String(b); }

private:
    quint32 m_id = 0;
};
