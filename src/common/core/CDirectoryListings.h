#pragma once

#include "StringKeyHash.h"

#include <QString>
#include <QVector>

#include <unordered_map>
#include <vector>

// Folder listings kept for a batch of CPath::resolve calls (one content scan):
// each folder is read from the disk once, and every later look-up of a name in
// it is a hash look-up. A batch keeps its own object; files that appear or
// vanish while it runs may go unnoticed, so an object is never kept beyond
// the batch that made it.
class CDirectoryListings
{
public:
    // An entry that CPath::resolve may take for a level: no symbolic link, a
    // regular file or a folder.
    struct Entry
    {
        QString name;
        bool isDir = false;
        // Asked of the disk on the first look-up that matches the entry: 1
        // readable, 0 not, -1 not asked yet.
        qint8 readable = -1;
    };

    // The entries of `folder` (an absolute path) whose names equal `name`
    // without regard to case, in no particular order, readability known. The
    // folder is listed on the first look-up; one that cannot be listed has no
    // entries.
    QVector<Entry> matches(const QString &folder, const QString &name);

    // The folder `find(base)` gives for a resolve's base, asked once a batch:
    // a scan resolves thousands of paths from one base.
    template <typename Find>
    const QString &start(const QString &base, Find find)
    {
        const auto it = m_starts.find(base);
        return it != m_starts.end() ? it->second : m_starts.emplace(base, find(base)).first->second;
    }

    // name.toCaseFolded(), several times quicker for plain ASCII, the usual
    // spelling of game files.
    static QString folded(const QString &name);

    // How many folders were read from the disk so far.
    int listingCount() const { return int(m_listings.size()); }

private:
    // A folder's entries; those whose names fold alike are chained by index.
    struct Listing
    {
        struct Item
        {
            Entry entry;
            int next = -1;
        };
        std::vector<Item> items;
        std::unordered_map<QString, int, StringKeyHash> byFolded; // first item
        void add(const QString &name, bool isDir);
    };
    Listing &listing(const QString &folder);

    std::unordered_map<QString, Listing, StringKeyHash> m_listings;
    std::unordered_map<QString, QString, StringKeyHash> m_starts;
};
