/*
 * Compiles a parsed SearchSyntax expression into a flat program of steps and tests whether it
 * matches anywhere in a name. Consuming steps test one character, Split and Jump form branches and
 * loops, Start, End and the boundary steps test a position, and Match ends the program.
 * matchesPart uses one of two engines: a lazily built automaton whose states are sets of steps,
 * with cached ASCII transitions, or, when boundaries occur or the automaton grows past its limits,
 * a step-by-step simulation over lists of live steps. Both walk the program through follow and
 * share m_pending, m_seen and m_generation, so each walk first calls nextGeneration. An expression
 * that fails to compile leaves an empty program, which matches no name.
 */
#include "RegExpMatcher.h"

#include "CaseVariants.h"
#include "CodePoints.h"

#include <QVarLengthArray>

#include <algorithm>
#include <utility>

using SearchSyntax::Node;

namespace {

// The old syntax's classes, by the character properties SearchSyntax.h
// names. Each holds every case of a character it holds, so they are asked
// of the name's own characters.
bool isDigit(char32_t c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

bool isSpace(char32_t c)
{
    // The controls from tab to carriage return, space and 0x85 are taken at once; every other
    // ASCII character is refused; above ASCII the three Unicode separator categories decide.
    if ((c >= '\t' && c <= '\r') || c == ' ' || c == 0x85)
        return true;
    if (c < 0x80)
        return false;
    const QChar::Category category = QChar::category(c);
    return category == QChar::Separator_Space || category == QChar::Separator_Line ||
           category == QChar::Separator_Paragraph;
}

bool isWord(char32_t c)
{
    // Setting bit 0x20 turns an ASCII capital into its small letter, so one range test takes both
    // cases: 'Q' (0x51) becomes 'q' (0x71). Above ASCII, two runs of the QChar::Category order are
    // taken: marks through numbers, and the letter categories.
    if (c < 0x80)
        return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_';
    const QChar::Category category = QChar::category(c);
    return (category >= QChar::Mark_NonSpacing && category <= QChar::Number_Other) ||
           (category >= QChar::Letter_Uppercase && category <= QChar::Letter_Other);
}

bool inClass(char16_t letter, char32_t c)
{
    // A small letter names the class and its capital the complement: 'S' tests isSpace and inverts
    // it. Any letter other than d or s falls to the word test.
    const char16_t lower = letter | 0x20;
    const bool in = lower == 'd' ? isDigit(c) : lower == 's' ? isSpace(c) : isWord(c);
    return letter == lower ? in : !in;
}

// ".*", or what takes the same texts: "(.*)*", "(.*.*)", ".*{2}".
bool isAnyText(const Node &node)
{
    // A group or a sequence qualifies through its children; an empty sequence does not. A repeat
    // qualifies as "." repeated from zero without limit, or as a repeat allowed at least once of a
    // child that qualifies, so ".*{2}" qualifies and ".+" does not.
    switch (node.kind) {
    case Node::Group:
        return isAnyText(node.children.front());
    case Node::Sequence:
        return !node.children.empty() &&
               std::all_of(node.children.begin(), node.children.end(), isAnyText);
    case Node::Alternation:
        return std::any_of(node.children.begin(), node.children.end(), isAnyText);
    case Node::Repeat: {
        const Node &child = node.children.front();
        if (node.max < 0 && node.min == 0 && child.kind == Node::AnyCharacter)
            return true;
        return node.max != 0 && isAnyText(child);
    }
    default:
        return false;
    }
}

// Whether the node compiles to no step at all: repeating it then changes
// nothing, however many times ("((?:){1024}){1024}").
bool takesNoStep(const Node &node, int groups)
{
    switch (node.kind) {
    case Node::Sequence:
        return std::all_of(node.children.begin(), node.children.end(),
                           [groups](const Node &child) { return takesNoStep(child, groups); });
    case Node::Group:
        return takesNoStep(node.children.front(), groups);
    case Node::Repeat:
        // A repeat allowed zero times, or of a child without steps, compiles to nothing.
        return node.max == 0 || takesNoStep(node.children.front(), groups);
    case Node::BackReference:
        // This matches the reference that compile accepts while emitting nothing.
        return !node.inOwnGroup && node.number > groups;
    default:
        return false;
    }
}

} // namespace

RegExpMatcher::RegExpMatcher(const SearchSyntax::RegExp &expression, Qt::CaseSensitivity cs)
    : m_fold(cs == Qt::CaseInsensitive)
{
    // An invalid expression leaves the program empty, so matchesPart answers false for every name.
    if (!expression.valid)
        return;
    const Node &root = expression.root;
    bool compiled = false;
    if (root.kind == Node::Sequence) {
        // A match may start and end anywhere, so ".*" at either end of the
        // whole expression takes nothing a match would lack.
        auto begin = root.children.begin();
        auto end = root.children.end();
        // "a.*" keeps only "a". The whole sequence may be trimmed away, leaving only the Match
        // step, which matches every name.
        while (begin != end && isAnyText(*begin))
            ++begin;
        while (begin != end && isAnyText(*(end - 1)))
            --end;
        Node trimmed;
        trimmed.children.assign(begin, end);
        compiled = compile(trimmed, expression.groups);
    } else {
        compiled = compile(root, expression.groups);
    }
    // A program over MaxProgram steps, or a node compile refuses, clears the program instead of
    // keeping part of one.
    if (!compiled || !append(Step::Match)) {
        m_program.clear();
        return;
    }
    // One generation stamp per step, shared by every walk of follow.
    m_seen.assign(m_program.size(), 0);
    findFirstSteps();
    // The automaton is allowed only without word-boundary steps: close has no case for them, and a
    // state keyed by its steps alone does not record the characters around a position.
    m_byStates = std::none_of(m_program.begin(), m_program.end(), [](const Step &step) {
        return step.kind == Step::Boundary || step.kind == Step::NoBoundary;
    });
}

void RegExpMatcher::findFirstSteps()
{
    // Every assertion taken as passed: a superset of the steps that can
    // take a match's first character.
    std::vector<bool> seen(m_program.size(), false);
    // A depth-first walk from step 0 that follows splits and jumps and passes over the assertions;
    // the consuming steps it reaches are the first steps, and reaching Match means an empty match
    // may exist. Never ends its path.
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        if (seen[size_t(p)])
            continue;
        seen[size_t(p)] = true;
        const Step &step = m_program[size_t(p)];
        switch (step.kind) {
        case Step::Split:
            pending.push_back(step.index);
            pending.push_back(p + 1);
            break;
        case Step::Jump:
            pending.push_back(step.index);
            break;
        case Step::Start:
        case Step::End:
        case Step::Boundary:
        case Step::NoBoundary:
            pending.push_back(p + 1);
            break;
        case Step::Match:
            m_matchesEmpty = true;
            break;
        case Step::Never:
            break;
        default:
            m_firstSteps.push_back(p);
            break;
        }
    }
    // A 128-bit table of the ASCII characters some first step takes: bit c & 63 of word c >> 6, so
    // 'a' (97) is bit 33 of word 1.
    for (char32_t c = 0; c < 0x80; ++c) {
        if (canStart({m_fold ? CaseVariants::folded(c) : c, c}))
            m_firstAscii[c >> 6] |= quint64(1) << (c & 63);
    }
}

