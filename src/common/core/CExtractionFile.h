#pragma once

#include "CExtractionFolder.h"

#include <QFile>

// A file that an extraction makes below its chosen folder. It is written as a
// new temporary file in the very folder where its name was found, closed to
// others from its first byte, and takes the name only on commit(), once whole
// and on the disk: a failed write leaves the file that had the name as it
// was. That file, the user's own, is replaced, never written through, and the
// new one keeps its group and mode; a new file is the user's, with the mode
// the user's file creation mask leaves. Where the place is another user's (a
// link, a folder or a file: see CExtractionFolder), open() fails and says so.
class CExtractionFile : public QFile
{
public:
    // `relative` is the file's path below the folder's, its folders made.
    CExtractionFile(const CExtractionFolder &folder, const QString &relative);
    // Drops the temporary file of a file never committed.
    ~CExtractionFile() override;

    // Opens a new temporary file for writing where the file goes. False with
    // errorString() set: why the place is not the user's, the folder message
    // (CSaveFile::folderMessage()) where the folder takes no new file, or the
    // system's reason.
    bool open(OpenMode mode) override;
    // Writes out what is buffered, puts it on the disk and gives the file
    // its name. False, with the temporary file gone and the system's reason
    // as errorString(), when any of that fails.
    bool commit();
    // Drops the temporary file; errorString() keeps the reason of a failed
    // write.
    void cancelWriting();

    // The file's path: the chosen folder's and the relative one.
    QString fileName() const override;
    // The message of a failed extraction: the folder message where the folder
    // took no temporary file, else `text` followed by " (<reason>)" unless
    // it ends with the reason already.
    QString failure(const QString &text) const;
    // The folder message where the folder took no temporary file, else `text`
    // as it is (for a text that holds the reason already).
    QString folderOr(const QString &text) const;

protected:
    qint64 writeData(const char *data, qint64 length) override;

private:
    // Removes the temporary file and lets go of the folder.
    void drop();

    const CExtractionFolder &m_folder;
    const QString m_relative;
    CExtractionFolder::Place m_place;
    QByteArray m_temporary;
    bool m_folderRefused = false;
    bool m_writeFailed = false;
};
