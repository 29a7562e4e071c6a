/*
 * Writes into the session directory a small script that runs one program with quoted arguments and
 * then deletes itself, and starts that script detached in the current working directory. launch()
 * removes any older script under the name and makes the file new-only. It marks the file
 * executable and writes it in the local 8-bit encoding. If writing or starting fails, the file is
 * removed again. A test swaps the starter through setStarter().
 */
#include "CLauncherScript.h"

#include "CSessionDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {
// While this is empty, QProcess::startDetached runs the script.
CLauncherScript::Starter &starterOverride()
{
    static CLauncherScript::Starter starter;
    return starter;
}

bool startDetached(const QString &program, const QString &workingDirectory)
{
    // No arguments: the script itself is the program and carries its own.
    return QProcess::startDetached(program, QStringList(), workingDirectory);
}

#ifdef Q_OS_WIN
const char *const ScriptHead = "@ECHO OFF\n";
const char *const ScriptTail = "\nDEL %0";
#else
const char *const ScriptHead = "#!/bin/sh\n";
// "$0" is the path the script was started by, which is absolute.
const char *const ScriptTail = "\nrm -f -- \"$0\"\n";
#endif
} // namespace

void CLauncherScript::setStarter(Starter starter)
{
    starterOverride() = std::move(starter);
}

QString CLauncherScript::quoted(const QString &word)
{
#ifdef Q_OS_WIN
    // cmd.exe expands %NAME% even inside quotes; doubling the sign keeps it.
    QString text = word;
    // For example, "50%" becomes "50%%"; since "%" is outside the plain set, such a word is always
    // quoted too.
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:\\\\=+,-]+$"));
    if (plain.match(text).hasMatch())
        return text;
    return QLatin1Char('"') + text + QLatin1Char('"');
#else
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@%+=,-]+$"));
    if (plain.match(word).hasMatch())
        return word;
    // Inside single quotes the shell expands nothing; a quote itself is
    // closed, escaped and reopened.
    QString text = word;
    // For example, it's becomes 'it'\''s'.
    text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
#endif
}

QString CLauncherScript::scriptText(const QString &program, const QStringList &arguments)
{
    QStringList words;
    // An empty program gives a script that only deletes itself.
    if (!program.isEmpty()) {
        words << quoted(program);
        for (const QString &argument : arguments)
            words << quoted(argument);
    }
    return QLatin1String(ScriptHead) + words.join(QLatin1Char(' ')) + QLatin1String(ScriptTail);
}

CLauncherScript::Result CLauncherScript::launch(const QString &scriptName, const QString &program,
                                                const QStringList &arguments)
{
    const QString absolutePath = CSessionDirectory::filePath(scriptName);
    // An empty path is taken as a failure to write.
    if (absolutePath.isEmpty())
        return WriteFailed;
    const QFileInfo info(absolutePath);

    // An older script of this run may still be there, its tool running:
    // replaced, not written through.
    if (info.exists() || info.isSymLink())
        QFile::remove(absolutePath);
    QFile file(absolutePath);
    // NewOnly fails where something took the name after the removal, so no existing file is
    // written through.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Text))
        return WriteFailed;
    // The owner may read, write and run the script; group and others may read and run it.
    const QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadUser | QFile::WriteUser | QFile::ExeUser |
                                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                           QFile::ExeOther;
    const QByteArray text = scriptText(program, arguments).toLocal8Bit();
    const bool written = file.setPermissions(permissions) && file.write(text) == text.size();
    file.close();
    // The error is checked after close() too, which catches a failure to flush the written text.
    if (!written || file.error() != QFileDevice::NoError) {
        QFile::remove(absolutePath);
        return WriteFailed;
    }

    const Starter &starter = starterOverride();
    const QString workingDirectory = QDir::currentPath();
    const bool started = starter ? starter(absolutePath, workingDirectory)
                                 : startDetached(absolutePath, workingDirectory);
    if (!started) {
        // A script that never ran cannot delete itself, so it is removed here.
        QFile::remove(absolutePath);
        return StartFailed;
    }
    return Started;
}
