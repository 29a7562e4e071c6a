#include "SearchSyntax.h"

#include <QStringList>

#include <utility>

namespace {

// The old syntax's upper bounds on a counted repetition and on the number
// of a back reference.
const int MaxRepeat = 1024;
const int MaxBackReference = 14;

// A single UTF-16 surrogate cannot stand in a pattern; no name holds one.
const char Nothing[] = "(?!)";

// Its character classes, by the same character properties it used: digits
// (Nd), spaces (the separators and tab to carriage return, NEL), word
// characters (letters, numbers, marks and the underscore).
const char DigitItems[] = "\\p{Nd}";
const char SpaceItems[] = "\\t-\\r\\x{85}\\p{Z}";
const char WordItems[] = "\\p{L}\\p{N}\\p{M}_";

QString hexCode(uint code)
{
    return QLatin1String("\\x{") + QString::number(code, 16) + QLatin1Char('}');
}

bool isAsciiAlnum(uint code)
{
    return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
           (code >= 'A' && code <= 'Z');
}

QString literal(uint code)
{
    if (code <= 0xFFFF && QChar::isSurrogate(code))
        return QLatin1String(Nothing);
    return isAsciiAlnum(code) ? QString(QChar(code)) : hexCode(code);
}

// A range of a set (it may run backwards), single surrogates left out.
QString setRange(uint first, uint last)
{
    if (first > last)
        std::swap(first, last);
    if (first >= 0xD800 && first <= 0xDFFF)
        first = 0xE000;
    if (last >= 0xD800 && last <= 0xDFFF)
        last = 0xD7FF;
    if (first > last)
        return QString();
    return first == last ? literal(first) : literal(first) + QLatin1Char('-') + literal(last);
}

// One element of a set: a character, or a class escape such as "\d".
struct SetItem
{
    bool isClass = false;
    uint code = 0;
    QString items;  // a class's items for inside a set; empty for \D, \S, \W
    QString single; // a class on its own
};

class Translator
{
public:
    Translator(const QString &pattern, int groups)
        : m_in(pattern)
        , m_groups(groups)
    {}

    // The translation, or a null string where the old syntax refused it.
    QString run()
    {
        if (!expression() || m_pos != m_in.size())
            return QString();
        return m_out.isNull() ? QLatin1String("") : m_out;
    }

    // Capturing groups the pattern opened.
    int groups() const { return m_counted; }

private:
    struct Atom
    {
        QString text;
        bool assertion = false; // takes no characters
    };

    bool atEnd() const { return m_pos >= m_in.size(); }
    ushort at(int i) const { return i < m_in.size() ? m_in.at(i).unicode() : 0; }

    bool expression()
    {
        if (!branch())
            return false;
        while (at(m_pos) == '|' && !atEnd()) {
            ++m_pos;
            m_out += QLatin1Char('|');
            if (!branch())
                return false;
        }
        return true;
    }

    bool branch()
    {
        while (!atEnd() && at(m_pos) != '|' && at(m_pos) != ')') {
            Atom a;
            if (!atom(a))
                return false;
            int min = 1, max = 1;
            if (!isQuantifier()) {
                m_out += a.text;
                continue;
            }
            if (!quantifier(min, max) || isQuantifier())
                return false;
            if (a.assertion) {
                // Repeating an assertion tests it once, or not at all.
                if (min > 0)
                    m_out += a.text;
                continue;
            }
            m_out += QLatin1String("(?:") + a.text + QLatin1String("){") + QString::number(min) +
                     QLatin1Char(',') + (max < 0 ? QString() : QString::number(max)) +
                     QLatin1Char('}');
        }
        return true;
    }

    bool isQuantifier() const
    {
        const ushort c = at(m_pos);
        return !atEnd() && (c == '*' || c == '+' || c == '?' || c == '{');
    }

    // Digits of a count, none allowed; -1 for none.
    bool count(int &value)
    {
        value = -1;
        while (!atEnd() && at(m_pos) >= '0' && at(m_pos) <= '9') {
            value = qMax(value, 0) * 10 + (at(m_pos++) - '0');
            if (value > MaxRepeat)
                return false;
        }
        return true;
    }

    // max -1 is unbounded.
    bool quantifier(int &min, int &max)
    {
        const ushort c = at(m_pos++);
        if (c != '{') {
            min = c == '+' ? 1 : 0;
            max = c == '?' ? 1 : -1;
            return true;
        }
        if (!count(min))
            return false;
        max = qMax(min, 0); // "{}" is "{0}"
        if (at(m_pos) == ',' && !atEnd()) {
            ++m_pos;
            if (!count(max))
                return false;
        }
        if (at(m_pos) != '}' || atEnd())
            return false;
        ++m_pos;
        min = qMax(min, 0);
        return max < 0 || min <= max;
    }

