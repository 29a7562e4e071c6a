/*
 * Hashes raw bytes 16 at a time, each block folded into the running value with mix(), then folds
 * the zero-padded remainder and the running value once more; the start value is the per-run seed
 * mixed with the length.
 */
#include "StringKeyHash.h"

#include <QRandomGenerator>

#include <cstdint>
#include <cstring>

namespace {

__extension__ typedef unsigned __int128 Wide;

// Folds the 128-bit product of two words into one: every bit of either
// reaches every bit of the result.
inline std::uint64_t mix(std::uint64_t a, std::uint64_t b)
{
    const Wide product = Wide(a) * b;
    return std::uint64_t(product) ^ std::uint64_t(product >> 64);
}

constexpr std::uint64_t Odd1 = 0xa0761d6478bd642full;
constexpr std::uint64_t Odd2 = 0xe7037ed1a0b428dbull;

std::uint64_t runSeed()
{
    static const std::uint64_t seed = QRandomGenerator::system()->generate64();
    return seed;
}

} // namespace

std::size_t StringKeyHash::bytes(const void *data, std::size_t length)
{
    const auto *p = static_cast<const unsigned char *>(data);
    // The length enters at the start because the remainder is zero-padded: without it "a" and
    // "a\0" would give the same last block.
    std::uint64_t h = runSeed() ^ mix(length, Odd1);
    for (; length >= 16; p += 16, length -= 16) {
        std::uint64_t a, b;
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, 8);
        h = mix(a ^ h ^ Odd1, b ^ Odd2);
    }
    std::uint64_t a = 0, b = 0;
    if (length > 8) {
        std::memcpy(&a, p, 8);
        std::memcpy(&b, p + 8, length - 8);
    } else {
        std::memcpy(&a, p, length);
    }
    return std::size_t(mix(mix(a ^ h ^ Odd1, b ^ Odd2), h ^ Odd2));
}
