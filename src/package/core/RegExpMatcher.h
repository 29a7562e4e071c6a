#pragma once

#include "SearchSyntax.h"

#include <QString>

#include <vector>

// A regular expression of the package search (the syntax SearchSyntax.h
// describes) matched with no backtracking: compiled to a program of
// one-character tests and branches, which runs every way through it at once
// over the name's characters, each program step at most once per character.
// The search is not anchored, so a new way starts at every character, and
// only "does some part match" is asked: no groups are kept. The work is at
// most the name's length times the program's size, whatever the expression.
//
// Back references and lookaheads need more than one way at a time can keep;
// such an expression, or one whose program would pass MaxProgram steps
// (large counts nested in counts), is not compiled (isValid() is false) and
// is left to the expression engine.
class RegExpMatcher
{
public:
    // Steps of the largest program compiled: bounds the memory and the work
    // per character of the name.
    static constexpr int MaxProgram = 8192;

    RegExpMatcher() = default;
    RegExpMatcher(const SearchSyntax::RegExp &expression, Qt::CaseSensitivity cs);

    bool isValid() const { return !m_program.empty(); }

    // Whether some part of `name` matches. Not to be called from two threads
    // at once: the matcher keeps its working lists between calls.
    bool matchesPart(QStringView name) const;

private:
    struct Step
    {
        enum Kind : quint8
        {
            // Tests of one character.
            Character, // `code`, folded when case does not count
            Any,
            Class,      // "\d" and its kin, by `letter`
            Set,        // set `index`
            NegatedSet, // set `index`
                        // Steps that take no character.
            Split,      // on to the next step and to `index`
            Jump,       // to `index`
            Start,      // at the name's start
            End,        // at its end
            Boundary,   // between a word character and another
            NoBoundary,
            Match,
            Never
        };
        Kind kind = Never;
        char16_t letter = 0;
        char32_t code = 0;
        int index = 0;
    };
    struct Range
    {
        char32_t low;
        char32_t high;
    };
    struct SetTest
    {
        int rangesBegin = 0;
        int rangesEnd = 0;
        std::vector<char16_t> classes;
        quint64 ascii[2] = {0, 0}; // the answer for each ASCII character
    };
    // A character of the name, as a test reads it.
    struct Code
    {
        char32_t folded; // the character itself when case counts
        char32_t own;
    };

    bool compile(const SearchSyntax::Node &node, int groups);
    bool append(Step::Kind kind, int index = 0);
    // The steps that may take a match's first character.
    void findFirstSteps();
    bool canStart(const Code &code) const;
    bool compileAnyText();
    bool compileSet(const SearchSyntax::Node &node);
    bool setHolds(const SetTest &set, char32_t code) const;
    bool passes(const Step &step, const Code &code) const;
    // Adds the steps reached from `pc` at place `at` of the name to `list`;
    // true when the match is reached.
    bool add(std::vector<int> &list, int pc, qsizetype at, const Code *codes, qsizetype size) const;

    std::vector<Step> m_program;
    std::vector<Range> m_ranges;
    std::vector<SetTest> m_sets;
    bool m_fold = false;
    std::vector<int> m_firstSteps;
    quint64 m_firstAscii[2] = {0, 0}; // canStart() of each ASCII character
    bool m_matchesEmpty = false;      // with no character, its assertions aside

    // Working lists of matchesPart(): the steps waiting for the next
    // character, the steps seen at the current place (by generation), a
    // stack of steps still to follow.
    mutable std::vector<int> m_current;
    mutable std::vector<int> m_next;
    mutable std::vector<quint32> m_seen;
    mutable std::vector<int> m_pending;
    mutable quint32 m_generation = 0;
};
