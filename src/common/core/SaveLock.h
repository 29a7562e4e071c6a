#pragma once

#include "DurableFile.h"

#include <QString>
#include <QVector>

// Held for the whole of one save of a file, so that two saves of the same
// file (in this process or in another) never run at once: the second finds
// it taken and gives up. It is the system's write lock on the open file (an
// open-file-description lock, as fcntl(F_OFD_SETLK) takes it), which only a
// handle open for writing can take: anyone who may only read the file can
// neither hold a save off nor break one (a reader's lock, flock or read
// lock, leaves saves as they are, which then go on unguarded where it stands
// in the way, their identity checks catching a save meanwhile). The system
// drops it when the process ends however it ends, so a save that was cut off
// leaves nothing that blocks the next one, and this lock gives it up when it
// goes, whatever the save's outcome. The lock is on the file the save opened,
// and on the new file as well from the moment it is made; a file another
// save has replaced since is caught by the save's own identity check.
class FolderHandle;
class QFileDevice;

class SaveLock
{
public:
    enum State
    {
        Held,
        // Another save holds the file.
        Busy,
        // The file has no lock to take (no write access, a file system
        // without locks, a reader's lock in the way, not a regular file):
        // the save goes on unguarded, its own steps saying what fails.
        Unavailable,
    };

    // Locks the open file `opened`, which the save is to replace; where the
    // system gives no way back from its handle (no /proc), through its name
    // `name` in `folder`, where given, while that names the same file.
    explicit SaveLock(const QFileDevice &opened, const FolderHandle *folder = nullptr,
                      const QString &name = QString());
    // Locks the regular file a save of `path` writes (FolderHandle::locate()).
    explicit SaveLock(const QString &path);
    ~SaveLock();
    SaveLock(const SaveLock &) = delete;
    SaveLock &operator=(const SaveLock &) = delete;

    State state() const { return m_state; }
    // Locks the open file as well (the new file, which is to take the
    // target's name), and keeps it from going while the lock lives: so long
    // its identity is not given to another file.
    void alsoHold(const QFileDevice &file);
    // True when the lock is on the file `id` (the saved file, or its new one).
    bool holds(const DurableFile::FileId &id) const;
    // True when a save (this program's, elsewhere) holds the open file
    // `handle`, which may be open for reading only.
    static bool heldBySave(int handle);

private:
    // Locks the file open as `handle`, taking the handle over.
    void hold(int handle);

    State m_state = Unavailable;
    QVector<int> m_handles;
};
