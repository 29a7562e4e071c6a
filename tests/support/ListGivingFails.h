#pragma once

#include "AccessList.h"

// While it lives, every access list a save gives fails with `code`, as a
// full disk or a quota makes the system's call fail (ENOTSUP: as a file
// system that takes no list).
struct ListGivingFails
{
    explicit ListGivingFails(int code) { AccessList::setGivingFailureForTesting(code); }
    ~ListGivingFails() { AccessList::setGivingFailureForTesting(0); }
    ListGivingFails(const ListGivingFails &) = delete;
    ListGivingFails &operator=(const ListGivingFails &) = delete;
};
