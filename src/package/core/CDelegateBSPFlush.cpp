// Writing a map back: the rewrite into a temporary file, the swap that puts
// it in the map's place, and taking over the new file's records.
#include "CBspRewrite.h"
#include "CDelegateBSP.h"
#include "CPackageHierarchyNode.h"
#include "DurableFile.h"
#include "FlushSyncronizer.h"
#include "LinkRule.h"
#include "PackageErrors.h"
#include "SaveLock.h"
#include "SiblingName.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <functional>

namespace E = PackageErrors;
namespace F = BspFormat;

namespace {

// Tries at keeping the old map where another user keeps taking it away.
constexpr int OldMapTries = 4;

} // namespace

bool CDelegateBSP::flushFault(FlushStep, int) const
{
    return false;
}

QString CDelegateBSP::saveRefusal(const SaveLock &lock) const
{
    const DurableFile::FileState opened = DurableFile::stateOf(m_file.handle());
    if (!opened.id.isValid())
        return QString();
    if (!m_refusedLink.isEmpty())
        return LinkRule::notFollowed(m_refusedLink);
    if (!m_folder.isOpen())
        return E::withReason(QString::fromLatin1(E::FileOpen), m_folder.openError());
    if (lock.state() == SaveLock::Busy)
        return QString::fromLatin1(E::Bsp::SaveInProgress);
    // The map is saved in the folder it was opened from or not at all: where
    // that folder went, or whose folder has its path now, is not for the
    // save to guess.
    QString reason;
    if (!m_folder.atItsPath(&reason))
        return reason.isEmpty() ? E::Bsp::otherFolder(QDir::toNativeSeparators(m_folder.path()))
                                : E::withReason(QString::fromLatin1(E::FileOpen), reason);
    // A map another save replaced since this one read it would lose that
    // save's edits if written from what was read; a link or any other file
    // put at its name is not the map either. A map deleted while open is
    // saved anew where it was: its open file holds all there is of it.
    const DurableFile::FileId present = m_folder.stateAt(m_savedName).id;
    if (present.isValid() && present != opened.id)
        return QString::fromLatin1(E::Bsp::MapReplaced);
    // Nothing is written where the new map could not take the name at the end.
    if (present.isValid() && !m_folder.mayReplace(opened))
        return E::Bsp::notReplaceable(QDir::toNativeSeparators(m_folder.filePath(m_savedName)),
                                      QString::fromLocal8Bit(std::strerror(EPERM)));
    return QString();
}

bool CDelegateBSP::flush(FlushSyncronizer *syncronizer)
{
    // Held until the delegate has taken the new map: a second save of the
    // map meanwhile, by this program or another, is refused.
    SaveLock lock(m_file, &m_folder, m_savedName);
    CBspRewrite rewrite(*this, syncronizer, lock);
    QString message = saveRefusal(lock);
    QString notice;
    bool done = false;
    if (message.isEmpty()) {
        if (!(done = rewrite.run()))
            message = rewrite.message();
        else
            done = swapFlushedFile(rewrite, message, notice);
    }
    if (!done) {
        m_lastError = message;
        if (syncronizer)
            syncronizer->addMessage(message, true);
        rewrite.discard();
        if (syncronizer)
            syncronizer->fail();
        return false;
    }
    adoptRewrite(rewrite, syncronizer);
    for (const QString &warning :
         {notice, isReadOnly() ? QString::fromLatin1(E::Bsp::ReopenedReadOnly) : QString()}) {
        if (warning.isEmpty())
            continue;
        addWarning(warning);
        if (syncronizer)
            syncronizer->addMessage(warning, false);
    }
    if (syncronizer)
        syncronizer->finish();
    return true;
}

CDelegateBSP::OldMap CDelegateBSP::secondName(QString &reason) const
{
    OldMap second;
    second.name = m_folder.linkOrCopyBeside(m_file.handle(), m_savedName, &reason, &second.id);
    return second;
}

FolderHandle::Swap CDelegateBSP::withOldMap(OldMap &old, QString &reason,
                                            const std::function<FolderHandle::Swap()> &step) const
{
    // Whoever may move names in the folder may take the old map away from
    // any name it is given: each try starts from a new second name of the
    // map opened, which is still open here.
    FolderHandle::Swap swap = FolderHandle::Swap::SourceReplaced;
    for (int i = 0; i < OldMapTries && swap == FolderHandle::Swap::SourceReplaced; ++i) {
        if (m_folder.stateAt(old.name).id != old.id)
            old = secondName(reason);
        if (old.name.isEmpty())
            return FolderHandle::Swap::Failed;
        swap = step();
    }
    if (swap == FolderHandle::Swap::SourceReplaced)
        reason = QString::fromLatin1(E::Bsp::TemporaryReplaced);
    return swap;
}

