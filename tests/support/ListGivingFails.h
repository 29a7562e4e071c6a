#pragma once

#include "AccessList.h"

// While it lives, every access list a save gives (ListGivingFails) or reads
// (ListReadingFails) fails with `code`, as a full disk, a quota or an I/O
// error makes the system's call fail (ENOTSUP in giving: as a file system
// that takes no list; ENODATA in reading: as a file that has none).
template <void (*Fail)(int)>
struct ListCallsFail
{
    explicit ListCallsFail(int code) { Fail(code); }
    ~ListCallsFail() { Fail(0); }
    ListCallsFail(const ListCallsFail &) = delete;
    ListCallsFail &operator=(const ListCallsFail &) = delete;
};

using ListGivingFails = ListCallsFail<&AccessList::setGivingFailureForTesting>;
using ListReadingFails = ListCallsFail<&AccessList::setReadingFailureForTesting>;
