#pragma once

#include <QByteArray>

// The way back from an open handle to its file by a path, where the system
// gives one ("/proc/self/fd/N"): a handle that only finds its file (O_PATH)
// reads nothing itself, and the file is opened again, or its list read,
// through that path. A system without /proc mounted (a container, a chroot,
// a sandbox) gives none, and everything that uses it has another way or a
// refusal of its own.
namespace HandlePath {

// The path of the open handle `handle`; the system answers ENOENT for it
// where there is no /proc.
QByteArray of(int handle);
// Whether the system shows handles as paths now.
bool available();
// For tests: as a system without /proc (true), or as this one (false).
void setMissingForTesting(bool missing);

} // namespace HandlePath
