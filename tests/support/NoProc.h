#pragma once

#include "HandlePath.h"

#include <QString>

// As a system without /proc mounted, for as long as it lives, where
// `missing`: every way back from a handle to its file then fails as the
// system fails it there.
class NoProc
{
public:
    explicit NoProc(bool missing = true) { HandlePath::setMissingForTesting(missing); }
    ~NoProc() { HandlePath::setMissingForTesting(false); }
    NoProc(const NoProc &) = delete;
    NoProc &operator=(const NoProc &) = delete;

    // Calls `addRows(end, missing)` twice: with /proc (`end` empty) and
    // without it, so that a table's rows run both ways.
    template <typename AddRows>
    static void bothWays(AddRows addRows)
    {
        addRows(QString(), false);
        addRows(QStringLiteral(" without /proc"), true);
    }
};
