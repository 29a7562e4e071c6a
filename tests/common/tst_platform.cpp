/*
 * Tests a registry kept as a sectioned text file, a launcher that writes a self-deleting shell
 * script and starts it, a file opener that looks up desktop associations, and a per-run session
 * folder. init gives every test function a fresh temporary folder and points the registry store at
 * a file inside it. cleanup clears the store path, the starter and the opener again, so a fake
 * installed by one test never reaches the next. Most tests swap the starter or opener for a lambda
 * that records its calls, so no program runs except in the test that leaves the starter unset.
 * Each *_data method fills rows that its test fetches by column name.
 */
#include "CDesktopFile.h"
#include "CLauncherScript.h"
#include "CRegistryKey.h"
#include "CSessionDirectory.h"
#include "PrivateDesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registryRoundTrip_data();
    void registryRoundTrip();
    void registryKeyMustExist();
    void registryReadOnlyRefusesWrites();
    void registryHandEditedValues_data();
    void registryHandEditedValues();
    void registryHandEditedStrings_data();
    void registryHandEditedStrings();
    void registryFileLayout();

    void scriptQuoting_data();
    void scriptQuoting();
    void launchWritesScriptAndStarts();
    void launchFailuresLeaveNoFile();
    void launchReplacesLinkInsteadOfFollowingIt();
    void launchedScriptRunsAndDeletesItself();

    void desktopOpenHandsOverAbsolutePath();
    void desktopAssociations_data();
    void desktopAssociations();
    void sessionDirectoryIsPrivate();
    void temporaryFolderOfAMissingTmpdir();
    void sessionFilePathStaysInside_data();
    void sessionFilePathStaysInside();

private:
    // Owned here: created in init and deleted in cleanup, so each test function starts with an
    // empty folder and no registry file until something is written.
    QTemporaryDir *m_dir = nullptr;
    // The registry file for the current test; init hands this path to CRegistryKey::setStoreFile.
    QString storePath() const { return m_dir->filePath(QStringLiteral("registry.ini")); }
    void writeStore(const QByteArray &text);
    QByteArray readStore() const;
    void writeFile(const QString &relativePath, const QByteArray &text);
};

// Creates missing parent folders first, so nested paths such as "data-home/applications/x.desktop"
// can be written in one call; a failed QVERIFY records the failure and returns from this helper
// only.
void TestPlatform::writeFile(const QString &relativePath, const QByteArray &text)
{
    const QString path = m_dir->filePath(relativePath);
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

void TestPlatform::writeStore(const QByteArray &text)
{
    writeFile(QStringLiteral("registry.ini"), text);
}

// Yields an empty array when the file cannot be opened, for instance when nothing has been stored
// yet.
QByteArray TestPlatform::readStore() const
{
    QFile file(storePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestPlatform::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // From here on every CRegistryKey in the test reads and writes only this test's file.
    CRegistryKey::setStoreFile(storePath());
}

void TestPlatform::cleanup()
{
    // cleanup runs after each test function, so resetting these hooks keeps lambdas that capture
    // locals of a finished test from being called later.
    CRegistryKey::setStoreFile(QString());
    CLauncherScript::setStarter(nullptr);
    CDesktopFile::setOpener(nullptr);
    delete m_dir;
    m_dir = nullptr;
}

void TestPlatform::registryRoundTrip_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("number");

    // Rows with an empty text column store a number; the rest store a string. The "default value"
    // row uses an empty name, which addresses the key's default value.
    QTest::newRow("comma in name") << "Software\\Valve\\Hammer\\Splitter"
                                   << "DrawType0,1" << QString() << quint32(11);
    QTest::newRow("space in key") << "Software\\Valve\\Hammer\\3D Views"
                                  << "BackPlane" << QString() << quint32(4294967295u);
    QTest::newRow("default value")
        << "\\Applications\\GCFScape.exe\\shell\\open\\command" << QString()
        << "\"C:\\GCFScape\\gcfscape.exe\" \"%1\"" << quint32(0);
    QTest::newRow("slashes and percent in name") << "A/B"
                                                 << "x/y\\z%2F"
                                                 << "v" << quint32(0);
    QTest::newRow("non-ASCII text")
        << "Software\\Tëst"
        << "Pfad" << QString::fromUtf8("C:\\Ünïcode\\ツール.exe") << quint32(0);
}

void TestPlatform::registryRoundTrip()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(quint32, number);

    CRegistryKey writer;
    QVERIFY(writer.create(CRegistryKey::CurrentUser, key));
    // An empty text column picks the DWORD path, e.g. "comma in name" writes 11 under
    // "DrawType0,1".
    if (text.isEmpty())
        QVERIFY(writer.writeDword(name, number));
    else
        QVERIFY(writer.writeString(name, text));

    CRegistryKey reader;
    QVERIFY(reader.open(CRegistryKey::CurrentUser, key, CRegistryKey::ReadOnly));
    QString readText;
    quint32 readNumber = 0;
    if (text.isEmpty()) {
        QVERIFY(reader.readDword(name, &readNumber));
        QCOMPARE(readNumber, number);
        // Every value has one type, so reading it as the other type has to fail.
        QVERIFY(!reader.readString(name, &readText)); // the other type
    } else {
        QVERIFY(reader.readString(name, &readText));
        QCOMPARE(readText, text);
        QVERIFY(!reader.readDword(name, &readNumber));
    }
    // Roots are separate trees.
    QVERIFY(!CRegistryKey().open(CRegistryKey::ClassesRoot, key));
}

