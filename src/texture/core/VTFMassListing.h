#pragma once

#include "FolderHandle.h"

#include <QString>
#include <QVector>

#include <utility>
#include <vector>

// The entries below a bulk conversion's source folder, listed before anything
// is written, and the folders that hold them, entered again in the order the
// walk meets them. Every folder is reached from the one that listed it by its
// handle, never by a path, and only while it is the very folder listed: a
// teammate who may write the source folder cannot turn a listed folder into
// a link to somewhere else, nor a listed file into what a link names.
//
// Entries are what the toolkit's listing without links and hidden names
// gave (regular files and folders) and the special files it left out (pipes,
// devices, sockets), which the converter names rather than passes over
// without a word; in the order the system gives them, each folder's entries
// right after it.
class VTFMassListing
{
public:
    struct Item
    {
        // The source folder's path, then the entry's path below it.
        QString path;
        FolderHandle::Entry entry;
        // The folder item that holds it; -1 for the source folder.
        int parent = -1;
        // A folder: its entries follow it (listed), it could not be read, or
        // why it was not entered while listing.
        bool listed = false;
        bool unreadable = false;
        QString reason;
        bool isFolder() const { return entry.state.isFolder(); }
        // False for a folder and for a special file.
        bool isRegular() const { return entry.state.isRegular(); }
    };

    // How the walk fares at a folder item.
    enum class Visit
    {
        Entered,
        // Inside a folder that was not entered: nothing to say again.
        Unreached,
        Unreadable,
        // No longer the folder listed; the reason says what happened.
        NotListed,
    };

    // Lists the folder `source` (at `path`), into its subfolders where
    // `recursive`, each only once (a bind mount may show one again); the
    // folder `skipped` (a target inside the source) is no entry.
    VTFMassListing(const FolderHandle &source, const QString &path, bool recursive,
                   const DurableFile::FileId &skipped);

    const QVector<Item> &items() const { return m_items; }

    // Moves the walk to the folder that holds item `index`, leaving the
    // folders entered since, and returns it; null where it was not entered.
    // Items are asked for in their order: a folder left is not entered again.
    const FolderHandle *enterFolderOf(int index);
    // Enters the folder item `index` for the items that follow it. Not
    // Entered where its folder is no longer the one listed (`reason` set),
    // was not readable, or lies in a folder not entered.
    Visit enter(int index, QString *reason);

private:
    void list(const QString &path, bool recursive, const DurableFile::FileId &skipped);

    QVector<Item> m_items;
    // The folders the walk is in, outermost first: the item that names
    // each (-1 for the source folder) and its handle, not open where the
    // folder was not entered.
    std::vector<std::pair<int, FolderHandle>> m_open;
};
