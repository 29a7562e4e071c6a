/*
 * Lists every visible, non-link entry below a source folder as one flat, depth-first vector, each
 * item pointing to the index of its parent folder item, before anything is converted. list() walks
 * with an explicit stack of levels and keeps a set of device and inode pairs, so a folder met a
 * second time is listed as an item but not descended into again. During the walk, enter() and
 * enterFolderOf() keep m_open, a stack of open folder handles keyed by item index. The caller must
 * visit the items in index order and enter each folder item before the files after it, since a
 * file is opened only through its parent's handle on that stack.
 */
#include "VTFMassListing.h"

#include "VTFErrors.h"

#include <QPair>
#include <QSet>

namespace {
using Identity = QPair<quint64, quint64>;

Identity identity(const DurableFile::FileId &id)
{
    // Two paths to one folder give one identity, which the visited set relies on.
    return {id.device, id.inode};
}

// What the toolkit's listing without links and hidden names gave, so that a
// run converts what it always did, and the special files it left out, so
// that a pipe or a device among the sources is named.
bool isEntry(const FolderHandle::Entry &entry)
{
    return !entry.name.startsWith(QLatin1Char('.')) && entry.state.id.isValid() &&
           !entry.state.isLink();
}

// Why `folder`, opened as the entry `entry` of `parent`, is not open.
QString notOpenReason(const FolderHandle &parent, const FolderHandle::Entry &entry,
                      const FolderHandle &folder)
{
    const DurableFile::FileId now = parent.stateAt(entry.name).id;
    // If the name now leads to a file other than the one listed, the folder was replaced after the
    // listing, and that is the reason given. Otherwise the open error is.
    return now.isValid() && now != entry.state.id
               ? QString::fromLatin1(VTFMassText::NotListedFolder)
               : folder.openError();
}
} // namespace

VTFMassListing::VTFMassListing(const FolderHandle &source, const QString &path, bool recursive,
                               const DurableFile::FileId &skipped)
{
    // The source folder sits at the bottom under the key -1, the parent index of every top-level
    // item.
    m_open.emplace_back(-1, source.folderAt(QByteArrayLiteral("."), false));
    list(path, recursive, skipped);
}

void VTFMassListing::list(const QString &path, bool recursive, const DurableFile::FileId &skipped)
{
    struct Level
    {
        FolderHandle folder;
        QVector<FolderHandle::Entry> entries;
        // The folder item listed, and its path.
        int item = -1;
        QString path;
        int next = 0;
    };
    std::vector<Level> stack(1);
    stack.back().folder = m_open.front().second.folderAt(QByteArrayLiteral("."), false);
    stack.back().path = path;
    // A source folder that cannot be listed leaves the listing empty.
    if (!stack.back().folder.list(stack.back().entries))
        return;
    QSet<Identity> visited{identity(stack.back().folder.id())};
    while (!stack.empty()) {
        Level &level = stack.back();
        // A finished level is popped and its parent goes on with its next entry, so a folder's
        // contents follow its own item directly.
        if (level.next >= level.entries.size()) {
            stack.pop_back();
            continue;
        }
        const FolderHandle::Entry &entry = level.entries.at(level.next++);
        // The skipped folder, the target inside the source, is left out together with everything
        // below it.
        if (!isEntry(entry) || (entry.state.isFolder() && entry.state.id == skipped))
            continue;
        Item item;
        item.path = level.path + QLatin1Char('/') + entry.name;
        item.entry = entry;
        item.parent = level.item;
        m_items.append(item);
        if (!item.isFolder() || !recursive || visited.contains(identity(entry.state.id)))
            continue;
        // The reference stays valid because nothing more is appended before this iteration ends.
        Item &listed = m_items.last();
        Level below;
        below.folder = level.folder.listedFolder(entry);
        below.item = int(m_items.size()) - 1;
        below.path = item.path;
        if (!below.folder.isOpen()) {
            listed.reason = notOpenReason(level.folder, entry, below.folder);
            continue;
        }
        if (!below.folder.list(below.entries)) {
            listed.unreadable = true;
            continue;
        }
        // Only once it was read: a folder that was not is said to be each time.
        visited.insert(identity(entry.state.id));
        listed.listed = true;
        stack.push_back(std::move(below));
    }
}

const FolderHandle *VTFMassListing::enterFolderOf(int index)
{
    const int parent = m_items.at(index).parent;
    // The search goes from the top down for the item's parent. Deeper handles belong to folders
    // the walk has left and are dropped. For example, with keys [-1, 3, 7], an item whose parent
    // is 3 drops 7 and gets folder 3. A parent that is not on the stack gives null.
    for (size_t depth = m_open.size(); depth-- > 0;) {
        if (m_open[depth].first != parent)
            continue;
        m_open.erase(m_open.begin() + std::ptrdiff_t(depth) + 1, m_open.end());
        return m_open[depth].second.isOpen() ? &m_open[depth].second : nullptr;
    }
    return nullptr;
}

VTFMassListing::Visit VTFMassListing::enter(int index, QString *reason)
{
    const FolderHandle *parent = enterFolderOf(index);
    if (!parent)
        return Visit::Unreached;
    const Item &item = m_items.at(index);
    if (item.unreadable)
        return Visit::Unreadable;
    if (!item.reason.isEmpty()) {
        *reason = item.reason;
        return Visit::NotListed;
    }
    // A folder item that was not listed has no items below it, so nothing is pushed for it.
    if (!item.listed)
        return Visit::Entered;
    FolderHandle folder = parent->listedFolder(item.entry);
    const bool open = folder.isOpen();
    if (!open)
        *reason = notOpenReason(*parent, item.entry, folder);
    // The handle is pushed even when it failed to open. The files below that folder then get null
    // from enterFolderOf and are skipped without a message of their own.
    m_open.emplace_back(index, std::move(folder));
    return open ? Visit::Entered : Visit::NotListed;
}
