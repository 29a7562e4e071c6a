/*
 * Turns a search expression into a pattern for the PCRE-style expression engine, and turns a
 * wildcard into a search expression. Reader parses the text into a Node tree, refusing whatever
 * the syntax refuses, and counts the capturing groups it opens. Printer writes that tree back out
 * in the engine's dialect. It uses the group count to decide what each back reference becomes, and
 * it spells classes, sets, "$" and word boundaries out explicitly so that the engine applies the
 * syntax's own character properties. parseRegExp runs Reader and toPcre runs Printer; regExpToPcre
 * chains the two.
 */
#include "SearchSyntax.h"

#include "CaseVariants.h"

#include <QStringList>

#include <utility>

namespace {

// The old syntax's upper bounds on a counted repetition and on the number
// of a back reference.
const int MaxRepeat = 1024;
const int MaxBackReference = 14;
// Groups within groups; the expression engine refused deeper ones, and
// reading them would go as deep into the stack.
const int MaxNesting = 250;

// A single UTF-16 surrogate cannot stand in a pattern; no name holds one.
const char Nothing[] = "(?!)";

// Its character classes, by the same character properties it used: digits
// (Nd), spaces (the separators and tab to carriage return, NEL), word
// characters (letters, numbers, marks and the underscore).
const char DigitItems[] = "\\p{Nd}";
const char SpaceItems[] = "\\t-\\r\\x{85}\\p{Z}";
const char WordItems[] = "\\p{L}\\p{N}\\p{M}_";

// Gives the code in lowercase hex with the engine's braces, e.g. 0x2E gives "\x{2e}".
QString hexCode(uint code)
{
    return QLatin1String("\\x{") + QString::number(code, 16) + QLatin1Char('}');
}

bool isAsciiAlnum(uint code)
{
    return (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') ||
           (code >= 'A' && code <= 'Z');
}

// Only ASCII letters and digits are written as themselves, so that no character can be read as
// syntax: 'a' gives "a" and '.' gives "\x{2e}". A lone surrogate gives the never-matching
// lookahead.
QString literal(uint code)
{
    if (code <= 0xFFFF && QChar::isSurrogate(code))
        return QLatin1String(Nothing);
    return isAsciiAlnum(code) ? QString(QChar(code)) : hexCode(code);
}

// A range of a set (it may run backwards), single surrogates left out.
QString setRange(uint first, uint last)
{
    // A backwards range such as "z-a" is written as "a-z".
    if (first > last)
        std::swap(first, last);
    // Ends inside the surrogate block are moved out of it: 0xD900-0xE100 becomes 0xE000-0xE100. A
    // range lying wholly inside the block ends with first above last and gives an empty string.
    if (first >= 0xD800 && first <= 0xDFFF)
        first = 0xE000;
    if (last >= 0xD800 && last <= 0xDFFF)
        last = 0xD7FF;
    if (first > last)
        return QString();
    return first == last ? literal(first) : literal(first) + QLatin1Char('-') + literal(last);
}

using SearchSyntax::Node;
using SearchSyntax::SetItem;

// A node with only its kind set; every other field keeps its default.
Node leaf(Node::Kind kind)
{
    Node node;
    node.kind = kind;
    return node;
}

// Reads an expression of the old syntax into its tree; refuses what the
// old syntax refused.
class Reader
{
public:
    explicit Reader(const QString &pattern)
        : m_in(pattern)
    {}

    // The whole pattern must be read: a stray ")" stops the branch and the expression, which
    // leaves m_pos short of the end, so the pattern is refused.
    bool run(Node &root) { return expression(root) && m_pos == m_in.size(); }

    // Capturing groups the pattern opened.
    int groups() const { return m_counted; }

private:
    bool atEnd() const { return m_pos >= m_in.size(); }
    // Past the end this reads 0, so looking one or two characters ahead never leaves the string.
    ushort at(int i) const { return i < m_in.size() ? m_in.at(i).unicode() : 0; }

    // With no "|" the branch is returned bare, not wrapped. "a|" gives an Alternation whose second
    // child is an empty Sequence.
    bool expression(Node &out)
    {
        Node first;
        if (!branch(first))
            return false;
        if (at(m_pos) != '|' || atEnd()) {
            out = std::move(first);
            return true;
        }
        out = leaf(Node::Alternation);
        out.children.push_back(std::move(first));
        while (at(m_pos) == '|' && !atEnd()) {
            ++m_pos;
            Node next;
            if (!branch(next))
                return false;
            out.children.push_back(std::move(next));
        }
        return true;
    }

    // The zero-width nodes, which the repeat handling in branch() drops or keeps once.
    static bool isAssertion(const Node &node)
    {
        return node.kind == Node::Start || node.kind == Node::End ||
               node.kind == Node::WordBoundary || node.kind == Node::LookAhead;
    }

    // Stops at "|" or ")" and leaves them for the caller. A quantifier right after another, as in
    // "a**" or "a+?", is refused.
    bool branch(Node &out)
    {
        out = leaf(Node::Sequence);
        while (!atEnd() && at(m_pos) != '|' && at(m_pos) != ')') {
            Node a;
            if (!atom(a))
                return false;
            int min = 1, max = 1;
            if (!isQuantifier()) {
                out.children.push_back(std::move(a));
                continue;
            }
            if (!quantifier(min, max) || isQuantifier())
                return false;
            if (isAssertion(a)) {
                // Repeating an assertion tests it once, or not at all.
                if (min > 0)
                    out.children.push_back(std::move(a));
                continue;
            }
            // The atom becomes the Repeat's only child; a max of -1 leaves it unbounded.
            Node repeat = leaf(Node::Repeat);
            repeat.min = min;
            repeat.max = max;
            repeat.children.push_back(std::move(a));
            out.children.push_back(std::move(repeat));
        }
        return true;
    }

    // A "{" always starts a quantifier, so "a{x}" is refused rather than read as literal text.
    bool isQuantifier() const
    {
        const ushort c = at(m_pos);
        return !atEnd() && (c == '*' || c == '+' || c == '?' || c == '{');
    }

    // Digits of a count, none allowed; -1 for none.
    bool count(int &value)
    {
        // The value stays -1 until a digit is read, and anything past MaxRepeat is refused as soon
        // as it is read, e.g. "{1025}".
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
        // "*" gives 0,-1, "+" gives 1,-1 and "?" gives 0,1. "{3}" gives 3,3 and "{3,}" gives 3,-1,
        // because count() sets -1 for no digits. "{,5}" gives 0,5 and "{}" gives 0,0. "{5,2}" is
        // refused.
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

    bool atom(Node &a)
    {
        // m_pos already points past `c` here. A closing bracket, a brace or a quantifier sign
        // cannot begin an atom, so "*a" is refused.
        const ushort c = at(m_pos++);
        switch (c) {
        case '(':
            return group(a);
        case '[':
            return set(a);
        case '.':
            a = leaf(Node::AnyCharacter);
            return true;
        case '^':
            a = leaf(Node::Start);
            return true;
        case '$':
            a = leaf(Node::End);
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
            a = leaf(Node::Character);
            a.code = character(c);
            return true;
        }
    }

    // A plain character of the pattern; a surrogate pair is one code point.
    char32_t character(ushort c)
    {
        // A surrogate without its partner stays as its own code; literal() later prints it as the
        // never-matching lookahead.
        if (QChar::isHighSurrogate(c) && QChar::isLowSurrogate(at(m_pos)) && !atEnd())
            return QChar::surrogateToUcs4(c, at(m_pos++));
        return c;
    }

    // Only "(?:", "(?=" and "(?!" are allowed after "(", so "(?<" is refused. Capturing groups are
    // numbered in the order their "(" appears, and each stays on m_open until its ")", so a back
    // reference can tell whether it lies inside the group it names.
    bool group(Node &a)
    {
        a = leaf(Node::Group);
        if (at(m_pos) == '?' && !atEnd()) {
            const ushort kind = at(m_pos + 1);
            if (m_pos + 1 >= m_in.size() || (kind != ':' && kind != '=' && kind != '!'))
                return false;
            if (kind != ':') {
                a.kind = Node::LookAhead;
                a.negated = kind == '!';
            }
            m_pos += 2;
        } else {
            a.number = ++m_counted;
            m_open << a.number;
        }
        // The depth is checked before recursing into expression(), so reading never nests past
        // MaxNesting. A failure leaves it raised, but the whole parse fails then anyway.
        if (++m_depth > MaxNesting)
            return false;
        Node inner;
        if (!expression(inner) || at(m_pos) != ')' || atEnd())
            return false;
        --m_depth;
        ++m_pos;
        if (a.number > 0)
            m_open.removeLast();
        a.children.push_back(std::move(inner));
        return true;
    }

    // The value of a numeric or control escape whose letter is `c`.
    bool valueEscape(ushort c, char32_t &code)
    {
        // "\0" takes up to three octal digits, and the value must fit a byte: "\0101" is 65,
        // "\0777" (511) is refused. "\x" takes up to four hex digits, none giving 0, so "\x41" is
        // 65. Any other letter stands for itself, so "\." is '.'.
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
        // Pairs of an escape letter and the character it stands for.
        static const char controls[] = "a\af\fn\nr\rt\tv\v";
        for (int i = 0; controls[i]; i += 2) {
            if (c == controls[i]) {
                code = char32_t(controls[i + 1]);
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
    // OR-ing 0x20 lowercases an ASCII letter, so 'B' becomes 'b' and gives 11.
    static uint hexValue(ushort c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

    static bool isClassLetter(ushort c)
    {
        // The uppercase letter is the negated class: 'D' | 0x20 is 'd'.
        const ushort lower = c | 0x20;
        return lower == 'd' || lower == 's' || lower == 'w';
    }

    bool escape(Node &a)
    {
        // A backslash that ends the pattern is refused.
        if (atEnd())
            return false;
        const ushort c = at(m_pos++);
        if (isClassLetter(c)) {
            a = leaf(Node::Class);
            a.letter = c;
            return true;
        }
        if (c == 'b' || c == 'B') {
            a = leaf(Node::WordBoundary);
            a.negated = c == 'B';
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
            a = leaf(Node::BackReference);
            a.number = n;
            a.inOwnGroup = m_open.contains(n);
            return true;
        }
        a = leaf(Node::Character);
        return valueEscape(c, a.code);
    }

    bool setElement(SetItem &item)
    {
        if (atEnd())
            return false;
        // One member of a set: a character, a class letter or a value escape, in the same forms as
        // outside a set.
        const ushort c = at(m_pos++);
        if (c != '\\') {
            item.first = item.last = character(c);
            return true;
        }
        if (atEnd())
            return false;
        const ushort e = at(m_pos++);
        if (isClassLetter(e)) {
            item.isClass = true;
            item.letter = e;
            return true;
        }
        // No boundaries or back references inside a set.
        if (e == 'b' || e == 'B' || (e >= '1' && e <= '9'))
            return false;
        if (!valueEscape(e, item.first))
            return false;
        item.last = item.first;
        return true;
    }

    bool set(Node &a)
    {
        a = leaf(Node::Set);
        // "^" just after "[" negates the set. A "]" met first (after any "^") is a member, so
        // "[]a]" holds ']' and 'a'. A set never closed is refused.
        a.negated = at(m_pos) == '^' && !atEnd();
        if (a.negated)
            ++m_pos;
        for (bool first = true;; first = false) {
            if (atEnd())
                return false;
            if (at(m_pos) == ']' && !first) {
                ++m_pos;
                return true;
            }
            SetItem item;
            if (!setElement(item))
                return false;
            // A dash before "]" or at the end is a member, so "[a-]" holds 'a' and '-'. After a
            // class nothing forms a range, and the dash is read as the next member.
            if (!item.isClass && at(m_pos) == '-' && at(m_pos + 1) != ']' &&
                m_pos + 1 < m_in.size()) {
                ++m_pos;
                SetItem last;
                if (!setElement(last))
                    return false;
                if (last.isClass) {
                    // "[a-\d]": a, the dash and the class.
                    a.items.push_back(item);
                    SetItem dash;
                    dash.first = dash.last = '-';
                    a.items.push_back(dash);
                    a.items.push_back(last);
                    continue;
                }
                // A backwards range such as "[z-a]" is kept as read; setRange() swaps it when
                // printing.
                item.last = last.first;
            }
            a.items.push_back(item);
        }
    }

    QString m_in;
    int m_pos = 0;
    int m_counted = 0; // capturing groups opened so far
    int m_depth = 0;   // groups open here
    QList<int> m_open; // capturing groups not closed yet
};

// The old syntax's classes for the expression engine: a class's items for
// inside a set (empty for "\S" and "\W", which have none) and the class on
// its own.
void classTexts(char16_t letter, QString &items, QString &single)
{
    // "\d" gives "\p{Nd}" both ways; "\s" gives its items, and alone that list in brackets. "\S"
    // and "\W" get no items, and alone the negated bracket.
    const char16_t lower = letter | 0x20;
    const char *list = lower == 'd' ? DigitItems : lower == 's' ? SpaceItems : WordItems;
    const bool negated = letter != lower;
    items = negated ? QString() : QLatin1String(list);
    if (lower == 'd')
        single = QLatin1String(negated ? "\\P{Nd}" : "\\p{Nd}");
    else
        single = QLatin1String(negated ? "[^" : "[") + QLatin1String(list) + QLatin1Char(']');
    // "\D" alone among the negated classes has an item form, since "\P{Nd}" can stand inside a
    // set.
    if (negated && lower == 'd')
        items = QStringLiteral("\\P{Nd}");
}

// Writes the tree in the engine's dialect.
class Printer
{
public:
    // The group count decides which back references name a group that exists.
    Printer(int groups, Qt::CaseSensitivity cs)
        : m_groups(groups)
        , m_caseless(cs == Qt::CaseInsensitive)
    {}

    QString print(const Node &node) const
    {
        switch (node.kind) {
        case Node::Sequence: {
            QString text;
            for (const Node &child : node.children)
                text += print(child);
            return text;
        }
        case Node::Alternation: {
            QStringList branches;
            for (const Node &child : node.children)
                branches << print(child);
            return branches.join(QLatin1Char('|'));
        }
        case Node::Character:
            return literal(node.code);
        case Node::AnyCharacter:
            return QStringLiteral(".");
        case Node::Class: {
            QString items, single;
            classTexts(node.letter, items, single);
            return single;
        }
        case Node::Set:
            return set(node);
        case Node::Start:
            return QStringLiteral("^");
        case Node::End:
            // Printed as "\z", so "$" holds only at the very end of the name, not before a final
            // newline.
            return QStringLiteral("\\z");
        // Built from lookarounds on the syntax's own word set, so a boundary uses the same word
        // characters as "\w": a start has no word character before it and one after; an end has
        // the reverse. The negated form holds where neither does.
        case Node::WordBoundary: {
            const QString w = QLatin1String("[") + QLatin1String(WordItems) + QLatin1Char(']');
            const QString atStart = QLatin1String("(?<!") + w + QLatin1String(")(?=") + w + ')';
            const QString atEnd = QLatin1String("(?<=") + w + QLatin1String(")(?!") + w + ')';
            return !node.negated ? QLatin1String("(?:") + atStart + '|' + atEnd + ')'
                                 : QLatin1String("(?!") + atStart + '|' + atEnd + ')';
        }
        case Node::Group:
            // Capturing groups stay capturing, so the engine numbers them as Reader did.
            return QLatin1String(node.number > 0 ? "(" : "(?:") + print(node.children.front()) +
                   QLatin1Char(')');
        case Node::LookAhead:
            return QLatin1String(node.negated ? "(?!" : "(?=") + print(node.children.front()) +
                   QLatin1Char(')');
        case Node::Repeat:
            // Always written as a counted group: "a*" becomes "(?:a){0,}" and "a?" becomes
            // "(?:a){0,1}".
            return QLatin1String("(?:") + print(node.children.front()) + QLatin1String("){") +
                   QString::number(node.min) + QLatin1Char(',') +
                   (node.max < 0 ? QString() : QString::number(node.max)) + QLatin1Char('}');
        case Node::BackReference: {
            const QString number = QString::number(node.number);
            if (node.inOwnGroup) // inside the group itself: never matches
                return QLatin1String("\\") + number;
            // A reference to an existing group becomes a conditional, which matches empty while
            // the group is unset. A number past the groups becomes an empty group.
            if (node.number <= m_groups)
                return QLatin1String("(?(") + number + QLatin1String(")\\") + number + ')';
            return QStringLiteral("(?:)");
        }
        }
        return QString();
    }

private:
    QString set(const Node &node) const
    {
        // Plain ranges join one bracket body; "\S" and "\W" become alternatives beside it, so
        // "[a\W]" gives "(?>[a]|[^...])". A set left with no parts, such as "[\xd800]", never
        // matches, and its negation, "(?!(?!)).", takes any one character.
        QString body;
        QStringList others; // \S and \W, which have no form inside a set
        for (const SetItem &item : node.items) {
            if (!item.isClass) {
                body += setRange(item.first, item.last);
                // The engine pairs no further cases than simple folding.
                if (m_caseless &&
                    CaseVariants::anyFormerCase(CaseVariants::DotlessI, [&item](char32_t c) {
                        // min and max are used because the item's range may run backwards.
                        return qMin(item.first, item.last) <= c && c <= qMax(item.first, item.last);
                    }))
                    body += literal(CaseVariants::DotlessI);
                continue;
            }
            QString items, single;
            classTexts(item.letter, items, single);
            if (items.isEmpty())
                others << single;
            else
                body += items;
        }
        QStringList parts = others;
        if (!body.isEmpty())
            parts.prepend(QLatin1Char('[') + body + QLatin1Char(']'));
        // Each branch takes one character: atomic, so that the engine never
        // tries the others again under a repeat.
        const QString any = parts.isEmpty() ? QLatin1String(Nothing)
                            : parts.size() == 1
                                ? QLatin1String("(?:") + parts.front() + ')'
                                : QLatin1String("(?>") + parts.join(QLatin1Char('|')) + ')';
        return node.negated ? QLatin1String("(?!") + any + QLatin1String(").") : any;
    }

    int m_groups = 0;
    bool m_caseless = false;
};

} // namespace

namespace SearchSyntax {

// "*" becomes ".*" and "?" becomes "."; syntax characters are escaped. A backslash is kept as a
// literal backslash, and a "*" or "?" after it stays literal: "\*" gives "\\\*". A "[" copies its
// set up to, not including, the "]", which the next turn appends. A leading "^" and a leading "]"
// are copied first, and backslashes inside the set are doubled. A "[" never closed copies the rest
// of the text.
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

RegExp parseRegExp(const QString &expression)
{
    RegExp parsed;
    Reader reader(expression);
    // The group count is kept even when the pattern is refused; the root is reset then.
    parsed.valid = reader.run(parsed.root);
    parsed.groups = reader.groups();
    if (!parsed.valid)
        parsed.root = Node();
    return parsed;
}

QString toPcre(const RegExp &expression, Qt::CaseSensitivity cs)
{
    // A null string means the expression was refused. An empty valid one, such as "", prints as
    // null and is returned as a non-null empty string, so the two cases stay apart.
    if (!expression.valid)
        return QString();
    const QString text = Printer(expression.groups, cs).print(expression.root);
    return text.isNull() ? QLatin1String("") : text;
}

QString regExpToPcre(const QString &expression, Qt::CaseSensitivity cs)
{
    return toPcre(parseRegExp(expression), cs);
}

} // namespace SearchSyntax
