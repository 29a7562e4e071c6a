#pragma once

#include <QSettings>

// The INI format as "./zura.ini" has always been read: one byte per character
// (Latin-1) in keys and values, where QSettings now reads INI files as UTF-8.
// Read-only: writing in it fails.
QSettings::Format latin1IniFormat();
