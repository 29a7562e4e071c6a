#pragma once

#include "DurableFile.h"

#include <QString>

// Which symbolic links a save may follow: only those the system itself
// follows for this user under its guard for shared folders
// (fs.protected_symlinks), whether or not that guard is on. Links are
// resolved by the program here and there (a save writes to the file a link
// names), and the system's guard would never see them.
namespace LinkRule {

// "File Error: \"<link>\" is another user's link in a shared folder and is not
// followed": a save that would have to follow it writes nothing.
constexpr const char NotFollowed[] =
    "File Error: \"%1\" is another user's link in a shared folder and is not followed";
QString notFollowed(const QString &link);
// The same as a reason, after a reader's own text that names the file.
constexpr const char NotFollowedReason[] = "another user's link in a shared folder, not followed";

// True when the system follows for this user the link of the folder open as
// `folder` whose state (taken from the link itself) is `link`: a link outside
// a folder that everyone may write and that is sticky (as /tmp), or one that
// this user or the folder's owner owns. False too where the folder cannot be
// looked at.
bool follows(int folder, const DurableFile::FileState &link);

} // namespace LinkRule
