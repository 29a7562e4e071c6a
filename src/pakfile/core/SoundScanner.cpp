/*
 * Turns the wave lines of a sound script into sound entries. Each line is split into key and
 * value, and at most two leading sound characters are stripped. The value is then cleaned and
 * given the "sound/" prefix, and the path is recorded only when isFollowable accepts it.
 */
#include "SoundScanner.h"

#include "CScanFoundList.h"
#include "CScanRecord.h"
#include "ScanPath.h"
#include "functions.h"

namespace {

const QString WaveKey = QStringLiteral("wave");
const QString SoundPrefix = QStringLiteral("sound/");
constexpr int MaxSoundCharacters = 2;

// Only the first character of each key counts, and an empty key matches nothing.
bool isSoundCharacter(QChar c, const QStringList &keys)
{
    for (const QString &key : keys) {
        if (!key.isEmpty() && key.at(0) == c)
            return true;
    }
    return false;
}

} // namespace

void scanSoundScript(const QByteArray &bytes, CScanFoundList &found, const QStringList &soundKeys)
{
    const std::unique_ptr<CScanRecord> record = splitLines(bytes);
    QString key, value, comment;
    for (const QByteArray &line : std::as_const(record->lines)) {
        parseKeyValue(QString::fromLatin1(line), key, value, comment);
        if (key.compare(WaveKey, Qt::CaseInsensitive) != 0 || value.isEmpty())
            continue;
        // With keys "*" and "#", the value "*#*x.wav" loses only its first two characters, which
        // leaves "*x.wav".
        int strip = 0;
        while (strip < MaxSoundCharacters && strip < value.size() &&
               isSoundCharacter(value.at(strip), soundKeys))
            ++strip;
        value.remove(0, strip);
        ScanPath::clean(value);
        // A value made only of sound characters, separators or blanks is skipped.
        if (value.isEmpty())
            continue;
        const QString path = SoundPrefix + value;
        if (ScanPath::isFollowable(path))
            found.add(path);
    }
}

bool scanSoundScriptFile(const QString &path, CScanFoundList &found, const QStringList &soundKeys,
                         QString *reason)
{
    QByteArray bytes;
    if (!ScanPath::readWhole(path, bytes, reason))
        return false;
    scanSoundScript(bytes, found, soundKeys);
    return true;
}