void TestPlatform::registryKeyMustExist()
{
    CRegistryKey key;
    // Nothing has been created yet, so opening an existing key fails.
    QVERIFY(!key.open(CRegistryKey::CurrentUser, QStringLiteral("Software\\Valve\\Hammer")));
    QVERIFY(!key.isOpen());
    quint32 value = 0;
    QVERIFY(!key.readDword(QStringLiteral("x"), &value));
    QVERIFY(!key.writeDword(QStringLiteral("x"), 1));
    // The failed open, read and write must not create the store file.
    QVERIFY(!QFile::exists(storePath()));

    // A parent of a key with values opens; a missing value in an open key
    // does not read.
    CRegistryKey child;
    QVERIFY(child.create(CRegistryKey::CurrentUser,
                         QStringLiteral("Software\\Valve\\Hammer\\Splitter")));
    QVERIFY(child.writeDword(QStringLiteral("DrawType0,0"), 2));
    // Slash and doubled backslash act as one separator here, and a key that exists only as the
    // parent of Splitter still opens.
    QVERIFY(key.open(CRegistryKey::CurrentUser, QStringLiteral("Software/Valve\\\\Hammer")));
    // The value lives in the child key, not in the parent.
    QVERIFY(!key.readDword(QStringLiteral("DrawType0,0"), &value));
}

void TestPlatform::registryReadOnlyRefusesWrites()
{
    CRegistryKey key;
    QVERIFY(key.create(CRegistryKey::ClassesRoot, QStringLiteral("K")));
    QVERIFY(key.writeString(QString(), QStringLiteral("old")));
    // Opening an already open key again reopens it read-only.
    QVERIFY(key.open(CRegistryKey::ClassesRoot, QStringLiteral("K"), CRegistryKey::ReadOnly));
    QVERIFY(!key.writeString(QString(), QStringLiteral("new")));
    // A text that would read back as a number is refused, not mangled.
    QVERIFY(key.create(CRegistryKey::ClassesRoot, QStringLiteral("K")));
    QVERIFY(!key.writeString(QString(), QStringLiteral("dword:00000001")));
    QString value;
    QVERIFY(key.readString(QString(), &value));
    // Neither refused write touched the stored value.
    QCOMPARE(value, QStringLiteral("old"));
}

void TestPlatform::registryHandEditedValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("readsNumber");
    QTest::addColumn<quint32>("number");

    QTest::newRow("space inside") << QByteArray("v=dword:0000dd b4") << false << quint32(0);
    // 0x0000ddb4 = 0xdd*256 + 0xb4 = 221*256 + 180 = 56756.
    QTest::newRow("valid") << QByteArray("v=dword:0000ddb4") << true << quint32(56756);
    // Nine hex digits exceed 32 bits, so the value is refused rather than cut down.
    QTest::newRow("too long for 32 bits") << QByteArray("v=dword:100000000") << false << quint32(0);
    QTest::newRow("one digit") << QByteArray("v=dword:1") << true << quint32(1);
    // Fewer than eight digits and mixed letter case are both accepted.
    QTest::newRow("five digits") << QByteArray("v=dword:BaCe0") << true << quint32(0xbace0);
    QTest::newRow("no digits") << QByteArray("v=dword:") << false << quint32(0);
    QTest::newRow("hex prefix") << QByteArray("v=dword:0x1") << false << quint32(0);
    QTest::newRow("not hex") << QByteArray("v=dword:zzzzzzzz") << false << quint32(0);
    // A line without the "dword:" prefix holds no number.
    QTest::newRow("list") << QByteArray("v=a, b") << false << quint32(0);
}

