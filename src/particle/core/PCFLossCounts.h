#pragma once

#include <QPair>
#include <QString>
#include <QVector>

#include <utility>

// Counts of text pairs (a list and a function name, an owner and a parameter
// name) for a conversion's losses. A conversion may drop hundreds of
// thousands of distinct names: the pairs sit in one list in the order first
// counted and are found again through a flat table of their hashes, so that
// counting a name costs about one table slot, not a chain of nodes spread
// over memory. The hash is seeded once a run (StringKeyHash): the names come
// from files.
class PCFLossCounts
{
public:
    using Key = QPair<QString, QString>;
    using Item = std::pair<Key, int>;

    // Counts the pair once more.
    void add(const QString &first, const QString &second);

    bool isEmpty() const { return m_items.isEmpty(); }
    // Distinct pairs.
    int size() const { return m_items.size(); }
    // Sum of the counts.
    int total() const;
    // Each pair with its count, in the order first counted.
    QVector<Item>::const_iterator begin() const { return m_items.cbegin(); }
    QVector<Item>::const_iterator end() const { return m_items.cend(); }

private:
    void grow();

    QVector<Item> m_items;
    // The full hash of each item, to place it again when the table grows.
    QVector<quint64> m_hashes;
    // Per slot: the top half of a hash over 1 + the item's position; 0 when
    // empty. At most half the slots are taken.
    QVector<quint64> m_slots;
};
