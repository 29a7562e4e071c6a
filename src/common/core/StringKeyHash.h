#pragma once

#include <QString>

#include <cstddef>

// A quick hash of a string's UTF-16 units, for std::unordered_map tables of
// names that the program builds from its own data (templates, never a file)
// and then looks up for every item of a file. QHash's seeded string hash and
// its probing cost several times such a lookup; std::unordered_map keeps
// each key's hash, so strings are compared only when hashes agree. (Not
// noexcept, so that the standard library keeps the hashes.)
struct StringKeyHash
{
    std::size_t operator()(const QString &text) const
    {
        std::size_t h = 0;
        for (const QChar c : text)
            h = h * 31 + c.unicode();
        return h;
    }
};