void TestPlatform::registryHandEditedValues()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, readsNumber);
    QFETCH(quint32, number);

    QFile file(storePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[HKEY_CURRENT_USER]\n" + line + "\n");
    file.close();

    CRegistryKey key;
    QVERIFY(key.open(CRegistryKey::CurrentUser, QString()));
    quint32 value = 0;
    QCOMPARE(key.readDword(QStringLiteral("v"), &value), readsNumber);
    // On refused rows the output must stay 0, so the reader writes its out-parameter only on
    // success.
    QCOMPARE(value, number);
}

void TestPlatform::registryHandEditedStrings_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // empty: not readable as a string

    const QByteArray key =
        "[HKEY_CLASSES_ROOT\\Applications\\GCFScape.exe\\shell\\open\\command]\n";
    // "@" names the default value, which is read with an empty name; quotes, backslashes and %1
    // come back verbatim.
    QTest::newRow("quotes, backslashes and %1")
        << key + "@=\"C:\\Program Files\\GCFScape\\GCFScape.exe\" \"%1\"\n"
        << QString() << "\"C:\\Program Files\\GCFScape\\GCFScape.exe\" \"%1\"";
    // Blanks around "=" and at the end of the line are trimmed, and so is the "\r" of a Windows
    // line end.
    QTest::newRow("blanks around, Windows line end")
        << key + "@ = \"/opt/gcf scape/gcfscape\" \"%1\"  \r\n"
        << QString() << "\"/opt/gcf scape/gcfscape\" \"%1\"";
    // Root, key and value names match regardless of letter case, "/" counts as "\", and only the
    // first "=" splits the name from the value.
    QTest::newRow("letter case, = in the value")
        << QByteArray("[hkey_classes_root\\APPLICATIONS\\gcfscape.exe/shell\\open\\Command]\n"
                      "Path=a=b;c\n")
        << "path"
        << "a=b;c";
    // A quoted "@" is an ordinary name and a line starting with ";" is a comment, so the default
    // value stays unset.
    QTest::newRow("quoted @ is a name, not the default") << key + "\"@\"=named\n;@=comment\n"
                                                         << QString() << QString();
}

void TestPlatform::registryHandEditedStrings()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, name);
    QFETCH(QString, value);

    writeStore(text);
    CRegistryKey key;
    // The leading backslash of the key path still matches a section written without one.
    QVERIFY(key.open(CRegistryKey::ClassesRoot,
                     QStringLiteral("\\Applications\\GCFScape.exe\\shell\\open\\command"),
                     CRegistryKey::ReadOnly));
    QString read;
    // An empty expected value means the read must fail and leave the string empty.
    QCOMPARE(key.readString(name, &read), !value.isEmpty());
    QCOMPARE(read, value);
}

