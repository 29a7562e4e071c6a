#pragma once

#include <QtGlobal>

// Characters that match one another when case does not count, as the
// expression engine pairs them: those of one simple case folding ("k", "K"
// and the Kelvin sign; "s", "S" and the long s; the three sigmas).
namespace CaseVariants {

// The character `c` folds to (itself where it has no other case).
char32_t folded(char32_t c);

// One character whose folding is another.
struct Fold
{
    char32_t to;
    char32_t from;
};

// The characters other than `folded` that fold to it (at most a few), as a
// range of a table kept for the program's life.
void others(char32_t folded, const Fold *&begin, const Fold *&end);

// Whether `test` holds for one of those characters.
template <typename Test>
bool anyOther(char32_t folded, Test test)
{
    const Fold *begin = nullptr;
    const Fold *end = nullptr;
    others(folded, begin, end);
    for (const Fold *f = begin; f != end; ++f) {
        if (test(f->from))
            return true;
    }
    return false;
}

// The dotless i, whose uppercase is "I" but whose simple folding is itself.
constexpr char32_t DotlessI = 0x131;

// The former expression class took a character into a set, case not
// counting, where the set held its lowercase or its uppercase. Beyond the
// cases of one folding that pairs one character more below U+30000: the
// dotless i with "I". Whether `test` holds for such a further case of `c`.
template <typename Test>
bool anyFormerCase(char32_t c, Test test)
{
    return c == DotlessI && test(U'I');
}

} // namespace CaseVariants
