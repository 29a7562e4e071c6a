/*
 * Implements the shared part of every package delegate on top of the few pure virtuals that a
 * subclass supplies. The path, node and index overloads all funnel into the index forms (hasFile,
 * storedSize, sizeOnDisk, writeStored) or into the node forms, after findNode or findFile turns a
 * path into a node through splitPath. Pending data on a node takes precedence over stored bytes.
 * That data is either bytes held in memory or, as a reference, a local file that is read or
 * streamed on demand. Failures set m_lastError through fail(), and m_nodes maps entry indices to
 * nodes while keeping its size when subtrees are deleted.
 */
#include "IPackageDelegate.h"

#include "BoundedRead.h"
#include "CPackageHierarchyNode.h"
#include "CPath.h"
#include "FlushSyncronizer.h"
#include "PackageEntryName.h"
#include "PackageErrors.h"
#include "functions.h"

#include <QBuffer>

#include <limits>
#include <memory>

namespace E = PackageErrors;

namespace {
// The most a file added by reference may hold to be read into memory: what
// a map, the largest package that takes files so, can hold.
constexpr qint64 MaxReferenceBytes = 0x7FFFFFFF;
} // namespace

IPackageDelegate::IPackageDelegate(QObject *parent)
    : QObject(parent)
{
    // The stream reads the package file itself, as little-endian data with floats read as 32 bits.
    m_stream.setDevice(&m_file);
    m_stream.setByteOrder(QDataStream::LittleEndian);
    m_stream.setFloatingPointPrecision(QDataStream::SinglePrecision);
}

IPackageDelegate::~IPackageDelegate()
{
    // Deleting the root frees the whole tree; m_nodes owns nothing, so it is not walked.
    delete m_rootNode;
}

bool IPackageDelegate::fail(const QString &text) const
{
    // Returning false lets callers write return fail(...) or cond || fail(...) in one line.
    m_lastError = text;
    return false;
}

void IPackageDelegate::clearHierarchy()
{
    delete m_rootNode;
    m_rootNode = nullptr;
    // The table is emptied with the tree so that no slot points at a freed node.
    m_nodes.clear();
}

bool IPackageDelegate::checkNode(CPackageHierarchyNode *node)
{
    if (!node)
        return fail(E::NullNode);
    // A node from another delegate's tree would index into the wrong table.
    if (node->owner != this)
        return fail(E::NotOwner);
    return true;
}

void IPackageDelegate::dropFromTable(CPackageHierarchyNode *n)
{
    // Files and folders at every depth (-1) are gathered, plus n itself, before anything is
    // deleted.
    std::vector<CHierarchyNode *> doomed = n->files(-1);
    const std::vector<CHierarchyNode *> folders = n->folders(-1);
    doomed.insert(doomed.end(), folders.begin(), folders.end());
    doomed.push_back(n);
    for (CHierarchyNode *d : doomed) {
        const int index = static_cast<CPackageHierarchyNode *>(d)->entryIndex;
        // A slot is emptied only where it still holds this very node; an index of -1, or a slot
        // that now holds another node, is left alone.
        if (index >= 0 && index < m_nodes.size() && m_nodes[index] == d)
            m_nodes[index] = nullptr;
    }
}

bool IPackageDelegate::refuseFlush(FlushSyncronizer *syncronizer)
{
    // Sets the last error and marks the syncronizer failed, so both the caller and any watchers
    // see the refusal.
    fail(E::NoFlushLogic);
    if (syncronizer)
        syncronizer->fail();
    return false;
}

void IPackageDelegate::addWarning(const QString &text)
{
    // Past MaxWarnings only the count grows, which keeps memory bounded however many entries are
    // bad.
    if (m_warnings.size() < MaxWarnings)
        m_warnings.append(text);
    else
        ++m_unlistedWarnings;
}

void IPackageDelegate::clearWarnings()
{
    m_warnings.clear();
    m_unlistedWarnings = 0;
}

void IPackageDelegate::reportWarnings() const
{
    for (const QString &warning : m_warnings)
        qWarning("%s", qPrintable(warning));
    if (m_unlistedWarnings > 0)
        qWarning("%s", qPrintable(E::unlistedWarnings(m_unlistedWarnings)));
}

bool IPackageDelegate::isOpen() const
{
    return m_file.isOpen();
}

bool IPackageDelegate::isReadOnly() const
{
    // A closed QFile is not writable, so a closed delegate reads as read-only.
    return !m_file.isWritable();
}