void TestPlatform::registryFileLayout()
{
    // A hand-made file: its comment, order and blank lines stay; a new value
    // joins its key's section, a changed one changes in place, a new key
    // gets a section of its own at the end.
    writeStore("; mine\n"
               "[HKEY_CURRENT_USER\\Software\\A]\n"
               "x=1\n"
               "\n"
               "[HKEY_CURRENT_USER\\Software\\B]\n"
               "y=2\n");
    CRegistryKey key;
    QVERIFY(key.create(CRegistryKey::CurrentUser, QStringLiteral("Software/A")));
    QVERIFY(key.writeDword(QStringLiteral("z"), 3));
    // "software\b" finds the existing section B despite the letter case, and writing "Y" replaces
    // "y=2" in place under the new spelling.
    QVERIFY(key.create(CRegistryKey::CurrentUser, QStringLiteral("software\\b")));
    QVERIFY(key.writeString(QStringLiteral("Y"), QStringLiteral("\"q\" \\ %1")));
    // A new key is appended after a blank line at the end of the file.
    QVERIFY(key.create(CRegistryKey::ClassesRoot, QStringLiteral("C")));
    // The empty name is stored as a bare @, while a value actually named "@" is written quoted so
    // the two stay apart.
    QVERIFY(key.writeString(QString(), QStringLiteral("d")));
    QVERIFY(key.writeString(QStringLiteral("@"), QStringLiteral("e")));
    // A line break would smuggle a key of its own into the file.
    QVERIFY(!key.writeString(QStringLiteral("f"), QStringLiteral("x\n[HKEY_CLASSES_ROOT\\Evil]")));
    // The string is stored unquoted, and the refused multi-line write left no trace.
    QCOMPARE(readStore(), QByteArray("; mine\n"
                                     "[HKEY_CURRENT_USER\\Software\\A]\n"
                                     "x=1\n"
                                     "z=dword:00000003\n"
                                     "\n"
                                     "[HKEY_CURRENT_USER\\Software\\B]\n"
                                     "Y=\"q\" \\ %1\n"
                                     "\n"
                                     "[HKEY_CLASSES_ROOT\\C]\n"
                                     "@=d\n"
                                     "\"@\"=e\n"));
}

void TestPlatform::scriptQuoting_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("commandLine");

    // Words without shell-special characters stay bare.
    QTest::newRow("plain words") << "java" << QStringList{"-jar", "./entspy/entspy.jar"}
                                 << "java -jar ./entspy/entspy.jar";
    // A word containing a space is wrapped in single quotes.
    QTest::newRow("spaces") << "/opt/GCF Scape/gcfscape" << QStringList()
                            << "'/opt/GCF Scape/gcfscape'";
    // Single quotes turn $( ) and backticks into plain text; an embedded quote closes the quoting,
    // adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
    QTest::newRow("substitution stays text")
        << "/x/$(touch pwned)`id`" << QStringList{"a;b", "it's"}
        << "'/x/$(touch pwned)`id`' 'a;b' 'it'\\''s'";
    // Without a program the arguments are dropped and the command line is empty, though the script
    // around it is still produced.
    QTest::newRow("no program") << QString() << QStringList{"ignored"} << QString();
}

void TestPlatform::scriptQuoting()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QString, commandLine);
#ifdef Q_OS_WIN
    QSKIP("POSIX script text");
#endif
    // The script is a shebang, the command line and then rm -f -- "$0", which deletes the script
    // once the command has returned; "--" stops a path starting with "-" from being read as an
    // option.
    QCOMPARE(CLauncherScript::scriptText(program, arguments),
             QStringLiteral("#!/bin/sh\n") + commandLine + QStringLiteral("\nrm -f -- \"$0\"\n"));
}

void TestPlatform::launchWritesScriptAndStarts()
{
    QString startedProgram, startedIn;
    // The starter receives the script path and a working folder; returning true reports a
    // successful start.
    CLauncherScript::setStarter([&](const QString &program, const QString &directory) {
        startedProgram = program;
        startedIn = directory;
        return true;
    });
    const QString name = QStringLiteral("run_tool.bat");
    const QString script = CSessionDirectory::filePath(name);
    // An old script of the same name is replaced.
    QFile old(script);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content is longer than the new script, so leftover bytes would show up if the file
    // were not truncated or replaced.
    old.write("old contents that are longer than the new ones ...............................");
    old.close();
    // The old file is writable by others; the new script must not keep that bit.
    QVERIFY(old.setPermissions(old.permissions() | QFile::WriteOther));

    QCOMPARE(CLauncherScript::launch(name, QStringLiteral("java"), {QStringLiteral("-jar")}),
             CLauncherScript::Started);
    QCOMPARE(startedProgram, script);
    // The script is started in the current folder.
    QCOMPARE(startedIn, QDir::currentPath());
    QFile file(script);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(file.readAll()),
             CLauncherScript::scriptText(QStringLiteral("java"), {QStringLiteral("-jar")}));
    const QFile::Permissions permissions = file.permissions();
    QVERIFY(permissions & QFile::ExeOwner);
    QVERIFY(permissions & QFile::WriteOwner);
    QVERIFY(!(permissions & (QFile::WriteOther | QFile::WriteGroup)));
    QVERIFY(file.remove());
}

