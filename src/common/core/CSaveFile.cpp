#include "CSaveFile.h"

#include "AccessList.h"
#include "LinkRule.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

qint64 testSpace = -1;

QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The text a device gives when nothing set a reason.
const QString &unsetReason()
{
    static const QString text = QFile().errorString();
    return text;
}

// Whether the reason of a failed open() or commit() puts the blame on the
// folder. Where none was kept, only the folder is left to blame.
bool blamesFolder(const QString &reason)
{
    if (reason.isEmpty() || reason == unsetReason())
        return true;
    for (int code : {EACCES, EPERM, EROFS, ENOENT, ENOTDIR}) {
        if (reason == systemReason(code))
            return true;
    }
    return false;
}

} // namespace

CSaveFile::CSaveFile(const QString &path, QObject *parent)
    : CSaveFile(path, Naming::AtPath, parent)
{}

CSaveFile::CSaveFile(const QString &path, Naming naming, QObject *parent)
    : QFile(parent)
    , m_target(path)
    , m_naming(naming)
{}

CSaveFile::~CSaveFile()
{
    if (isOpen())
        discard();
}

QString CSaveFile::fileName() const
{
    return m_target;
}

QString CSaveFile::savedPath(const QString &path)
{
    const FolderHandle::Target target = FolderHandle::locate(path);
    return target.folder.isOpen() ? target.folder.filePath(target.name) : path;
}

QString CSaveFile::notRegular(const QString &path, const DurableFile::FileState &state)
{
    return QString::fromLatin1(NotRegularText)
        .arg(QDir::toNativeSeparators(path), DurableFile::kindOf(state));
}

QString CSaveFile::targetReplaced(const QString &path)
{
    return QString::fromLatin1(TargetReplacedText).arg(QDir::toNativeSeparators(path));
}

QString CSaveFile::folderMessage(const QString &path)
{
    const QFileInfo info(path);
    // A link is saved through: the temporary file goes beside what it names.
    const QFileInfo target(savedPath(path));
    return QStringLiteral("Unable to save \"%1\": the folder \"%2\" cannot be written to. Save to "
                          "another folder.")
        .arg(info.fileName(), QDir::toNativeSeparators(target.absolutePath()));
}

bool CSaveFile::open(OpenMode mode)
{
    m_folderRefused = false;
    m_wholeMessage = false;
    m_writeFailed = false;
    if (isOpen() || !(mode & WriteOnly) || (mode & (ReadOnly | Append))) {
        setErrorString(QStringLiteral("Unsupported open mode"));
        return false;
    }
    if (m_target.isEmpty()) {
        setErrorString(QStringLiteral("No file name specified"));
        return false;
    }
    FolderHandle::Target place;
    if (!locate(place))
        return false;
    const DurableFile::FileState &found = place.entry.state();
    if (found.id.isValid() && !found.isRegular())
        return failWhole(notRegular(place.folder.filePath(place.name), found));
    // Where the file could not take the target's name at the end, nothing
    // is written at all.
    if (!place.folder.mayReplace(found))
        return failFolder(systemReason(EPERM));
    m_folder = std::move(place.folder);
    m_name = place.name;
    m_old = found;
    // Owner, mode and list from the located file itself: another file put at
    // its name meanwhile hands on nothing.
    QString reason;
    switch (m_old.id.isValid() ? m_folder.entryOf(m_name, found.id, m_old, m_oldList, &reason)
                               : FolderHandle::EntryRead::Read) {
    case FolderHandle::EntryRead::Read:
        break;
    case FolderHandle::EntryRead::Replaced:
        return failWhole(targetReplaced(m_target));
    case FolderHandle::EntryRead::Failed:
        return failFolder(reason);
    case FolderHandle::EntryRead::ListUnread:
        return failReason(reason);
    }
    // What a new file inherits there, as the folder stood when the save began;
    // a list that cannot be read is not none.
    const std::optional<QByteArray> defaults =
        m_old.id.isValid() ? QByteArray() : AccessList::defaultsOf(m_folder.handle());
    if (!defaults)
        return failReason(systemReason(errno));
    m_folderDefaults = *defaults;
    // Closed to group and others while it is written, or as narrow as the
    // target itself.
    const quint32 made = m_old.id.isValid() ? m_old.mode & 0600 : 0600;
    m_temporary = m_folder.createBeside(*this, m_name, made, mode, &reason);
    if (m_temporary.isEmpty())
        return failFolder(reason);
    m_temporaryId = DurableFile::idOf(*this);
    return true;
}

bool CSaveFile::locate(FolderHandle::Target &place)
{
    place = FolderHandle::locate(m_target);
    if (!place.refusedLink.isEmpty())
        return failWhole(LinkRule::notFollowed(place.refusedLink));
    if (!place.folder.isOpen())
        return failFolder(place.folder.openError());
    if (place.entry.state().id.isValid()) {
        // As QSaveFile words them.
        if (place.entry.state().isFolder()) {
            setErrorString(QSaveFile::tr("Filename refers to a directory"));
            return false;
        }
#ifdef Q_OS_UNIX
        if (::faccessat(place.folder.handle(), QFile::encodeName(place.name).constData(), W_OK,
                        AT_EACCESS) != 0) {
            setErrorString(QSaveFile::tr("Existing file %1 is not writable").arg(m_target));
            return false;
        }
#endif
    }
    return true;
}

