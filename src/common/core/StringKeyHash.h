#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

// A quick hash of a string's bytes, for std::unordered_map tables of names
// that are filled and looked up once per item of a file. The toolkit's own
// seeded string hash and its probing cost several times such a lookup, and
// std::unordered_map keeps each key's hash, so strings are compared only
// when hashes agree. The hash is seeded once per run from the system's
// random source, so that no file can be made to pile its names into one
// bucket. (Not noexcept, so that the standard library keeps the hashes.)
struct StringKeyHash
{
    std::size_t operator()(const QString &text) const
    {
        return bytes(text.constData(), std::size_t(text.size()) * sizeof(QChar));
    }
    std::size_t operator()(const QByteArray &text) const
    {
        return bytes(text.constData(), std::size_t(text.size()));
    }
    static std::size_t bytes(const void *data, std::size_t length);
};