bool RegExpMatcher::canStart(const Code &code) const
{
    return std::any_of(m_firstSteps.begin(), m_firstSteps.end(),
                       [&](int pc) { return passes(m_program[size_t(pc)], code); });
}

bool RegExpMatcher::append(Step::Kind kind, int index)
{
    // Every append past MaxProgram fails, and compile passes the failure up to the constructor.
    if (m_program.size() >= size_t(MaxProgram))
        return false;
    Step step;
    step.kind = kind;
    step.index = index;
    m_program.push_back(step);
    return true;
}

bool RegExpMatcher::compile(const Node &node, int groups)
{
    switch (node.kind) {
    case Node::Sequence: {
        // A run of children that each take any text emits one loop: "a.*(.*)b" compiles to 'a',
        // one Split/Any/Jump loop, then 'b'.
        bool anyText = false;
        for (const Node &child : node.children) {
            // ".*.*" takes what ".*" takes.
            if (isAnyText(child)) {
                if (!anyText && !compileAnyText())
                    return false;
                anyText = true;
                continue;
            }
            anyText = false;
            if (!compile(child, groups))
                return false;
        }
        return true;
    }
    case Node::Alternation: {
        std::vector<int> jumps;
        // Each alternative but the last is a Split, its steps, then a Jump. Each split is then
        // pointed at the next alternative, and once the last is compiled every jump is pointed
        // past it. "a|b|c" gives 0 Split→3, 1 'a', 2 Jump→7, 3 Split→6, 4 'b', 5 Jump→7, 6 'c'.
        for (size_t i = 0; i + 1 < node.children.size(); ++i) {
            const int split = int(m_program.size());
            if (!append(Step::Split) || !compile(node.children[i], groups))
                return false;
            jumps.push_back(int(m_program.size()));
            if (!append(Step::Jump))
                return false;
            m_program[size_t(split)].index = int(m_program.size());
        }
        if (!compile(node.children.back(), groups))
            return false;
        for (const int jump : jumps)
            m_program[size_t(jump)].index = int(m_program.size());
        return true;
    }
    case Node::Character:
        // A single surrogate cannot stand in a name.
        if (CodePoints::isSurrogate(node.code))
            return append(Step::Never);
        if (!append(Step::Character))
            return false;
        // Case-insensitive steps keep the folded character, and passes compares it with each name
        // character's folded code.
        m_program.back().code = m_fold ? CaseVariants::folded(node.code) : node.code;
        return true;
    case Node::AnyCharacter:
        return append(Step::Any);
    case Node::Class:
        if (!append(Step::Class))
            return false;
        // The class tests the character as written, not folded.
        m_program.back().letter = node.letter;
        return true;
    case Node::Set:
        return compileSet(node);
    case Node::Start:
        return append(Step::Start);
    case Node::End:
        return append(Step::End);
    case Node::WordBoundary:
        return append(node.negated ? Step::NoBoundary : Step::Boundary);
    case Node::Group:
        return compile(node.children.front(), groups);
    case Node::LookAhead:
        // Lookahead is not supported: the whole expression fails to compile and matches nothing.
        return false;
    case Node::BackReference:
        // A group that does not exist has matched nothing: the reference
        // takes the empty text. Any other needs the group's text.
        return !node.inOwnGroup && node.number > groups;
    case Node::Repeat: {
        const Node &child = node.children.front();
        // An any-text repeat becomes the single ".*" loop, and a stepless child needs no copies at
        // all.
        if (isAnyText(node))
            return compileAnyText();
        if (takesNoStep(child, groups))
            return true;
        // The required copies are laid out one after another, so the program grows with min and,
        // for bounded repeats, with max, until MaxProgram stops it.
        for (int i = 0; i < node.min; ++i) {
            if (!compile(child, groups))
                return false;
        }
        if (node.max < 0) {
            // Unbounded tail as Split→after, child, Jump→Split: "a{1,}" gives 0 'a', 1 Split→4, 2
            // 'a', 3 Jump→1.
            const int loop = int(m_program.size());
            if (!append(Step::Split) || !compile(child, groups) || !append(Step::Jump, loop))
                return false;
            m_program[size_t(loop)].index = int(m_program.size());
            return true;
        }
        // Each further copy may be left out, and with it those after it.
        std::vector<int> splits;
        // "a{2,4}" gives 0 'a', 1 'a', 2 Split→6, 3 'a', 4 Split→6, 5 'a': taking a split's other
        // way skips every later copy.
        for (int i = node.min; i < node.max; ++i) {
            splits.push_back(int(m_program.size()));
            if (!append(Step::Split) || !compile(child, groups))
                return false;
        }
        for (const int split : splits)
            m_program[size_t(split)].index = int(m_program.size());
        return true;
    }
    }
    // Reached only by a node kind no case handles; the compile then fails.
    return false;
}