QString IPackageDelegate::fileName() const
{
    return m_file.fileName();
}

QString IPackageDelegate::baseName() const
{
    return CPath(fileName(), true).fileName(false);
}

int IPackageDelegate::type() const
{
    // The base reports 0; subclasses answer with their own package kind.
    return 0;
}

CPackageHierarchyNode *IPackageDelegate::root() const
{
    return m_rootNode;
}

FlushSyncronizer *IPackageDelegate::createFlushSyncronizer()
{
    return new FlushSyncronizer(nullptr);
}

bool IPackageDelegate::hasNode(int index) const
{
    // An emptied slot (null) counts as absent even though its index lies in range.
    return index >= 0 && index < m_nodes.size() && m_nodes[index];
}

int IPackageDelegate::nodeCount() const
{
    return m_nodes.size();
}

CPackageHierarchyNode *IPackageDelegate::node(int index) const
{
    return index >= 0 && index < m_nodes.size() ? m_nodes[index] : nullptr;
}

QStringList IPackageDelegate::splitPath(const QString &path)
{
    // A directory can list 100,000 files, so this avoids a regular expression.
    QStringList parts;
    const QChar *data = path.constData();
    const int n = path.size();
    int start = 0;
    // Running on to i == n flushes the last component, and empty components from doubled or
    // trailing separators are skipped: "a//b\c/" gives a, b, c.
    for (int i = 0; i <= n; ++i) {
        if (i == n || data[i] == QLatin1Char('/') || data[i] == QLatin1Char('\\')) {
            if (i > start)
                parts.append(path.mid(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

CPackageHierarchyNode *IPackageDelegate::findNode(const QString &path) const
{
    const QStringList parts = splitPath(path);
    // An empty path, or one made only of separators, names nothing, not even the root.
    if (parts.isEmpty() || !m_rootNode)
        return nullptr;
    return m_rootNode->findNode(parts);
}

CPackageHierarchyNode *IPackageDelegate::findFile(const QString &path) const
{
    CPackageHierarchyNode *found = findNode(path);
    // A folder found at the path yields null here.
    return found && found->isLeaf() ? found : nullptr;
}

// --- Sizes ---------------------------------------------------------------------

int IPackageDelegate::size(int index) const
{
    if (!hasNode(index))
        return 0;
    const CPackageHierarchyNode *n = m_nodes[index];
    // Pending data wins; a reference reports referencedSize rather than opening the file.
    if (n->pendingData)
        return n->isReference ? n->referencedSize : n->pendingData->size();
    // Without pending data, only an entry stored in the package has a size; any other node gives
    // 0.
    return hasFile(index) ? storedSize(index) : 0;
}

namespace {

// Sum of perEntry(entry index) over a file node, or over every file below a
// folder. The walk is not recursive: a hostile directory can nest deeply.
template <typename PerEntry>
qint64 sumOverFiles(CPackageHierarchyNode *n, PerEntry perEntry)
{
    // A file node contributes just its own entry.
    if (n->isLeaf())
        return perEntry(n->entryIndex);
    // The total is 64-bit: three files of 1 GiB each sum to 3 GiB, which is past what int holds.
    qint64 total = 0;
    // files(-1) lists the files at every depth in one list, so nested folders need no recursion.
    for (CHierarchyNode *f : n->files(-1))
        total += perEntry(static_cast<CPackageHierarchyNode *>(f)->entryIndex);
    return total;
}

} // namespace

qint64 IPackageDelegate::size(CPackageHierarchyNode *n) const
{
    if (!n) {
        fail(E::NullNode);
        return 0;
    }
    return sumOverFiles(n, [this](int i) -> qint64 { return hasNode(i) ? size(i) : 0; });
}

qint64 IPackageDelegate::size(const QString &path) const
{
    return size(findNode(path));
}

qint64 IPackageDelegate::storedSize(CPackageHierarchyNode *n) const
{
    if (!n) {
        fail(E::NullNode);
        return 0;
    }
    return sumOverFiles(n, [this](int i) -> qint64 { return hasFile(i) ? storedSize(i) : 0; });
}

qint64 IPackageDelegate::storedSize(const QString &path) const
{
    return storedSize(findNode(path));
}

qint64 IPackageDelegate::sizeOnDisk(CPackageHierarchyNode *n) const
{
    if (!n) {
        fail(E::NullNode);
        return 0;
    }
    return sumOverFiles(n, [this](int i) -> qint64 { return sizeOnDisk(i); });
}

qint64 IPackageDelegate::sizeOnDisk(const QString &path) const
{
    return sizeOnDisk(findNode(path));
}

QPair<qint64, qint64> IPackageDelegate::sizes(CPackageHierarchyNode *n) const
{
    if (!n) {
        fail(E::NullNode);
        return qMakePair(qint64(0), qint64(0));
    }
    // First the stored size, then the size on disk, both summed over the same files.
    return qMakePair(sumOverFiles(n, [this](int i) -> qint64 { return storedSize(i); }),
                     sumOverFiles(n, [this](int i) -> qint64 { return sizeOnDisk(i); }));
}

// --- Stored bytes ----------------------------------------------------------------

QByteArray *IPackageDelegate::readStored(int index)
{
    // Stored bytes exist only for entries in the package's directory, so a newly added file fails
    // here.
    if (!hasFile(index)) {
        fail(E::IndexOutOfBounds);
        return nullptr;
    }
    // The bytes are collected by running writeStored into an in-memory buffer, so each subclass
    // implements only the device form.
    auto *bytes = new QByteArray();
    QBuffer buffer(bytes);
    if (!buffer.open(QIODevice::ReadWrite)) {
        delete bytes;
        fail(E::BufferOpen);
        return nullptr;
    }
    // On failure writeStored has already set the last error; the partial array is discarded.
    if (!writeStored(&buffer, index)) {
        buffer.close();
        delete bytes;
        return nullptr;
    }
    return bytes;
}

bool IPackageDelegate::writeStored(QIODevice *device, CPackageHierarchyNode *n)
{
    if (!n)
        return fail(E::NullNode);
    return writeStored(device, n->entryIndex);
}

QByteArray *IPackageDelegate::readStored(CPackageHierarchyNode *n)
{
    if (!n) {
        fail(E::NullNode);
        return nullptr;
    }
    return readStored(n->entryIndex);
}

bool IPackageDelegate::writeStored(QIODevice *device, const QString &path)
{
    return writeStored(device, findFile(path));
}

// --- Current bytes ---------------------------------------------------------------

bool IPackageDelegate::writeCurrent(QIODevice *device, CPackageHierarchyNode *n)
{
    // The device is checked first, so the error names the device rather than the node.
    if (!device)
        return fail(E::DeviceInvalid);
    if (!device->isOpen())
        return fail(E::DeviceNotOpen);
    if (!device->isWritable())
        return fail(E::DeviceNotWritable);
    if (!checkNode(n))
        return false;
    if (n->isFolder())
        return fail(E::NodeNotLeaf);
    // With no pending edit, the stored bytes are the current bytes.
    if (!n->pendingData)
        return writeStored(device, n);
    if (!n->isReference) {
        const qint64 size = n->pendingData->size();
        const qint64 written = device->write(*n->pendingData);
        // A full disk shows up here: the text says so, not only that it failed.
        return written == size ||
               fail(E::shortWrite(size - qMax<qint64>(written, 0), size, E::deviceReason(device)));
    }
    // A reference is streamed from the local file without holding it in memory.
    return copyReference(device, n) == ReferenceCopy::Copied;
}

IPackageDelegate::ReferenceCopy
IPackageDelegate::copyReference(QIODevice *device, CPackageHierarchyNode *n, qint64 limit)
{
    QFile local;
    if (!openReference(n, local))
        return ReferenceCopy::Failed;
    // Streamed by the size it has now; where it changed under the copy, what
    // was copied may be bytes it never held, and the copy is refused.
    const BoundedRead::Look before = BoundedRead::Look::of(local);
    // With a limit of 1000 and a file that is now 1200 bytes, nothing is copied and TooLarge is
    // returned without setting an error.
    if (limit >= 0 && before.size > limit)
        return ReferenceCopy::TooLarge;
    // Exactly before.size bytes are copied, and copyDevice writes its own error text into
    // m_lastError.
    const bool copied = copyDevice(&local, device, before.size, &m_lastError);
    // This is checked even after a failed copy, so a change replaces the copy's error with the
    // changed-file reason.
    if (BoundedRead::changedSince(local, before)) {
        fail(E::withReason(QString::fromLatin1(E::ReadIncompleteRead),
                           QString::fromLatin1(BoundedRead::ChangedReason)));
        return ReferenceCopy::Failed;
    }
    return copied ? ReferenceCopy::Copied : ReferenceCopy::Failed;
}

bool IPackageDelegate::openReference(CPackageHierarchyNode *n, QFile &local)
{
    QString refusal, reason;
    // A refusal from the node, in its own text, wins; otherwise the open's reason is attached to
    // the generic open error.
    return n->openReferenced(local, &refusal, &reason) ||
           fail(refusal.isEmpty()
                    ? E::withReason(QString::fromLatin1(E::ReferencedFileOpen), reason)
                    : refusal);
}

QByteArray *IPackageDelegate::readReference(CPackageHierarchyNode *n)
{
    // Held in memory no larger than a map may hold it, however large the
    // file grew since it was added.
    QFile local;
    // unique_ptr frees the array on every failure path, and release() hands ownership to the
    // caller only on success.
    auto bytes = std::make_unique<QByteArray>();
    if (!openReference(n, local))
        return nullptr;
    // Any result other than Read is a failure, with its reason taken from BoundedRead::reasonOf.
    const BoundedRead::Result read = BoundedRead::readWhole(local, MaxReferenceBytes, *bytes);
    if (read == BoundedRead::Result::Read)
        return bytes.release();
    fail(E::withReason(
        QString::fromLatin1(E::ReadIncompleteRead),
        BoundedRead::reasonOf(read, local, QString::fromLatin1(E::LargerThanAMapReason))));
    return nullptr;
}

QByteArray *IPackageDelegate::readCurrent(CPackageHierarchyNode *n)
{
    // A valid referenced file is read straight from disk with a bound. Every other case, invalid
    // nodes included, goes through writeCurrent so that its checks produce the error.
    if (n && n->owner == this && !n->isFolder() && n->pendingData && n->isReference)
        return readReference(n);
    auto *bytes = new QByteArray();
    QBuffer buffer(bytes);
    // The buffer only gathers what writeCurrent writes.
    if (!buffer.open(QIODevice::WriteOnly)) {
        delete bytes;
        fail(E::BufferOpen);
        return nullptr;
    }
    if (!writeCurrent(&buffer, n)) {
        buffer.close();
        delete bytes;
        return nullptr;
    }
    return bytes;
}

bool IPackageDelegate::writeCurrent(QIODevice *device, int index)
{
    // node() gives null for an index out of range, which writeCurrent's node check reports.
    return writeCurrent(device, node(index));
}

QByteArray *IPackageDelegate::readCurrent(int index)
{
    return readCurrent(node(index));
}

bool IPackageDelegate::writeCurrent(QIODevice *device, const QString &path)
{
    return writeCurrent(device, findFile(path));
}

QByteArray *IPackageDelegate::readCurrent(const QString &path)
{
    return readCurrent(findFile(path));
}

// --- Edits -------------------------------------------------------------------------

bool IPackageDelegate::remove(CPackageHierarchyNode *n)
{
    if (!checkNode(n))
        return false;
    // An entry stored in the package is only flagged, so undelete() can clear the flag again.
    if (hasFile(n->entryIndex)) {
        n->deleted = true;
        return true;
    }
    // Deleting the root would leave the delegate pointing at freed memory.
    if (n == m_rootNode)
        return fail(E::RootNotRemovable);
    // Nodes deleted with it leave the table too; the table keeps its size so
    // that every other entry index stays valid.
    dropFromTable(n);
    delete n;
    // False tells the caller that n is gone and the pointer must not be used again.
    return false;
}

bool IPackageDelegate::remove(const QString &path)
{
    // findFile finds nothing for a folder path, so a folder can be removed only by node.
    return remove(findFile(path));
}

bool IPackageDelegate::undelete(CPackageHierarchyNode *n)
{
    if (!checkNode(n))
        return false;
    n->deleted = false;
    return true;
}

bool IPackageDelegate::undelete(const QString &path)
{
    return undelete(findFile(path));
}

bool IPackageDelegate::revert(CPackageHierarchyNode *n)
{
    if (!checkNode(n))
        return false;
    return n->revert();
}

bool IPackageDelegate::revert(const QString &path)
{
    // findNode rather than findFile, so that folder paths reach revert().
    return revert(findNode(path));
}

bool IPackageDelegate::checkTreeNode(CPackageHierarchyNode *node)
{
    // Folders made on the way to a file have no owner, yet are ours.
    if (node && node->owner != this && (!m_rootNode || node->root() != m_rootNode))
        return fail(E::NotOwner);
    // A null node skips the ownership test above and fails here as NullNode.
    return node || fail(E::NullNode);
}

bool IPackageDelegate::rename(CPackageHierarchyNode *n, const QString &name)
{
    if (!checkTreeNode(n))
        return false;
    // The name is checked before the tree is touched, so an invalid name changes nothing.
    if (!PackageEntryName::isValidComponent(name))
        return fail(E::invalidName(name));
    // The root refuses any rename, and setName fails where a sibling already holds the name.
    if (n == m_rootNode || !n->setName(name))
        return fail(E::unableToRename(n->path(true), name));
    return true;
}

bool IPackageDelegate::setData(const QByteArray &data, bool isReference, CPackageHierarchyNode *n)
{
    if (!checkNode(n))
        return false;
    n->setPendingData(data, isReference);
    // New data for an entry marked for deletion: the user wants it kept, and
    // the next flush would otherwise drop the data silently.
    n->deleted = false;
    return true;
}

// Reads length bytes (-1: to the end) from an open, readable device in one read.
static bool readExactly(QIODevice *device, int length, QByteArray &out, QString &error)
{
    if (!device) {
        error = QString::fromLatin1(E::DeviceInvalid);
        return false;
    }
    if (!device->isOpen()) {
        error = QString::fromLatin1(E::DeviceNotOpen);
        return false;
    }
    if (!device->isReadable()) {
        error = QString::fromLatin1(E::DeviceNotReadable);
        return false;
    }
    // Example: a 100-byte file at position 30 with length -1 wants 70 bytes, while a sequential
    // device wants only what is available now.
    qint64 wanted = length;
    if (length == -1)
        wanted = device->isSequential() ? device->bytesAvailable() : device->size() - device->pos();
    // A random-access device tells up front whether the bytes are there;
    // asking for more would only allocate for nothing.
    const bool tooLong = !device->isSequential() && wanted > device->size() - device->pos();
    // A negative want (a length below -1) and sizes beyond int are refused before anything is
    // read.
    if (wanted < 0 || wanted > std::numeric_limits<int>::max() || tooLong) {
        error = QString::fromLatin1(E::ReadIncomplete);
        return false;
    }
    out = device->read(wanted);
    // A sequential device may return fewer bytes than asked for, and that counts as incomplete
    // too.
    if (out.size() != wanted) {
        error = QString::fromLatin1(E::ReadIncomplete);
        return false;
    }
    return true;
}

bool IPackageDelegate::setData(QIODevice *device, CPackageHierarchyNode *n, int length)
{
    if (!checkNode(n))
        return false;
    QByteArray bytes;
    // readExactly writes its error straight into m_lastError.
    if (!readExactly(device, length, bytes, m_lastError))
        return false;
    // Bytes read from a device are staged as data, not as a reference.
    return setData(bytes, false, n);
}

CPackageHierarchyNode *IPackageDelegate::addFile(const QByteArray &data, bool isReference,
                                                 const QString &path)
{
    // Checked before anything is made: a refused name leaves the tree as it was.
    if (!PackageEntryName::isValidPath(path)) {
        fail(E::invalidName(path));
        return nullptr;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    // With no tree built, nothing can be created.
    CPackageHierarchyNode *n = m_rootNode ? m_rootNode->createPath(parts, true) : nullptr;
    if (!n) {
        fail(E::unableToCreateLeaf(path));
        return nullptr;
    }
    // Folders made on the way have no owner; the leaf is claimed here so that checkNode accepts
    // it.
    if (!n->owner)
        n->owner = this;
    if (!setData(data, isReference, n)) {
        // A leaf created by this call and never added to the table is deleted again; an existing
        // entry stays.
        if (n->entryIndex == -1)
            delete n;
        return nullptr;
    }
    // An existing entry keeps its index; only new nodes are appended.
    if (n->entryIndex != -1)
        return n;
    // The new index is the table size: with 10 slots, emptied ones included, the file becomes
    // entry 10.
    n->entryIndex = m_nodes.size();
    m_nodes.append(n);
    return n;
}

CPackageHierarchyNode *IPackageDelegate::addFile(QIODevice *device, const QString &path, int length)
{
    // The path is checked before reading, so a bad name consumes nothing from the device.
    if (!PackageEntryName::isValidPath(path)) {
        fail(E::invalidName(path));
        return nullptr;
    }
    QByteArray bytes;
    if (!readExactly(device, length, bytes, m_lastError))
        return nullptr;
    return addFile(bytes, false, path);
}