void TestPlatform::launchFailuresLeaveNoFile()
{
    int starts = 0;
    // A starter that always fails, counting how often it is asked.
    CLauncherScript::setStarter([&](const QString &, const QString &) {
        ++starts;
        return false;
    });
    const QString name = QStringLiteral("run_tool.bat");
    // After a failed start the written script is removed again.
    QCOMPARE(CLauncherScript::launch(name, QStringLiteral("tool"), {}),
             CLauncherScript::StartFailed);
    QCOMPARE(starts, 1);
    QVERIFY(!QFileInfo::exists(CSessionDirectory::filePath(name)));

    // A name that would leave the session folder is no script's.
    QCOMPARE(CLauncherScript::launch(QStringLiteral(".."), QStringLiteral("tool"), {}),
             CLauncherScript::WriteFailed);
    // The bad name is refused before any start is attempted.
    QCOMPARE(starts, 1);
}

void TestPlatform::launchReplacesLinkInsteadOfFollowingIt()
{
    CLauncherScript::setStarter([](const QString &, const QString &) { return true; });
    const QString victim = m_dir->filePath(QStringLiteral("victim.txt"));
    QFile file(victim);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    const QString name = QStringLiteral("run_link.bat");
    const QString script = CSessionDirectory::filePath(name);
    // Puts a symbolic link at the script's path pointing at the victim file; the test is skipped
    // where links cannot be made.
    if (!QFile::link(victim, script))
        QSKIP("no symbolic links here");

    QCOMPARE(CLauncherScript::launch(name, QStringLiteral("tool"), {}), CLauncherScript::Started);
    QVERIFY(!QFileInfo(script).isSymLink());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The victim kept its contents, so launch wrote a new file in place of the link instead of
    // writing through it.
    QCOMPARE(file.readAll(), QByteArray("keep me"));
    QVERIFY(QFile::remove(script));
}

void TestPlatform::launchedScriptRunsAndDeletesItself()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX shell");
#endif
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (touch.isEmpty())
        QSKIP("no touch");
    // The script's relative paths name the current folder, as before.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const QString name = QStringLiteral("run_touch.bat");
    // The argument contains $(x); the expected file is named literally "it ran $(x)", which only
    // appears if the shell does not expand it.
    const auto result = CLauncherScript::launch(name, touch, {QStringLiteral("it ran $(x)")});
    // The folder is restored before any check, so a failing check cannot leave the process inside
    // m_dir, which cleanup deletes.
    QVERIFY(QDir::setCurrent(previous));
    QCOMPARE(result, CLauncherScript::Started);
    // The script runs on its own, so wait up to 10 s both for touch to create the file and for the
    // script to delete itself.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(m_dir->filePath(QStringLiteral("it ran $(x)"))) &&
                                 !QFileInfo::exists(CSessionDirectory::filePath(name)),
                             10000);
}

void TestPlatform::desktopOpenHandsOverAbsolutePath()
{
    const PrivateDesktop desktop(m_dir->path());
    QVERIFY(desktop.write("data-home/applications/viewer.desktop",
                          "[Desktop Entry]\nMimeType=text/plain;\n"));
    QStringList opened;
    CDesktopFile::setOpener([&](const QString &path) {
        opened << path;
        return true;
    });
    // An empty path, a missing file and a folder all give NoFile without ever calling the opener.
    QCOMPARE(CDesktopFile::open(QString()), CDesktopFile::NoFile);
    QCOMPARE(CDesktopFile::open(m_dir->filePath(QStringLiteral("missing.txt"))),
             CDesktopFile::NoFile);
    QCOMPARE(CDesktopFile::open(m_dir->path()), CDesktopFile::NoFile);
    QVERIFY(opened.isEmpty());

    // The name holds shell-special characters and is passed as a path relative to the current
    // folder.
    const QString name = QStringLiteral("notes; rm -rf ~.txt");
    QFile file(m_dir->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    const CDesktopFile::Result result = CDesktopFile::open(name);
    QDir::setCurrent(previous);
    QCOMPARE(result, CDesktopFile::Opened);
    // The opener gets the file's absolute path, with the name unchanged.
    QCOMPARE(opened, QStringList{QFileInfo(file).absoluteFilePath()});
}

void TestPlatform::desktopAssociations_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("setting"); // relative path in the test folder
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("opened");

    // The desktop entry declares text/html and text/plain.
    const QByteArray entry = "[Desktop Entry]\nMimeType=text/html;text/plain;\n";
    // A .bin file matches neither declared type, so no application is found.
    QTest::newRow("nothing associated")
        << "entry.bin"
        << "data-home/applications/viewer.desktop" << entry << false;
    // A desktop file in a subfolder of applications under the system data folder is still found.
    QTest::newRow("system desktop file in a subfolder")
        << "entry.txt"
        << "data-dirs/applications/kde/viewer.desktop" << entry << true;
    // A .c file matches through a type that counts as a kind of text/plain.
    QTest::newRow("a type it belongs to")
        << "entry.c"
        << "data-home/applications/viewer.desktop" << entry << true;
    // A user default in mimeapps.list names the application for text/plain.
    QTest::newRow("user's default")
        << "entry.txt"
        << "config-home/mimeapps.list"
        << QByteArray("[Default Applications]\ntext/plain=viewer.desktop\n") << true;
}