bool RegExpMatcher::compileAnyText()
{
    // ".*" as three steps: Split→past the loop, Any, Jump back to the Split.
    const int loop = int(m_program.size());
    if (!append(Step::Split) || !append(Step::Any) || !append(Step::Jump, loop))
        return false;
    m_program[size_t(loop)].index = int(m_program.size());
    return true;
}

bool RegExpMatcher::compileSet(const Node &node)
{
    SetTest set;
    // Each set's ranges go into the shared m_ranges, and the set keeps only its half-open span
    // [rangesBegin, rangesEnd) of them.
    set.rangesBegin = int(m_ranges.size());
    for (const SearchSyntax::SetItem &item : node.items) {
        if (item.isClass) {
            set.classes.push_back(item.letter);
            continue;
        }
        // It may run backwards; its ends are kept off the surrogates.
        char32_t low = qMin(item.first, item.last);
        char32_t high = qMax(item.first, item.last);
        // A range lying wholly within the surrogates ends with low above high and is dropped:
        // D800–DFFF becomes E000–D7FF. A backwards range such as z-a is kept as a-z.
        if (CodePoints::isSurrogate(low))
            low = 0xE000;
        if (CodePoints::isSurrogate(high))
            high = 0xD7FF;
        if (low <= high)
            m_ranges.push_back({low, high});
    }
    set.rangesEnd = int(m_ranges.size());
    // The ASCII bits come from setHolds and so include every case when folding. passes looks up a
    // folded code below 0x80 here and asks setHolds for the rest.
    for (char32_t c = 0; c < 0x80; ++c) {
        if (setHolds(set, c))
            set.ascii[c >> 6] |= quint64(1) << (c & 63);
    }
    m_sets.push_back(std::move(set));
    // Plain and negated sets share one test; passes inverts it for NegatedSet.
    if (!append(node.negated ? Step::NegatedSet : Step::Set, int(m_sets.size()) - 1))
        return false;
    return true;
}

