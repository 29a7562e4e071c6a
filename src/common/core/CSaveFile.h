#pragma once

#include "DurableFile.h"
#include "FolderHandle.h"

#include <QByteArray>
#include <QFile>
#include <QString>

// The one way the program saves a whole file: written to a temporary file
// beside the target, which replaces the target only on commit(), once whole
// and on the disk, so a failed save leaves the old file as it was. Where no
// temporary file can be made beside the target, the save fails: a file is
// never written in place, where a full disk or a crash would cut it.
//
// Which folder and name the save writes is decided once, by open(): a link
// at the target's name (or on its way) is followed only where the system
// follows it for this user, and the save stays in that very folder. The
// temporary file is closed to group and others from its making (or as
// narrow as the target's own mode) and takes the target's owner, group,
// mode and access list only after its last byte (a new file what its folder
// gives new files: its default list, else the umask).
//
// An extraction saves its files the same way, each in a place that its own
// stricter rule found below the folder it holds (CExtractionFile).
class CSaveFile : public QFile
{
public:
    // A pipe, socket or device at the target is never written to, nor
    // replaced by a file that would take its owner and mode: the save is
    // refused, naming it and what it is ("a named pipe", "a socket", "a
    // character device", "a block device").
    static constexpr const char NotRegularText[] = "File Error: \"%1\" is %2, not a regular file";
    static QString notRegular(const QString &path, const DurableFile::FileState &state);

    // The file found at the target when the save began no longer has its
    // name by the time the save reads its rights: the save writes nothing.
    static constexpr const char TargetReplacedText[] =
        "File Error: \"%1\" was taken away or replaced during the save";
    static QString targetReplaced(const QString &path);

    explicit CSaveFile(const QString &path, QObject *parent = nullptr);
    // A save not committed is dropped.
    ~CSaveFile() override;

    // Makes the temporary file and opens it for writing: WriteOnly (Text
    // allowed), as QSaveFile takes. A directory or a file this user may not
    // write is refused with QSaveFile's words. When the folder takes no
    // temporary file, or would not let this user replace the target (another
    // user's file in a sticky folder), folderRefused() turns true and
    // errorString() is folderMessage().
    bool open(OpenMode mode) override;
    // True after open() or commit() failed because the folder takes no
    // temporary file: the system refused it for want of rights, a read-only
    // disk or a folder gone. After any other failure (a target name too long
    // for any folder) errorString() is the system's reason.
    bool folderRefused() const { return m_folderRefused; }

    // Writes out the last buffered bytes, gives the file the target's owner,
    // group and mode, syncs it and lets it take the target's name. Fails,
    // dropping the temporary file, when any of this fails (a disk that fills
    // up), errorString() keeping the system's reason, when the folder was
    // moved meanwhile, or when another file took the temporary file's name
    // (FolderHandle::TemporaryReplacedText): the name is given only from the
    // file this save wrote, checked by its identity.
    bool commit();
    // The target.
    QString fileName() const override;
    // Drops the temporary file; errorString() keeps the reason of the
    // failure that led to the cancel.
    void cancelWriting();

    // The message of a failed save: the folder message when the folder
    // refused, a whole message of its own where the save was refused for
    // another link or a moved folder, else `text` followed by " (<reason>)"
    // unless it ends with the reason already.
    QString failure(const QString &text) const;
    // As failure(), but `text` as it is (for a text that holds the reason
    // already).
    QString folderOr(const QString &text) const;

    // "Unable to save \"<name>\": the folder \"<folder>\" cannot be written
    // to. Save to another folder."
    static QString folderMessage(const QString &path);
    // The file a save of `path` writes: the one a symbolic link names (through
    // every link of a chain the system would follow), else `path` itself.
    static QString savedPath(const QString &path);

    // Writes the bytes and commits. On failure the target is untouched and
    // `error`, when given, holds the file's reason or the folder message.
    static bool writeAll(const QString &path, const QByteArray &bytes, QString *error = nullptr);

    // For tests, as a full disk: every save may write this many more bytes in
    // all, then writes fail with the system's "No space left on device". A
    // negative value lifts the limit.
    static void setSpaceForTesting(qint64 bytes);

protected:
    // How commit() gives the file its name.
    enum class Naming
    {
        // The folder is still at its path, and what has the name then is
        // replaced.
        AtPath,
        // The folder counts by its identity alone, wherever it went; only the
        // file the name held when the save began is replaced, and another that
        // took the name since keeps it.
        InHeldFolder,
    };
    // A save shown as `path` whose file takes its name as `naming` says: for
    // a subclass that finds the place itself (locate()) below a folder held
    // open.
    CSaveFile(const QString &path, Naming naming, QObject *parent = nullptr);

    // Finds where the save writes, for open(): the folder, the name there and
    // the file that has it now. False with errorString() set where the save
    // may not write there.
    virtual bool locate(FolderHandle::Target &place);
    qint64 writeData(const char *data, qint64 length) override;

private:
    // Fails open() or commit() with the system's reason: the folder message
    // where that puts the blame on the folder.
    bool failFolder(const QString &reason);
    // Fails with the system's `reason`, whatever it names: rights that
    // cannot be read say nothing of the folder.
    bool failReason(const QString &reason);
    // Fails with a message of its own.
    bool failWhole(const QString &message);
    // Keeps the system's reason for a failed write as errorString().
    void failWrite(const QString &reason);
    // Closes and removes the temporary file, keeping errorString().
    void discard();

    const QString m_target;
    const Naming m_naming;
    FolderHandle m_folder;
    // The target's name in m_folder, and the temporary file's.
    QString m_name;
    QString m_temporary;
    DurableFile::FileId m_temporaryId;
    // The target as it stood when the save began; its id invalid for a new
    // file. Its access list, which the new file takes with its mode.
    DurableFile::FileState m_old;
    QByteArray m_oldList;
    // For a new file, the folder's default access list, which it inherits.
    QByteArray m_folderDefaults;
    bool m_folderRefused = false;
    bool m_wholeMessage = false;
    bool m_writeFailed = false;
};