FolderHandle::Swap CDelegateBSP::nameBackup(const OldMap &old, QString &notice,
                                            QString &reason) const
{
    // An earlier backup is replaced rather than in the way; another user's
    // in a shared folder is that user's alone to replace, and this user's
    // own stands beside it.
    const QString map = m_folder.filePath(m_savedName);
    const QString ownEnd = QLatin1Char('.') + DurableFile::userTag() + QStringLiteral(".backup");
    for (const QString &path : {SiblingName::backup(map), SiblingName::of(map, ownEnd)}) {
        const QString name = QFileInfo(path).fileName();
        const DurableFile::FileState earlier = m_folder.stateAt(name);
        FolderHandle::Swap swap = FolderHandle::Swap::Failed;
        if (earlier.isFolder())
            reason = QString::fromLocal8Bit(std::strerror(EISDIR));
        else
            swap = m_folder.replaceExactly(old.name, old.id, name, earlier.id, &reason);
        // What is this user's own in the way stays there, and so does the map.
        if (swap != FolderHandle::Swap::Failed || !m_folder.isOthersFile(name))
            return swap;
    }
    // Others took both names: a backup of this user's own, under a new name.
    QString placed;
    const FolderHandle::Swap swap =
        m_folder.placeBeside(old.name, old.id, m_savedName, ownEnd, &placed, &reason);
    if (swap == FolderHandle::Swap::Done)
        notice = E::Bsp::backupElsewhere(m_folder.filePath(placed));
    return swap;
}

bool CDelegateBSP::keepBackup(OldMap old, const DurableFile::FileId &newMap, QString &message,
                              QString &notice) const
{
    // The backup takes its name only now that the new map has the map's
    // name: a save refused before leaves an earlier backup as it was.
    QString reason = QStringLiteral("Unknown error");
    bool moved = false;
    if (!flushFault(FlushStep::Backup, 0) && !flushFault(FlushStep::Backup, 1)) {
        moved = !m_folder.atItsPath();
        const auto backup = [&] { return nameBackup(old, notice, reason); };
        if (!moved && withOldMap(old, reason, backup) == FolderHandle::Swap::Done)
            return true;
    }
    const QString failed =
        moved ? m_folder.movedMessage()
              : E::Bsp::backupFailed(SiblingName::backup(m_folder.filePath(m_savedName)), reason);
    // A save that keeps no backup is undone: the old map goes back under
    // its name and the new one comes out, to be removed with the rewrite.
    const auto undo = [&] {
        return m_folder.replaceExactly(old.name, old.id, m_savedName, newMap, &reason);
    };
    if (withOldMap(old, reason, undo) == FolderHandle::Swap::Done) {
        message = failed;
        return false;
    }
    // The new map keeps its name; there is no backup, and the output says so.
    notice = failed;
    return true;
}

bool CDelegateBSP::swapFlushedFile(CBspRewrite &rewrite, QString &message, QString &notice)
{
    // The map's name holds a whole map at every moment: the new file is on
    // the disk already (the rewrite synced it), and it takes the name in one
    // step, only from the map this delegate opened (or, for a map deleted
    // while open, only while nothing has the name), exchanged with it where
    // the file system can. The old map, moved out by the exchange (or a
    // second name of it made before, where names cannot be exchanged), then
    // becomes the backup. A map opened through a link is saved where the link
    // points, and the link stays. All of it in the folder the map was opened
    // from, while that folder is where it was.
    const QString &mapName = m_savedName;
    const DurableFile::FileId opened = DurableFile::idOf(m_file);
    const DurableFile::FileId present = m_folder.stateAt(mapName).id;
    const bool anew = !present.isValid();
    if (!anew && present != opened) {
        message = QString::fromLatin1(E::Bsp::MapReplaced);
        return false;
    }
    const bool faulted = flushFault(FlushStep::Replace, 0);
    if (!m_folder.atItsPath()) {
        message = m_folder.movedMessage();
        return false;
    }
    QString reason = QStringLiteral("Unknown error");
    const QString &temporary = rewrite.temporaryName();
    const DurableFile::FileId made = rewrite.temporaryId();
    // Where the exchange leaves it.
    OldMap old{temporary, opened};
    FolderHandle::Swap swap = FolderHandle::Swap::Failed;
    if (!faulted && anew)
        swap = m_folder.replaceExactly(temporary, made, mapName, DurableFile::FileId(), &reason);
    else if (!faulted)
        swap = m_folder.exchange(temporary, made, mapName, opened, &reason);
    if (swap == FolderHandle::Swap::Unsupported) {
        old = flushFault(FlushStep::Backup, 0) ? OldMap() : secondName(reason);
        if (old.name.isEmpty()) {
            message = E::Bsp::backupFailed(SiblingName::backup(m_folder.filePath(mapName)), reason);
            return false;
        }
        swap = m_folder.replaceExactly(temporary, made, mapName, opened, &reason);
        if (swap != FolderHandle::Swap::Done)
            m_folder.remove(old.name, old.id);
    }
    if (swap != FolderHandle::Swap::Done) {
        // Nothing has moved, and the old map is still open.
        message = swap == FolderHandle::Swap::SourceReplaced
                      ? QString::fromLatin1(E::Bsp::TemporaryReplaced)
                  : swap == FolderHandle::Swap::TargetReplaced
                      ? QString::fromLatin1(E::Bsp::MapReplaced)
                      : E::Bsp::swapFailed(reason, true);
        return false;
    }
    if (!anew && !keepBackup(old, made, message, notice))
        return false;
    rewrite.keepTemporary();
    m_folder.sync();
    // The new map is the file the save wrote, held as it was made: its name
    // is not looked up again.
    m_file.close();
    if (!flushFault(FlushStep::Reopen, 0) &&
        DurableFile::openDuplicate(m_file, rewrite.temporaryFile(), QIODevice::ReadWrite))
        return true;
    // The map is written; a delegate that can still read it beats one that
    // is closed.
    const bool tried = !flushFault(FlushStep::Reopen, 1);
    if (tried && DurableFile::openDuplicate(m_file, rewrite.temporaryFile(), QIODevice::ReadOnly))
        return true;
    message = E::Bsp::swapFailed(tried ? m_file.errorString() : QString(), false);
    return false;
}