bool RegExpMatcher::setHolds(const SetTest &set, char32_t code) const
{
    const auto holds = [&](char32_t c) {
        for (int r = set.rangesBegin; r < set.rangesEnd; ++r) {
            if (m_ranges[size_t(r)].low <= c && c <= m_ranges[size_t(r)].high)
                return true;
        }
        for (const char16_t letter : set.classes) {
            if (inClass(letter, c))
                return true;
        }
        return false;
    };
    // Without case, a set takes a character when it holds any of its cases,
    // as the former class paired them.
    return holds(code) || (m_fold && (CaseVariants::anyOther(code, holds) ||
                                      CaseVariants::anyFormerCase(code, holds)));
}

bool RegExpMatcher::passes(const Step &step, const Code &code) const
{
    switch (step.kind) {
    case Step::Character:
        // Character compares folded codes. Assertions, Match and Never fall to the default and
        // never take a character.
        return code.folded == step.code;
    case Step::Any:
        return true;
    case Step::Class:
        return inClass(step.letter, code.own);
    case Step::Set:
    case Step::NegatedSet: {
        const SetTest &set = m_sets[size_t(step.index)];
        const char32_t c = code.folded;
        // A folded code below 0x80 is read from the set's bitmap; 'a' (97) reads bit 33 of word 1.
        const bool in = c < 0x80 ? (set.ascii[c >> 6] >> (c & 63)) & 1 : setHolds(set, c);
        // Equal to the set's answer for Set, its inverse for NegatedSet.
        return in == (step.kind == Step::Set);
    }
    default:
        return false;
    }
}

void RegExpMatcher::nextGeneration() const
{
    // m_seen starts filled with 0, so generation 0 would mark every step as visited. On
    // wrap-around the stamps are cleared and counting restarts at 1, so no old stamp can equal the
    // new generation.
    if (++m_generation == 0) {
        std::fill(m_seen.begin(), m_seen.end(), 0);
        m_generation = 1;
    }
}

template <typename Visit>
bool RegExpMatcher::follow(Visit &&visit) const
{
    while (!m_pending.empty()) {
        const int p = m_pending.back();
        m_pending.pop_back();
        if (m_seen[size_t(p)] == m_generation)
            continue;
        m_seen[size_t(p)] = m_generation;
        const Step &step = m_program[size_t(p)];
        if (step.kind == Step::Split || step.kind == Step::Jump) {
            m_pending.push_back(step.index);
            if (step.kind == Step::Split)
                m_pending.push_back(p + 1);
            continue;
        }
        switch (visit(p, step)) {
        case Walk::Stop:
            return true;
        case Walk::On:
            m_pending.push_back(p + 1);
            break;
        case Walk::Here:
            break;
        }
    }
    return false;
}