bool CSaveFile::failFolder(const QString &reason)
{
    m_folderRefused = blamesFolder(reason);
    setErrorString(m_folderRefused ? folderMessage(m_target) : reason);
    return false;
}

bool CSaveFile::failReason(const QString &reason)
{
    setErrorString(reason);
    return false;
}

bool CSaveFile::failWhole(const QString &message)
{
    m_wholeMessage = true;
    setErrorString(message);
    return false;
}

void CSaveFile::failWrite(const QString &reason)
{
    m_writeFailed = true;
    // A short write leaves no reason: the temporary file, dropped anyway, is
    // asked for it.
    const QString text = reason.isEmpty() || reason == unsetReason()
                             ? DurableFile::writeFailureReason(*this)
                             : reason;
    setErrorString(text);
}

qint64 CSaveFile::writeData(const char *data, qint64 length)
{
    if (m_writeFailed)
        return -1;
    qint64 allowed = length;
    if (testSpace >= 0) {
        allowed = qMin(length, testSpace);
        testSpace -= allowed;
    }
    const qint64 written = allowed > 0 ? QFile::writeData(data, allowed) : 0;
    if (written == length)
        return written;
    failWrite(allowed < length ? systemReason(ENOSPC) : errorString());
    return -1;
}

bool CSaveFile::commit()
{
    if (!isOpen())
        return false;
    if (!m_writeFailed) {
        // Every byte is written before the file becomes the target's: a
        // write by another user than root clears set-id bits. Then it goes
        // to the disk with its owner and mode.
        QString reason;
        if (!flush()) {
            failWrite(errorString());
        } else {
            // Rights that cannot be handed on fail the save, as a write does.
            const bool given =
                m_old.id.isValid()
                    ? DurableFile::takeOwnership(handle(), m_old, m_oldList, &reason) !=
                          DurableFile::Ownership::Failed
                    : DurableFile::takeNewFileRights(handle(), m_folderDefaults, &reason);
            if (!given || !DurableFile::sync(*this, &reason))
                failWrite(reason);
        }
    }
    if (m_writeFailed) {
        discard();
        return false;
    }
    QFile::close();
    // The folder the save began in, and no other: where it went since, the
    // file goes with it, and the target stays as it was.
    const bool atPath = m_naming == Naming::AtPath;
    if (atPath && !m_folder.atItsPath()) {
        m_folder.remove(m_temporary, m_temporaryId);
        return failWhole(m_folder.movedMessage());
    }
    // Only the file this save wrote takes the name: one put at the
    // temporary's name meanwhile (a pipe, a link, another's bytes) is found
    // out, before the rename or by what the exchange moved, and the target
    // stays as it was.
    QString reason;
    const FolderHandle::Swap swap =
        atPath ? m_folder.replaceWhatever(m_temporary, m_temporaryId, m_name, &reason)
               : m_folder.replaceExactly(m_temporary, m_temporaryId, m_name, m_old.id, &reason);
    if (swap == FolderHandle::Swap::Done) {
        m_folder.sync();
        return true;
    }
    // The bytes are whole and on the disk: only putting the temporary file
    // under its name in the folder failed.
    m_folder.remove(m_temporary, m_temporaryId);
    if (swap == FolderHandle::Swap::SourceReplaced)
        return failWhole(QString::fromLatin1(FolderHandle::TemporaryReplacedText));
    // Another file took the name since the save began: it keeps it.
    return failFolder(swap == FolderHandle::Swap::TargetReplaced ? systemReason(EEXIST) : reason);
}

void CSaveFile::discard()
{
    const QString reason = errorString();
    if (isOpen()) {
        QFile::close();
        m_folder.remove(m_temporary, m_temporaryId);
    }
    setErrorString(reason == unsetReason() ? QString() : reason);
}

void CSaveFile::cancelWriting()
{
    discard();
}

QString CSaveFile::folderOr(const QString &text) const
{
    return m_folderRefused || m_wholeMessage ? errorString() : text;
}

QString CSaveFile::failure(const QString &text) const
{
    if (m_folderRefused || m_wholeMessage)
        return errorString();
    const QString reason = errorString();
    if (reason.isEmpty() || reason == unsetReason() || text.endsWith(reason))
        return text;
    return text + QStringLiteral(" (%1)").arg(reason);
}

bool CSaveFile::writeAll(const QString &path, const QByteArray &bytes, QString *error)
{
    CSaveFile file(path);
    const bool saved = !path.isEmpty() && file.open(QIODevice::WriteOnly) &&
                       file.write(bytes) == bytes.size() && file.commit();
    if (!saved) {
        if (error)
            *error = file.errorString();
        if (file.isOpen())
            file.cancelWriting();
    }
    return saved;
}

void CSaveFile::setSpaceForTesting(qint64 bytes)
{
    testSpace = bytes;
}