void TestPlatform::desktopAssociations()
{
    QFETCH(QString, file);
    QFETCH(QString, setting);
    QFETCH(QByteArray, text);
    QFETCH(bool, opened);
#if !defined(Q_OS_UNIX) || defined(Q_OS_DARWIN)
    QSKIP("freedesktop.org associations");
#endif
    const PrivateDesktop desktop(m_dir->path());
    QVERIFY(desktop.write(setting, text));
    // Binary content with a .txt name still opens in the matching rows, so the match goes by file
    // name.
    writeFile(file, QByteArray("\0\1\2\3", 4));
    int openings = 0;
    CDesktopFile::setOpener([&](const QString &) { return ++openings > 0; });
    QCOMPARE(CDesktopFile::open(m_dir->filePath(file)),
             opened ? CDesktopFile::Opened : CDesktopFile::NoApplication);
    // The opener runs exactly once when an application is found and never otherwise.
    QCOMPARE(openings, int(opened));
}

void TestPlatform::sessionDirectoryIsPrivate()
{
    const QString path = CSessionDirectory::path();
    QVERIFY(!path.isEmpty());
    // A second call returns the same folder, so one folder serves the whole run.
    QCOMPARE(CSessionDirectory::path(), path); // one per run
    const QFileInfo info(path);
    QVERIFY(info.isDir());
    // Only owner bits may be set: no group or other access.
    QCOMPARE(info.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::Permissions());
}

void TestPlatform::temporaryFolderOfAMissingTmpdir()
{
    // Qt answers "" for it, and "" + "/name" would be a file in "/".
    const QByteArray saved = qgetenv("TMPDIR");
    // Points TMPDIR at a folder that does not exist.
    qputenv("TMPDIR", QFile::encodeName(m_dir->filePath(QStringLiteral("missing"))));
    const QString folder = CSessionDirectory::temporaryFolder();
    // Restored before comparing, so a failed check cannot leave the changed variable behind.
    qputenv("TMPDIR", saved);
    // The fallback is /tmp when it is a folder and an empty string otherwise.
    QCOMPARE(folder,
             QFileInfo(QStringLiteral("/tmp")).isDir() ? QStringLiteral("/tmp") : QString());
}

void TestPlatform::sessionFilePathStaysInside_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");

    // Only the last path component is kept, whether "/" or "\" separates it, so climbing out with
    // ".." ends as plain "passwd"; "a/..", "a/" and an empty name have no file name and give an
    // empty path.
    QTest::newRow("plain") << "notes.txt"
                           << "notes.txt";
    QTest::newRow("package folders") << "materials\\dev/readme.txt"
                                     << "readme.txt";
    QTest::newRow("climbing") << "../../etc/passwd"
                              << "passwd";
    QTest::newRow("dot dot") << "a/.." << QString();
    QTest::newRow("folder only") << "a/" << QString();
    QTest::newRow("empty") << QString() << QString();
}

void TestPlatform::sessionFilePathStaysInside()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    const QString path = CSessionDirectory::filePath(name);
    if (fileName.isEmpty()) {
        QVERIFY(path.isEmpty());
        return;
    }
    // A kept name always lands directly inside the session folder.
    QCOMPARE(path, CSessionDirectory::path() + QLatin1Char('/') + fileName);
}

// Runs all the slots above under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestPlatform)
#include "tst_platform.moc"