bool RegExpMatcher::add(std::vector<int> &list, int pc, qsizetype at, const Code *codes,
                        qsizetype size) const
{
    // A boundary lies where exactly one side holds a word character, and the name's ends count as
    // non-word: in "ab" there is a boundary at 0 and at 2, but not at 1.
    const auto boundary = [&] {
        const bool before = at > 0 && isWord(codes[at - 1].own);
        const bool after = at < size && isWord(codes[at].own);
        return before != after;
    };
    m_pending.clear();
    m_pending.push_back(pc);
    // Consuming steps reached from pc at position at are added to list. Reaching Match stops the
    // walk, which is a match at this position. Steps already stamped this generation are not added
    // twice.
    return follow([&](int p, const Step &step) {
        switch (step.kind) {
        case Step::Start:
            return at == 0 ? Walk::On : Walk::Here;
        case Step::End:
            return at == size ? Walk::On : Walk::Here;
        case Step::Boundary:
            return boundary() ? Walk::On : Walk::Here;
        case Step::NoBoundary:
            return boundary() ? Walk::Here : Walk::On;
        case Step::Match:
            return Walk::Stop;
        case Step::Never:
            return Walk::Here;
        default:
            list.push_back(p);
            return Walk::Here;
        }
    });
}

bool RegExpMatcher::matchesPart(QStringView name) const
{
    if (m_program.empty())
        return false;
    // The name is decoded once into pairs of folded and own code points.
    QVarLengthArray<Code, 256> codes;
    for (qsizetype i = 0; i < name.size();) {
        const char32_t c = CodePoints::take(name, i);
        codes.append({m_fold ? CaseVariants::folded(c) : c, c});
    }
    // Empty names never reach the automaton, whose end check makes every "^" fail.
    if (m_byStates && !m_statesFull && !codes.isEmpty()) {
        bool full = false;
        const bool found = byStates(codes.constData(), codes.size(), full);
        // Once full, the automaton stays off for the life of the matcher; this name and every
        // later one go to stepByStep.
        if (!full)
            return found;
        // Too many sets met: the kept ones go, and so does the automaton.
        m_statesFull = true;
        m_states = std::vector<State>();
        m_stateIndex.clear();
    }
    return stepByStep(codes.constData(), codes.size());
}

int RegExpMatcher::close(const std::vector<int> &pcs, int offset, bool first) const
{
    // step passes offset 1, so each passed step continues at the step after it; the start state
    // passes no steps and offset 0.
    nextGeneration();
    State state;
    m_pending.clear();
    for (auto pc = pcs.rbegin(); pc != pcs.rend(); ++pc)
        m_pending.push_back(*pc + offset);
    // Unanchored: a way starts at every place.
    m_pending.insert(m_pending.begin(), 0);
    // Start holds only in the start state, at position 0. End steps are kept in ends instead of
    // being followed, and matchesAtEnd takes them up once the name is done.
    follow([&](int p, const Step &step) {
        switch (step.kind) {
        case Step::Start:
            return first ? Walk::On : Walk::Here;
        case Step::End:
            // Known to hold only once the name has ended.
            state.ends.push_back(p);
            return Walk::Here;
        case Step::Match:
            state.match = true;
            return Walk::Here;
        case Step::Never:
            return Walk::Here;
        default:
            state.steps.push_back(p);
            return Walk::Here;
        }
    });
    // Sorted step lists make equal sets give equal keys, so a set met again reuses its state: the
    // keys are the raw step ints, then '|', the ends, and 'm' when Match was reached.
    std::sort(state.steps.begin(), state.steps.end());
    std::sort(state.ends.begin(), state.ends.end());
    QByteArray key(reinterpret_cast<const char *>(state.steps.data()),
                   qsizetype(state.steps.size() * sizeof(int)));
    key += '|';
    key.append(reinterpret_cast<const char *>(state.ends.data()),
               qsizetype(state.ends.size() * sizeof(int)));
    if (state.match)
        key += 'm';
    const auto known = m_stateIndex.constFind(key);
    if (known != m_stateIndex.constEnd())
        return *known;
    const int size = int(state.steps.size() + state.ends.size());
    // This is m_keptSteps + size > MaxStateSteps, written without the sum. Full tells byStates to
    // give up on the automaton.
    if (int(m_states.size()) >= MaxStates || m_keptSteps > MaxStateSteps - size)
        return Full;
    m_keptSteps += size;
    // The transition of each ASCII code is filled in on first use.
    std::fill(std::begin(state.next), std::end(state.next), Unknown);
    m_states.push_back(std::move(state));
    m_stateIndex.insert(key, int(m_states.size()) - 1);
    return int(m_states.size()) - 1;
}

