#pragma once

#include <QString>

#include <vector>

// A wildcard of the package search (the syntax SearchSyntax.h describes)
// matched with no backtracking. Stars cut it into pieces of one-character
// tests; since the search is not anchored, a name matches when each piece
// occurs after the one before, and taking each at its first place finds a
// match whenever there is one. The work is at most the name's length times
// the pattern's, whatever the pattern.
class WildcardMatcher
{
public:
    WildcardMatcher() = default;
    WildcardMatcher(const QString &wildcard, Qt::CaseSensitivity cs);

    // False where the syntax refuses the pattern: a set left open, a "]"
    // that closes none.
    bool isValid() const { return m_valid; }

    // Whether some part of `name` matches the wildcard.
    bool matchesPart(QStringView name) const;

private:
    struct Test
    {
        enum Kind : quint8
        {
            Character, // `code`, folded when case does not count
            Any,
            Set, // the ranges from `first` to `last`
            NegatedSet
        };
        Kind kind = Any;
        char32_t code = 0;
        int first = 0;
        int last = 0;
    };
    struct Range
    {
        char32_t low;
        char32_t high;
    };

    // Reads a set from just after its "["; the place after its "]", or -1
    // where it is left open.
    qsizetype parseSet(QStringView text, qsizetype i);
    void addCharacter(char32_t code);
    void addRange(char32_t low, char32_t high);
    void endPiece();
    bool inSet(const Test &set, char32_t code) const;
    bool passes(const Test &test, char32_t code) const;

    std::vector<Test> m_tests;    // the pieces, one after another
    std::vector<int> m_pieceEnds; // where each piece's tests end
    std::vector<Range> m_ranges;  // the sets' ranges
    bool m_fold = false;
    bool m_valid = false;
    bool m_never = false; // a test no character passes
};
