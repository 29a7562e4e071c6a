#pragma once

#include "CExtractionFolder.h"
#include "CSaveFile.h"

// A file that an extraction makes below its chosen folder: saved as every
// file is (CSaveFile), in the very folder where its name was found, which
// counts by its identity alone. The file that had the name, the user's own,
// is replaced, never written through, and the new one keeps its group and
// mode; a new file is the user's, with what its folder gives any new file
// (its default access list, else the mode the user's file creation mask
// leaves), and never replaces one that took the name meanwhile. Where the place
// is another user's (a link, a folder or a file: see CExtractionFolder),
// open() fails with that reason.
class CExtractionFile : public CSaveFile
{
public:
    // `relative` is the file's path below the folder's, its folders made; the
    // file's name is the chosen folder's path and the relative one.
    CExtractionFile(const CExtractionFolder &folder, const QString &relative);

protected:
    bool locate(FolderHandle::Target &place) override;

private:
    const CExtractionFolder &m_folder;
    const QString m_relative;
};
