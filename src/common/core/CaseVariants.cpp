#include "CaseVariants.h"

#include <QChar>

#include <algorithm>
#include <vector>

namespace CaseVariants {

namespace {

// Every character whose folding is another, by what it folds to: some
// fourteen hundred, read once from the toolkit's tables.
const std::vector<Fold> &table()
{
    static const std::vector<Fold> folds = [] {
        std::vector<Fold> list;
        for (char32_t c = 0; c <= QChar::LastValidCodePoint; ++c) {
            const char32_t to = QChar::toCaseFolded(c);
            if (to != c)
                list.push_back({to, c});
        }
        std::sort(list.begin(), list.end(), [](const Fold &a, const Fold &b) {
            return a.to < b.to || (a.to == b.to && a.from < b.from);
        });
        return list;
    }();
    return folds;
}

} // namespace

char32_t folded(char32_t c)
{
    return QChar::toCaseFolded(c);
}

void others(char32_t folded, const Fold *&begin, const Fold *&end)
{
    const std::vector<Fold> &folds = table();
    const auto range = std::equal_range(folds.begin(), folds.end(), Fold{folded, 0},
                                        [](const Fold &a, const Fold &b) { return a.to < b.to; });
    begin = folds.data() + (range.first - folds.begin());
    end = folds.data() + (range.second - folds.begin());
}

} // namespace CaseVariants