void CDelegateBSP::adoptRewrite(const CBspRewrite &rewrite, FlushSyncronizer *syncronizer)
{
    for (int i = 0; i < F::LumpCount; ++i) {
        m_lumps[i].offset = rewrite.lump(i).offset;
        m_lumps[i].length = rewrite.lump(i).length;
    }
    // Its outcome does not change the flush's: the map is written.
    readGameLumps();
    if (rewrite.pakfileWrittenWhole()) {
        // The new archive is the stored pakfile now; staged again, it would
        // overwrite every later edit of its files.
        m_nodes[F::PakfileLump]->revert();
        reloadPakfile(syncronizer);
        return;
    }

    const QVector<CBspRewriteEntry> &written = rewrite.entries();
    while (m_pakfileEntries.size() > written.size())
        delete m_pakfileEntries.takeLast();
    for (int m = 0; m < written.size(); ++m) {
        if (m == m_pakfileEntries.size())
            m_pakfileEntries.append(new CPakfileEntry());
        CPakfileEntry *e = m_pakfileEntries[m];
        e->central = written[m].record;
        e->local = written[m].local();
        e->dataOffset = written[m].dataOffset;
        e->setAside = !written[m].node;
        e->headersDisagree = written[m].keepLocal();
        e->treePath = written[m].treePath;
    }

    // Pakfile nodes are renumbered in archive order; what was not written
    // (deleted files) leaves the tree. Set-aside records keep their empty
    // slots. Lump nodes keep their pending data.
    QSet<CPackageHierarchyNode *> kept;
    for (const CBspRewriteEntry &e : written)
        kept.insert(e.node);
    QSet<CPackageHierarchyNode *> doomed;
    for (int i = F::LumpCount; i < m_nodes.size(); ++i) {
        if (m_nodes[i] && !kept.contains(m_nodes[i]))
            doomed.insert(m_nodes[i]);
    }
    m_nodes.resize(F::LumpCount);
    for (const CBspRewriteEntry &e : written) {
        m_nodes.append(e.node);
        if (!e.node)
            continue;
        e.node->entryIndex = m_nodes.size() - 1;
        // The entry's stored data now is what was pending.
        e.node->revert();
    }
    qDeleteAll(doomed);

    const quint16 count = quint16(written.size());
    m_zipEntriesOnDisk = count;
    m_zipTotalEntries = count;
    m_zipDirectorySize = rewrite.directorySize();
    m_zipDirectoryOffset = rewrite.directoryOffset();
    m_zipCommentLength = quint16(m_zipComment.size());
}

void CDelegateBSP::reloadPakfile(FlushSyncronizer *syncronizer)
{
    QSet<CPackageHierarchyNode *> old;
    for (int i = F::LumpCount; i < m_nodes.size(); ++i) {
        if (m_nodes[i])
            old.insert(m_nodes[i]);
    }
    m_nodes.resize(F::LumpCount);
    qDeleteAll(old);
    // Folders the old files leave empty go too: the tree shows the new
    // archive as a fresh open would.
    CPackageHierarchyNode *lumps = m_rootNode->first();
    for (int i = m_rootNode->childCount() - 1; i >= 0; --i) {
        CPackageHierarchyNode *top = m_rootNode->child(unsigned(i));
        if (top != lumps && top->isFolder() && top->fileCount() == 0)
            delete top;
    }
    clearPakfileRecords();
    clearWarnings();
    if (m_lumps[F::PakfileLump].length != 0 && !readPakfile()) {
        // The map is written; only its new pakfile cannot be listed.
        clearPakfileRecords();
        addWarning(m_lastError);
    }
    addPakfileNodes();
    // What an open of the new map would warn about, said once, by the flush.
    if (syncronizer) {
        for (const QString &warning : std::as_const(m_warnings))
            syncronizer->addMessage(warning, false);
    }
}
