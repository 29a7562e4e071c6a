#pragma once

#include "FolderHandle.h"

#include <QFile>
#include <QHash>
#include <QString>

#include <memory>
#include <unordered_map>

// The numbered data files ("pak01_000.vpk", ...) of a VPK directory. They
// are looked for in the folder held since the directory was opened, and read
// as files the user did not pick (ReadForUser): never a pipe or a device, and
// through another user's link only to what that user may read. A part once
// opened stays open, so that every later entry reads that same file whatever
// its name holds meanwhile.
class CVPKArchiveParts
{
public:
    // Parts named "<base>_<index>.vpk" in `folder`; any held before are closed.
    void hold(FolderHandle folder, const QString &base);
    // Closes every part and lets the folder go.
    void clear();
    // The part `index`, open for reading; null with `error` set where it
    // cannot be read (PackageMissing where the folder has no such name in
    // any case).
    QFile *part(int index, QString &error);
    // "<base>_012.vpk".
    static QString name(const QString &base, int index);

private:
    // The entry whose name is `wanted` in another case, or null.
    const FolderHandle::Entry *otherCase(const QString &wanted);

    FolderHandle m_folder;
    QString m_base;
    std::unordered_map<int, std::unique_ptr<QFile>> m_open;
    // The folder's entries by their case-folded names, listed once, when a
    // part is first missing under its own name: a hostile directory may name
    // thousands of parts that are not there.
    bool m_listed = false;
    QHash<QString, FolderHandle::Entry> m_folded;
};