int RegExpMatcher::step(int from, const Code &code) const
{
    std::vector<int> passed;
    // Only consuming steps sit in a state, so those that take the character are kept and the walk
    // continues past them.
    for (const int pc : m_states[size_t(from)].steps) {
        if (passes(m_program[size_t(pc)], code))
            passed.push_back(pc);
    }
    return close(passed, 1, false);
}

bool RegExpMatcher::matchesAtEnd(int state) const
{
    State &s = m_states[size_t(state)];
    // A non-negative value is the cached answer for this state.
    if (s.matchAtEnd >= 0)
        return s.matchAtEnd == 1;
    // Past each "$" with the name ended; no "^" holds after a character.
    nextGeneration();
    m_pending.assign(s.ends.begin(), s.ends.end());
    // With no character left, only further End steps pass; Match means a match, and every other
    // step fails.
    const bool match = follow([](int, const Step &step) {
        return step.kind == Step::Match ? Walk::Stop
               : step.kind == Step::End ? Walk::On
                                        : Walk::Here;
    });
    s.matchAtEnd = match ? 1 : 0;
    return match;
}

bool RegExpMatcher::byStates(const Code *codes, qsizetype size, bool &full) const
{
    // Built on first use and kept until the automaton is dropped as full.
    if (m_startState == Unknown)
        m_startState = close({}, 0, true);
    int state = m_startState;
    for (qsizetype at = 0; state != Full; ++at) {
        // The search is unanchored, so a state that reached Match answers true before the rest of
        // the name is read.
        if (m_states[size_t(state)].match)
            return true;
        if (at == size)
            return matchesAtEnd(state);
        const Code &code = codes[at];
        // Transitions for non-ASCII characters are not cached and are worked out again each time.
        if (code.own >= 0x80) {
            state = step(state, code);
            continue;
        }
        int next = m_states[size_t(state)].next[code.own];
        if (next == Unknown) {
            next = step(state, code);
            // The result is cached even when it is Full, though the states are then dropped by
            // matchesPart.
            m_states[size_t(state)].next[code.own] = next;
        }
        state = next;
    }
    full = true;
    return false;
}

bool RegExpMatcher::stepByStep(const Code *codes, qsizetype size) const
{
    const auto startsHere = [&](qsizetype at) {
        const Code &code = codes[at];
        return code.own < 0x80 ? (m_firstAscii[code.own >> 6] >> (code.own & 63)) & 1
                               : canStart(code);
    };
    m_current.clear();
    nextGeneration();
    for (qsizetype at = 0;; ++at) {
        // With no live step and no empty match, positions are skipped until a first step can take
        // the character; at the end of the name no match can start.
        if (m_current.empty() && !m_matchesEmpty) {
            // No way is under way: none can start where no first step
            // takes the character.
            const qsizetype from = at;
            while (at < size && !startsHere(at))
                ++at;
            if (at == size)
                return false;
            // Stamps from the position before the skip would hide steps that must be walked again
            // here.
            if (at != from)
                nextGeneration();
        }
        // Unanchored: a way through the program starts at every place.
        if (add(m_current, 0, at, codes, size))
            return true;
        // At the end no step can take a character, and any Match reachable here was already found
        // by add.
        if (at == size)
            return false;
        nextGeneration();
        m_next.clear();
        // Each live step that takes the character moves on to the next step at the next position,
        // in a new generation.
        for (const int pc : m_current) {
            if (passes(m_program[size_t(pc)], codes[at]) &&
                add(m_next, pc + 1, at + 1, codes, size))
                return true;
        }
        std::swap(m_current, m_next);
    }
}
