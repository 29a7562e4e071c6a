/*
 * Compiles a wildcard into a flat list of tests (a character, any character, or a set whose ranges
 * lie in m_ranges from `first` to `last`), split at each star into segments whose end indices
 * m_segmentEnds holds. Matching reads the name into code points, case-folded where the pattern
 * was, so a Character test compares folded codes directly. matchesWhole() pins the first and last
 * segments to the name's ends unless a star opens them, and both it and matchesPart() place the
 * other segments in order at their earliest fit. m_never marks a pattern no name can match;
 * m_valid one that parsed.
 */
#include "WildcardMatcher.h"

#include "CaseVariants.h"
#include "CodePoints.h"

#include <QVarLengthArray>

#include <utility>

using CodePoints::isSurrogate;
using CodePoints::take;

WildcardMatcher::WildcardMatcher(const QString &wildcard, Qt::CaseSensitivity cs, Syntax syntax)
    : m_fold(cs == Qt::CaseInsensitive)
    , m_formerCases(m_fold && syntax == Syntax::Search)
{
    m_valid = syntax == Syntax::FileMask ? readMask(wildcard) : readSearch(wildcard);
    if (!m_valid)
        return;
    // True when no test follows the last star, so the last segment need not reach the name's end;
    // endSegment() then closes the segment after the last star.
    m_openEnd = m_testsAtStar == int(m_tests.size());
    endSegment();
}

bool WildcardMatcher::readSearch(QStringView text)
{
    // After a backslash, which is itself a character of the name.
    bool quoted = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        // The backslash is kept as a character, and quoting stays on after a second backslash:
        // "\\a" gives three backslash tests and an "a".
        if (c == '\\') {
            ++i;
            addCharacter('\\');
            quoted = true;
            continue;
        }
        if (c == '*' || c == '?' || c == '[' || c == ']') {
            ++i;
            // A quoted special character is a plain one after the backslash kept before it: "\*"
            // matches a backslash followed by a star.
            if (quoted)
                addCharacter(c);
            else if (c == '*')
                addStar();
            else if (c == '?')
                m_tests.push_back(Test());
            else if (c == ']')
                return false; // closes no set
            else
                i = parseSet(text, i);
            if (i < 0)
                return false; // a set left open
        } else {
            // A backslash before any other character is written twice: "\a"
            // is two backslashes and an "a", as the former class had it.
            if (quoted)
                addCharacter('\\');
            addCharacter(take(text, i));
        }
        quoted = false;
    }
    return true;
}

bool WildcardMatcher::readMask(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        // In this syntax a backslash is an ordinary character; take() moves `i` past the code
        // point it reads.
        const char32_t c = take(text, i);
        if (c == '*') {
            addStar();
        } else if (c == '?') {
            m_tests.push_back(Test());
        } else if (c == '[') {
            i = parseMaskSet(text, i);
            if (i < 0)
                return false;
        } else if (isSurrogate(c)) {
            return false; // the engine took no broken text
        } else {
            addCharacter(c);
        }
    }
    return true;
}

qsizetype WildcardMatcher::parseMaskSet(QStringView text, qsizetype i)
{
    Test set;
    set.kind = Test::Set;
    // Either "!" or "^" negates a set here; the search syntax takes only "^".
    if (i < text.size() && (text[i] == QLatin1Char('!') || text[i] == QLatin1Char('^'))) {
        set.kind = Test::NegatedSet;
        ++i;
    }
    set.first = int(m_ranges.size());
    const auto next = [&](char32_t &c) {
        c = take(text, i);
        // The engine's translation stops at a path separator in a set.
        return c != '/' && !isSurrogate(c);
    };
    for (bool first = true;; first = false) {
        if (i >= text.size())
            return -1;
        // A "]" right after the opening (or the negation) is a member, and so is a "-" before "]":
        // "[a-]" holds "a" and "-".
        if (text[i] == QLatin1Char(']') && !first)
            break;
        char32_t low = 0;
        if (!next(low))
            return -1;
        if (i + 1 < text.size() && text[i] == QLatin1Char('-') && text[i + 1] != QLatin1Char(']')) {
            ++i;
            char32_t high = 0;
            // A backwards range, or a "/" or lone surrogate at either end, makes the whole mask
            // invalid, whereas in the search syntax addRange() swaps the ends.
            if (!next(high) || high < low)
                return -1;
            addRange(low, high);
        } else {
            addRange(low, low);
        }
    }
    set.last = int(m_ranges.size());
    m_tests.push_back(set);
    return i + 1;
}

qsizetype WildcardMatcher::parseSet(QStringView text, qsizetype i)
{
    Test set;
    set.kind = Test::Set;
    if (i < text.size() && text[i] == QLatin1Char('^')) {
        set.kind = Test::NegatedSet;
        ++i;
    }
    set.first = int(m_ranges.size());
    // A "]" first is one of the set's characters.
    for (bool first = true;; first = false) {
        if (i >= text.size())
            return -1;
        if (text[i] == QLatin1Char(']') && !first)
            break;
        const char32_t low = take(text, i);
        if (i + 1 < text.size() && text[i] == QLatin1Char('-') && text[i + 1] != QLatin1Char(']')) {
            ++i;
            addRange(low, take(text, i));
        } else {
            addRange(low, low);
        }
    }
    set.last = int(m_ranges.size());
    // For a plain set m_never stops matching before any test runs, so only the negated case relies
    // on the kind becoming Any.
    if (set.first == set.last) {
        // Nothing in it (single surrogates are left out): none or any.
        if (set.kind == Test::Set)
            m_never = true;
        set.kind = Test::Any;
    }
    m_tests.push_back(set);
    return i + 1;
}

