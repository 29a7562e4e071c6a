#include "Latin1Ini.h"

#include <QTemporaryFile>

namespace {

// The bytes, each taken as the character of its value, handed to the
// toolkit's own INI reader as UTF-8: the same keys, groups, quoting and lists.
bool readLatin1Ini(QIODevice &device, QSettings::SettingsMap &map)
{
    QTemporaryFile copy;
    if (!copy.open() || copy.write(QString::fromLatin1(device.readAll()).toUtf8()) < 0 ||
        !copy.flush())
        return false;
    const QSettings ini(copy.fileName(), QSettings::IniFormat);
    for (const QString &key : ini.allKeys())
        map.insert(key, ini.value(key));
    return ini.status() == QSettings::NoError;
}

bool writeNothing(QIODevice &, const QSettings::SettingsMap &)
{
    return false;
}

} // namespace

QSettings::Format latin1IniFormat()
{
    static const QSettings::Format format =
        QSettings::registerFormat(QStringLiteral("ini"), readLatin1Ini, writeNothing);
    return format;
}
