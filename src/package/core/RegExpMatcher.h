#pragma once

#include "SearchSyntax.h"

#include <QByteArray>
#include <QHash>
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
// Where no step looks at a word boundary, the sets of steps a name leads to
// are kept as they are met, with where each ASCII character leads from them
// (a lazily built automaton, bounded by MaxStates), so that a character
// costs a table look-up once the sets are known.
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
    // Sets of steps kept, and steps in them all; past either, the matcher
    // goes on step by step.
    static constexpr int MaxStates = 2048;
    static constexpr int MaxStateSteps = 1 << 20;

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
    // What a walk over the steps that take no character does at any other
    // step: ends (the match is reached), goes on to the next step, or stays.
    enum class Walk
    {
        Stop,
        On,
        Here
    };
    // Follows the steps on m_pending, each once in this generation: splits
    // and jumps by themselves, every other step as `visit(pc, step)` says.
    // True where a visit said Stop.
    template <typename Visit>
    bool follow(Visit &&visit) const;
    // A new generation of m_seen: every step unseen again.
    void nextGeneration() const;
    // Adds the steps reached from `pc` at place `at` of the name to `list`;
    // true when the match is reached.
    bool add(std::vector<int> &list, int pc, qsizetype at, const Code *codes, qsizetype size) const;

    // A set of steps the name may lead to at some place: those waiting for
    // a character and the "$" steps reached, and whether the match is.
    struct State
    {
        std::vector<int> steps;
        std::vector<int> ends;
        bool match = false;
        qint8 matchAtEnd = -1; // not known yet
        int next[0x80];        // by ASCII character; -1 not known yet
    };
    enum : int
    {
        Unknown = -1,
        Full = -2
    };

    // The set reached from `from` on `code`, or Full.
    int step(int from, const Code &code) const;
    // The set of the steps reached from `pcs`, each to be followed from
    // `offset` on (the start at the first place when `first`), or Full.
    int close(const std::vector<int> &pcs, int offset, bool first) const;
    bool matchesAtEnd(int state) const;
    bool byStates(const Code *codes, qsizetype size, bool &full) const;
    bool stepByStep(const Code *codes, qsizetype size) const;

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

    // The automaton, where the program has no word boundary.
    bool m_byStates = false;
    mutable std::vector<State> m_states;
    mutable QHash<QByteArray, int> m_stateIndex; // by its steps
    mutable int m_keptSteps = 0;
    mutable int m_startState = Unknown;
    mutable bool m_statesFull = false;
};