    bool atom(Atom &a)
    {
        const ushort c = at(m_pos++);
        switch (c) {
        case '(':
            return group(a);
        case '[':
            return set(a);
        case '.':
            a.text = QStringLiteral(".");
            return true;
        case '^':
            a.text = QStringLiteral("^");
            a.assertion = true;
            return true;
        case '$':
            a.text = QStringLiteral("\\z");
            a.assertion = true;
            return true;
        case '\\':
            return escape(a);
        case ')':
        case ']':
        case '{':
        case '}':
        case '*':
        case '+':
        case '?':
            return false;
        default:
            return character(c, a.text);
        }
    }

    // A plain character of the pattern; a surrogate pair is one code point.
    bool character(ushort c, QString &text)
    {
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(at(m_pos)) && !atEnd()) {
            text = hexCode(QChar::surrogateToUcs4(c, at(m_pos++)));
            return true;
        }
        text = literal(c);
        return true;
    }

    bool group(Atom &a)
    {
        QString open = QStringLiteral("(");
        if (at(m_pos) == '?' && !atEnd()) {
            const ushort kind = at(m_pos + 1);
            if (m_pos + 1 >= m_in.size() || (kind != ':' && kind != '=' && kind != '!'))
                return false;
            open += QLatin1Char('?') + QChar(kind);
            a.assertion = kind != ':';
            m_pos += 2;
        } else {
            m_open << ++m_counted;
        }
        const bool capturing = !a.assertion && open.size() == 1;
        const QString before = m_out;
        m_out.clear();
        if (!expression() || at(m_pos) != ')' || atEnd())
            return false;
        ++m_pos;
        if (capturing)
            m_open.removeLast();
        a.text = open + m_out + QLatin1Char(')');
        m_out = before;
        return true;
    }

    // The value of a numeric or control escape whose letter is `c`.
    bool valueEscape(ushort c, uint &code)
    {
        int digits = 0;
        code = 0;
        if (c == '0') {
            while (digits < 3 && at(m_pos) >= '0' && at(m_pos) <= '7' && !atEnd()) {
                code = code * 8 + (at(m_pos++) - '0');
                ++digits;
            }
            return code <= 0xFF;
        }
        if (c == 'x') {
            while (digits < 4 && !atEnd() && isHex(at(m_pos))) {
                code = code * 16 + hexValue(at(m_pos++));
                ++digits;
            }
            return true;
        }
        static const char controls[] = "a\af\fn\nr\rt\tv\v";
        for (int i = 0; controls[i]; i += 2) {
            if (c == controls[i]) {
                code = uint(controls[i + 1]);
                return true;
            }
        }
        code = c;
        return true;
    }

