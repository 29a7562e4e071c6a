#include "WildcardMatcher.h"

#include "CaseVariants.h"
#include "CodePoints.h"

#include <QVarLengthArray>

#include <utility>

using CodePoints::isSurrogate;
using CodePoints::take;

WildcardMatcher::WildcardMatcher(const QString &wildcard, Qt::CaseSensitivity cs)
    : m_fold(cs == Qt::CaseInsensitive)
{
    const QStringView text(wildcard);
    // After a backslash, which is itself a character of the name.
    bool quoted = false;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c == '\\') {
            ++i;
            addCharacter('\\');
            quoted = true;
            continue;
        }
        if (c == '*' || c == '?' || c == '[' || c == ']') {
            ++i;
            if (quoted)
                addCharacter(c);
            else if (c == '*')
                endPiece();
            else if (c == '?')
                m_tests.push_back(Test());
            else if (c == ']')
                return; // closes no set
            else
                i = parseSet(text, i);
            if (i < 0)
                return; // a set left open
        } else {
            // A backslash before any other character is written twice: "\a"
            // is two backslashes and an "a", as the former class had it.
            if (quoted)
                addCharacter('\\');
            addCharacter(take(text, i));
        }
        quoted = false;
    }
    endPiece();
    m_valid = true;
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
    test.code = m_fold ? CaseVariants::folded(code) : code;
    m_tests.push_back(test);
}

void WildcardMatcher::addRange(char32_t low, char32_t high)
{
    // It may run backwards; its ends are kept off the surrogates.
    if (low > high)
        std::swap(low, high);
    if (isSurrogate(low))
        low = 0xE000;
    if (isSurrogate(high))
        high = 0xD7FF;
    if (low <= high)
        m_ranges.push_back({low, high});
}

void WildcardMatcher::endPiece()
{
    const int begun = m_pieceEnds.empty() ? 0 : m_pieceEnds.back();
    if (int(m_tests.size()) > begun)
        m_pieceEnds.push_back(int(m_tests.size()));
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
    // Without case, a set takes a character when it holds any of its cases.
    return holds(code) || (m_fold && CaseVariants::anyOther(code, holds));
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

bool WildcardMatcher::matchesPart(QStringView name) const
{
    if (!m_valid || m_never)
        return false;
    QVarLengthArray<char32_t, 256> codes;
    for (qsizetype i = 0; i < name.size();) {
        const char32_t c = take(name, i);
        codes.append(m_fold ? CaseVariants::folded(c) : c);
    }
    const char32_t *at = codes.constData();
    const char32_t *const end = at + codes.size();
    int begin = 0;
    for (const int pieceEnd : m_pieceEnds) {
        const qsizetype length = pieceEnd - begin;
        const auto here = [&] {
            for (qsizetype k = 0; k < length; ++k) {
                if (!passes(m_tests[size_t(begin + k)], at[k]))
                    return false;
            }
            return true;
        };
        // Its first place; any later one would leave less to the rest.
        while (end - at >= length && !here())
            ++at;
        if (end - at < length)
            return false;
        at += length;
        begin = pieceEnd;
    }
    return true;
}