void WildcardMatcher::addCharacter(char32_t code)
{
    // A single surrogate cannot stand in a name.
    if (isSurrogate(code))
        m_never = true;
    Test test;
    test.kind = Test::Character;
    // Folded once here, as read() folds the name, so passes() compares the two codes with ==.
    test.code = m_fold ? CaseVariants::folded(code) : code;
    m_tests.push_back(test);
}

void WildcardMatcher::addRange(char32_t low, char32_t high)
{
    // It may run backwards; its ends are kept off the surrogates.
    if (low > high)
        std::swap(low, high);
    // Ends inside the surrogate block move just past it: D800 to DFFF becomes E000 to D7FF and is
    // dropped, while "a" to D900 becomes "a" to D7FF.
    if (isSurrogate(low))
        low = 0xE000;
    if (isSurrogate(high))
        high = 0xD7FF;
    if (low <= high)
        m_ranges.push_back({low, high});
}

void WildcardMatcher::addStar()
{
    // A star before any test leaves the first segment unpinned; consecutive stars add no empty
    // segment, since endSegment() skips one without tests.
    m_openStart = m_openStart || m_tests.empty();
    endSegment();
    m_testsAtStar = int(m_tests.size());
}

void WildcardMatcher::endSegment()
{
    const int begun = m_segmentEnds.empty() ? 0 : m_segmentEnds.back();
    // For "a*b?" the tests are a, b and any, and the ends recorded are 1 and 3.
    if (int(m_tests.size()) > begun)
        m_segmentEnds.push_back(int(m_tests.size()));
}

bool WildcardMatcher::inSet(const Test &set, char32_t code) const
{
    const auto holds = [&](char32_t c) {
        for (int r = set.first; r < set.last; ++r) {
            if (m_ranges[size_t(r)].low <= c && c <= m_ranges[size_t(r)].high)
                return true;
        }
        return false;
    };
    // Without case, a set takes a character when it holds any of its cases,
    // in the search's syntax as the former class paired them.
    return holds(code) || (m_fold && CaseVariants::anyOther(code, holds)) ||
           (m_formerCases && CaseVariants::anyFormerCase(code, holds));
}

bool WildcardMatcher::passes(const Test &test, char32_t code) const
{
    switch (test.kind) {
    case Test::Character:
        return code == test.code;
    case Test::Any:
        return true;
    case Test::Set:
        return inSet(test, code);
    case Test::NegatedSet:
        return !inSet(test, code);
    }
    return false;
}

WildcardMatcher::Segment WildcardMatcher::segment(size_t i) const
{
    const int begin = i == 0 ? 0 : m_segmentEnds[i - 1];
    return {m_tests.data() + begin, m_segmentEnds[i] - begin};
}

bool WildcardMatcher::fits(const Segment &segment, const char32_t *at) const
{
    for (qsizetype k = 0; k < segment.size; ++k) {
        if (!passes(segment.tests[k], at[k]))
            return false;
    }
    return true;
}

bool WildcardMatcher::inOrder(const char32_t *from, const char32_t *to, size_t first,
                              size_t last) const
{
    for (size_t i = first; i < last; ++i) {
        const Segment here = segment(i);
        // Its first place; any later one would leave less to the rest.
        while (to - from >= here.size && !fits(here, from))
            ++from;
        if (to - from < here.size)
            return false;
        // The next segment starts after this one's characters, so two segments never share one.
        from += here.size;
    }
    return true;
}

void WildcardMatcher::read(QStringView name, Codes &codes) const
{
    for (qsizetype i = 0; i < name.size();) {
        const char32_t c = take(name, i);
        codes.append(m_fold ? CaseVariants::folded(c) : c);
    }
}

bool WildcardMatcher::matchesPart(QStringView name) const
{
    if (!m_valid || m_never)
        return false;
    Codes codes;
    read(name, codes);
    // Anchored at neither end: with no segments, as for "" or "*", every name passes.
    return inOrder(codes.cbegin(), codes.cend(), 0, m_segmentEnds.size());
}

bool WildcardMatcher::matchesWhole(QStringView name) const
{
    if (!m_valid || m_never)
        return false;
    Codes codes;
    read(name, codes);
    const char32_t *from = codes.cbegin();
    const char32_t *to = codes.cend();
    size_t first = 0;
    size_t last = m_segmentEnds.size();
    // The segments at either end with no star there are held to the ends.
    if (!m_openStart) {
        // An empty pattern matches only the empty name, while "*" (open at the start, no segments)
        // matches any.
        if (last == 0)
            return from == to;
        const Segment head = segment(0);
        if (to - from < head.size || !fits(head, from))
            return false;
        from += head.size;
        first = 1;
        // A pattern without a star is one pinned segment, so the name must end exactly where it
        // does.
        if (last == 1 && !m_openEnd)
            return from == to;
    }
    if (!m_openEnd && last > first) {
        const Segment tail = segment(last - 1);
        if (to - from < tail.size || !fits(tail, to - tail.size))
            return false;
        // The tail's characters come off the end before the middle is placed, so no segment reuses
        // them: "a*a" against "a" fails here, the head having taken the only "a".
        to -= tail.size;
        --last;
    }
    return inOrder(from, to, first, last);
}