    static bool isHex(ushort c)
    {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    static uint hexValue(ushort c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

    // "\d" and its kin; false when `c` names no class.
    static bool classEscape(ushort c, SetItem &item)
    {
        const ushort lower = c | 0x20;
        const char *items = lower == 'd'   ? DigitItems
                            : lower == 's' ? SpaceItems
                            : lower == 'w' ? WordItems
                                           : nullptr;
        if (!items)
            return false;
        const bool negated = c != lower;
        item.isClass = true;
        item.items = negated ? QString() : QLatin1String(items);
        if (lower == 'd')
            item.single = QLatin1String(negated ? "\\P{Nd}" : "\\p{Nd}");
        else
            item.single =
                QLatin1String(negated ? "[^" : "[") + QLatin1String(items) + QLatin1Char(']');
        if (negated && lower == 'd')
            item.items = QStringLiteral("\\P{Nd}");
        return true;
    }

    bool escape(Atom &a)
    {
        if (atEnd())
            return false;
        const ushort c = at(m_pos++);
        SetItem item;
        if (classEscape(c, item)) {
            a.text = item.single;
            return true;
        }
        if (c == 'b' || c == 'B') {
            const QString w = QLatin1String("[") + QLatin1String(WordItems) + QLatin1Char(']');
            const QString atStart = QLatin1String("(?<!") + w + QLatin1String(")(?=") + w + ')';
            const QString atEnd = QLatin1String("(?<=") + w + QLatin1String(")(?!") + w + ')';
            a.text = c == 'b' ? QLatin1String("(?:") + atStart + '|' + atEnd + ')'
                              : QLatin1String("(?!") + atStart + '|' + atEnd + ')';
            a.assertion = true;
            return true;
        }
        if (c >= '1' && c <= '9') {
            // Every digit counts; unset or missing, a group's text is empty.
            int n = c - '0';
            while (!atEnd() && at(m_pos) >= '0' && at(m_pos) <= '9') {
                n = n * 10 + (at(m_pos++) - '0');
                if (n > MaxBackReference)
                    return false;
            }
            const QString number = QString::number(n);
            if (m_open.contains(n)) // inside the group itself: never matches
                a.text = QLatin1String("\\") + number;
            else if (n <= m_groups)
                a.text = QLatin1String("(?(") + number + QLatin1String(")\\") + number + ')';
            else
                a.text = QStringLiteral("(?:)");
            return true;
        }
        uint code = 0;
        if (!valueEscape(c, code))
            return false;
        a.text = literal(code);
        return true;
    }

    bool setElement(SetItem &item)
    {
        if (atEnd())
            return false;
        const ushort c = at(m_pos++);
        if (c != '\\') {
            if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(at(m_pos)) && !atEnd()) {
                item.code = QChar::surrogateToUcs4(c, at(m_pos++));
                return true;
            }
            item.code = c;
            return true;
        }
        if (atEnd())
            return false;
        const ushort e = at(m_pos++);
        if (classEscape(e, item))
            return true;
        // No boundaries or back references inside a set.
        if (e == 'b' || e == 'B' || (e >= '1' && e <= '9'))
            return false;
        return valueEscape(e, item.code);
    }

    bool set(Atom &a)
    {
        const bool negated = at(m_pos) == '^' && !atEnd();
        if (negated)
            ++m_pos;
        QString body;
        QStringList others; // \S and \W, which have no form inside a set
        bool first = true;
        for (;;) {
            if (atEnd())
                return false;
            if (at(m_pos) == ']' && !first) {
                ++m_pos;
                break;
            }
            first = false;
            SetItem item;
            if (!setElement(item))
                return false;
            if (item.isClass) {
                if (item.items.isEmpty())
                    others << item.single;
                else
                    body += item.items;
                continue;
            }
            if (at(m_pos) == '-' && at(m_pos + 1) != ']' && m_pos + 1 < m_in.size()) {
                ++m_pos;
                SetItem last;
                if (!setElement(last))
                    return false;
                if (last.isClass) {
                    // "[a-\d]": a, the dash and the class.
                    body += setRange(item.code, item.code) + hexCode('-');
                    if (last.items.isEmpty())
                        others << last.single;
                    else
                        body += last.items;
                    continue;
                }
                body += setRange(item.code, last.code);
                continue;
            }
            body += setRange(item.code, item.code);
        }
        QStringList parts = others;
        if (!body.isEmpty())
            parts.prepend(QLatin1Char('[') + body + QLatin1Char(']'));
        const QString any = parts.isEmpty()
                                ? QLatin1String(Nothing)
                                : QLatin1String("(?:") + parts.join(QLatin1Char('|')) + ')';
        a.text = negated ? QLatin1String("(?!") + any + QLatin1String(").") : any;
        return true;
    }

    QString m_in;
    QString m_out;
    int m_pos = 0;
    int m_groups = 0;  // capturing groups in the whole pattern
    int m_counted = 0; // capturing groups opened so far
    QList<int> m_open; // capturing groups not closed yet
};

} // namespace

namespace SearchSyntax {

QString wildcardToRegExp(const QString &wildcard)
{
    QString rx;
    const int n = wildcard.size();
    int i = 0;
    bool quoted = false; // after a backslash
    while (i < n) {
        const QChar c = wildcard.at(i++);
        switch (c.unicode()) {
        case '\\':
            rx += QLatin1String("\\\\");
            quoted = true;
            break;
        case '*':
        case '?':
            rx += quoted
                      ? QLatin1String("\\") + c
                      : QString(c == QLatin1Char('*') ? QStringLiteral(".*") : QStringLiteral("."));
            quoted = false;
            break;
        case '$':
        case '(':
        case ')':
        case '+':
        case '.':
        case '^':
        case '{':
        case '|':
        case '}':
            if (quoted)
                rx += QLatin1String("\\\\");
            quoted = false;
            rx += QLatin1Char('\\') + c;
            break;
        case '[':
            if (quoted) {
                quoted = false;
                rx += QLatin1String("\\[");
                break;
            }
            rx += c;
            if (i < n && wildcard.at(i) == QLatin1Char('^'))
                rx += wildcard.at(i++);
            if (i < n && wildcard.at(i) == QLatin1Char(']'))
                rx += wildcard.at(i++);
            while (i < n && wildcard.at(i) != QLatin1Char(']')) {
                if (wildcard.at(i) == QLatin1Char('\\'))
                    rx += QLatin1Char('\\');
                rx += wildcard.at(i++);
            }
            break;
        case ']':
            if (quoted)
                rx += QLatin1Char('\\');
            quoted = false;
            rx += c;
            break;
        default:
            if (quoted)
                rx += QLatin1String("\\\\");
            quoted = false;
            rx += c;
        }
    }
    return rx;
}

QString regExpToPcre(const QString &expression)
{
    // A first pass counts the groups that back references may name.
    Translator counting(expression, 0);
    if (counting.run().isNull())
        return QString();
    return Translator(expression, counting.groups()).run();
}

} // namespace SearchSyntax
