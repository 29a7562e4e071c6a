/*
 * Counts text pairs in an open-addressing table with linear probing over a power-of-two slot
 * array. Each slot packs the top 32 bits of a pair's hash with 1 + its position in m_items. add
 * grows the table before an insert could take more than half the slots. It probes from the hash's
 * low bits and compares the full texts only when the stored top halves match.
 */
#include "PCFLossCounts.h"

#include "StringKeyHash.h"

namespace {

quint64 hashOf(const QString &first, const QString &second)
{
    const StringKeyHash hash;
    // The second hash turned, so that swapping the texts changes the sum.
    const quint64 turned = quint64(hash(second));
    // Rotating left by one bit, then XOR: for ("a","b") and ("b","a") the unrotated parts differ,
    // so the two pairs rarely share a hash.
    return quint64(hash(first)) ^ (turned << 1 | turned >> 63);
}

quint64 slotValue(quint64 hash, int position)
{
    // Example: hash 0xAAAABBBB_CCCCDDDD at position 0 gives 0xAAAABBBB_00000001; the +1 keeps even
    // the first item's slot non-zero, since 0 marks an empty slot.
    return (hash & ~quint64(0xffffffffu)) | quint32(position + 1);
}

} // namespace

void PCFLossCounts::add(const QString &first, const QString &second)
{
    // The first call finds no slots and grows to 16; with 16 slots the ninth distinct pair grows
    // the table to 32 first, so at least half the slots stay empty.
    if ((m_items.size() + 1) * 2 > m_slots.size())
        grow();
    const quint64 hash = hashOf(first, second);
    const quint64 top = hash & ~quint64(0xffffffffu);
    const int mask = m_slots.size() - 1;
    quint64 *table = m_slots.data();
    // Probing always ends, because at least one empty slot exists.
    for (int at = int(hash) & mask;; at = (at + 1) & mask) {
        const quint64 slot = table[at];
        if (slot == 0) {
            table[at] = slotValue(hash, m_items.size());
            m_items.append({Key(first, second), 1});
            m_hashes.append(hash);
            return;
        }
        if ((slot & ~quint64(0xffffffffu)) == top) {
            Item &item = m_items[int(quint32(slot)) - 1];
            if (item.first.first == first && item.first.second == second) {
                ++item.second;
                return;
            }
        }
    }
}

int PCFLossCounts::total() const
{
    int sum = 0;
    for (const Item &item : m_items)
        sum += item.second;
    return sum;
}

void PCFLossCounts::grow()
{
    // fill both resizes and zeroes the table. Each item is placed again from its full hash in
    // m_hashes, since a slot keeps only the top half and the low bits choose the start. Item
    // positions do not change.
    m_slots.fill(0, qMax(16, m_slots.size() * 2));
    const int mask = m_slots.size() - 1;
    quint64 *table = m_slots.data();
    for (int i = 0; i < m_hashes.size(); ++i) {
        int at = int(m_hashes[i]) & mask;
        while (table[at] != 0)
            at = (at + 1) & mask;
        table[at] = slotValue(m_hashes[i], i);
    }
}
