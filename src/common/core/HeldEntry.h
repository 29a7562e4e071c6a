#pragma once

#include "DurableFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// An entry of a folder as one look found it: held by a descriptor that reads
// nothing (a link itself, a device never opened), with the state taken from
// that very descriptor. Whatever is decided about the entry (its kind, its
// owner, where a link leads, who may read it) is decided on this one object,
// and a file is opened for reading only from it, after that.
class HeldEntry
{
public:
    // Why a file is not opened after all: another took its name meanwhile.
    static constexpr const char ReplacedReason[] = "taken away or replaced as it was opened";

    HeldEntry() = default;
    // Looks at the entry `name` of the folder open as `folder` (AT_FDCWD for
    // a path): the link itself unless `followLast`. Not open, with errno set,
    // where nothing has the name. The entry keeps `folder` and `name` to open
    // the file by where the system gives no way back from the descriptor:
    // `folder` stays open as long as the entry may be opened.
    HeldEntry(int folder, const QByteArray &name, bool followLast);
    ~HeldEntry();
    HeldEntry(HeldEntry &&other) noexcept;
    HeldEntry &operator=(HeldEntry &&other) noexcept;
    HeldEntry(const HeldEntry &) = delete;
    HeldEntry &operator=(const HeldEntry &) = delete;

    bool isOpen() const { return m_handle >= 0; }
    int handle() const { return m_handle; }
    const DurableFile::FileState &state() const { return m_state; }
    // Hands the descriptor over: the entry no longer holds it.
    int release();

    // Where the link held points; empty with errno set where it is no link or
    // cannot be read.
    QByteArray linkTarget() const;
    // Opens the regular file held as `file` with `openMode`, without waiting
    // and never as a controlling terminal, and only as this very file. Where
    // the system gives no way back from the held descriptor (no /proc), the
    // name it was looked at by is opened instead, never through a link at
    // it, and kept only while it is the same file. False with `error` set
    // (the system's reason, the file's kind, or ReplacedReason).
    bool open(QFile &file, QIODevice::OpenMode openMode, QString *error = nullptr) const;

    // "<kind>, not a regular file" ("a named pipe", "a character device", ...).
    static QString notRegularReason(const DurableFile::FileState &state);

private:
    int m_handle = -1;
    int m_folder = -1;
    QByteArray m_name;
    bool m_followLast = false;
    DurableFile::FileState m_state;
};
