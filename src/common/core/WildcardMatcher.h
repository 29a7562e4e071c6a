#pragma once

#include <QString>
#include <QVarLengthArray>

#include <vector>

// A wildcard of the package search (the syntax the search's SearchSyntax.h
// describes) or a file mask of the bulk converter, matched with no
// backtracking. Stars cut it into segments of one-character
// tests; since the search is not anchored, a name matches when each segment
// occurs after the one before, and taking each at its first place finds a
// match whenever there is one. The work is at most the name's length times
// the pattern's, whatever the pattern.
class WildcardMatcher
{
public:
    enum class Syntax
    {
        // The search's, as the former expression class read wildcards.
        Search,
        // A file mask as QRegularExpression::wildcardToRegularExpression()
        // writes it out for the engine: "[!...]" or "[^...]" a negated set,
        // a "]" first in a set one of its characters, a backslash a plain
        // character. The engine refused a set left open, one holding a "/"
        // and a range that runs backwards; so does this. Two readings of
        // the engine's are not kept: "[:alpha:]" and its kin in a set are
        // plain characters, and "[^]" does not take in the translation of
        // what follows. The names matched hold no "/", so "*" and "?" take
        // any character.
        FileMask
    };

    WildcardMatcher() = default;
    WildcardMatcher(const QString &wildcard, Qt::CaseSensitivity cs,
                    Syntax syntax = Syntax::Search);

    // False where the syntax refuses the pattern: a set left open, a "]"
    // that closes none (in the search's syntax).
    bool isValid() const { return m_valid; }

    // Whether some part of `name` matches the wildcard.
    bool matchesPart(QStringView name) const;
    // Whether all of it does.
    bool matchesWhole(QStringView name) const;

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

    using Codes = QVarLengthArray<char32_t, 256>;

    bool readSearch(QStringView text);
    bool readMask(QStringView text);
    // Read a set from just after its "["; the place after its "]", or -1
    // where it is left open (or refused).
    qsizetype parseSet(QStringView text, qsizetype i);
    qsizetype parseMaskSet(QStringView text, qsizetype i);
    void addCharacter(char32_t code);
    void addRange(char32_t low, char32_t high);
    void addStar();
    void endSegment();
    bool inSet(const Test &set, char32_t code) const;
    bool passes(const Test &test, char32_t code) const;
    // The name's characters, folded when case does not count.
    void read(QStringView name, Codes &codes) const;
    struct Segment
    {
        const Test *tests;
        qsizetype size;
    };
    Segment segment(size_t i) const;
    // Whether the segment's tests pass from `at` on.
    bool fits(const Segment &segment, const char32_t *at) const;
    // Whether the segments from `first` to before `last` occur one after
    // another between `from` and `to`.
    bool inOrder(const char32_t *from, const char32_t *to, size_t first, size_t last) const;

    std::vector<Test> m_tests;      // the segments, one after another
    std::vector<int> m_segmentEnds; // where each segment's tests end
    std::vector<Range> m_ranges;    // the sets' ranges
    bool m_fold = false;
    // Sets take the further cases the former class took (the search's).
    bool m_formerCases = false;
    bool m_valid = false;
    bool m_never = false; // a test no character passes
    // A star at the start, at the end.
    bool m_openStart = false;
    bool m_openEnd = false;
    int m_testsAtStar = -1; // tests before the last star
};
