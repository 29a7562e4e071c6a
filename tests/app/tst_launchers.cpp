/*
 * Checks the outside-tool launchers without running any tool. Each launcher writes a shell script
 * into the session folder and hands it to a starter, which init replaces with a recorder that
 * keeps the script's text and reports a chosen outcome. init also moves the current folder and the
 * registry store into a temporary folder. cleanup deletes leftover scripts and undoes those
 * changes. The Java tools are checked for script content, place, permissions and both failure
 * paths. GCFScape is checked for how its registered command value becomes the script's command,
 * and for leaving the store untouched.
 */
#include "CLauncherScript.h"
#include "COutsideTool.h"
#include "CRegistryKey.h"
#include "CSessionDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
using Launch = std::function<QString()>;
}
// Registers the launcher function type so that data rows can carry which launcher a case calls.
Q_DECLARE_METATYPE(Launch)

class TestLaunchers : public QObject
{
    Q_OBJECT

private slots:
    // init installs a recorder as the starter: it stores "program|folder", reads the script text
    // while the file still exists, and returns m_startSucceeds, so a case can make a start fail on
    // demand.
    void init();
    void cleanup();

    void javaTools_data();
    void javaTools();
    void quotedCommand_data();
    void quotedCommand();
    void gcfscapeRegistration_data();
    void gcfscapeRegistration();

private:
    QString readScript(const QString &name) const;
    void registerGcfscape(const QString &value);

    QTemporaryDir *m_dir = nullptr;
    QString m_previousCurrent;
    // Text of each script at the moment it was handed to the starter.
    QStringList m_started;
    // "<program>|<working folder>" of each start.
    QStringList m_startedFrom;
    // What the fake starter returns; init resets it to true for every case.
    bool m_startSucceeds = true;
};

void TestLaunchers::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_previousCurrent = QDir::currentPath();
    // With the current folder inside the temporary folder, a file of the script's name written
    // there in javaTools stands for someone else's file.
    QVERIFY(QDir::setCurrent(m_dir->path()));
    // Redirects CRegistryKey's store to a file inside the temporary folder, so registrations made
    // by a case reach nothing outside it.
    CRegistryKey::setStoreFile(m_dir->filePath(QStringLiteral("store/registry.ini")));
    m_started.clear();
    m_startedFrom.clear();
    m_startSucceeds = true;
    CLauncherScript::setStarter([this](const QString &program, const QString &folder) {
        m_startedFrom << program + QLatin1Char('|') + folder;
        // What the script would run, read while it still exists.
        QFile script(program);
        if (script.open(QIODevice::ReadOnly))
            m_started << QString::fromLocal8Bit(script.readAll());
        return m_startSucceeds;
    });
}

// After a successful fake start the script stays behind, since only a real run would reach its
// closing "rm" line; those scripts are removed here, then init's redirections are undone.
void TestLaunchers::cleanup()
{
    // Scripts a fake start left for their tool to delete.
    QDir session(CSessionDirectory::path());
    for (const QString &name : session.entryList(QDir::Files))
        session.remove(name);
    CLauncherScript::setStarter(nullptr);
    CRegistryKey::setStoreFile(QString());
    QDir::setCurrent(m_previousCurrent);
    delete m_dir;
    m_dir = nullptr;
}

// Returns the text of a script in the session folder, or an empty string when it cannot be opened.
QString TestLaunchers::readScript(const QString &name) const
{
    QFile file(CSessionDirectory::filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

// Writes value as the unnamed value of the GCFScape key under ClassesRoot; a failed create or
// write fails the case but returns only from this helper.
void TestLaunchers::registerGcfscape(const QString &value)
{
    CRegistryKey key;
    QVERIFY(key.create(CRegistryKey::ClassesRoot, QString::fromLatin1(COutsideTool::GcfscapeKey)));
    QVERIFY(key.writeString(QString(), value));
}

// Rows: the launcher to call, the script name it uses, the command line expected inside the
// script, and the tool name used in its warnings.
void TestLaunchers::javaTools_data()
{
    QTest::addColumn<Launch>("launch");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("tool");

    QTest::newRow("Entspy") << Launch(&COutsideTool::launchEntspy) << "run_entspy.bat"
                            << "java -jar ./entspy/entspy.jar"
                            << "Entspy";
    QTest::newRow("Pakrat") << Launch(&COutsideTool::launchPakrat) << "run_pakrat.bat"
                            << "java -jar ./pakrat/pakrat.jar"
                            << "Pakrat";
}

// Three phases with one launcher: a start that succeeds, a start the starter refuses, and a script
// that cannot be written.
void TestLaunchers::javaTools()
{
    QFETCH(Launch, launch);
    QFETCH(QString, script);
    QFETCH(QString, commandLine);
    QFETCH(QString, tool);

    // A script of that name in the current folder, which others may share,
    // is neither run nor touched.
    const QString current = m_dir->filePath(script);
    QFile theirs(current);
    QVERIFY(theirs.open(QIODevice::WriteOnly) && theirs.write("#!/bin/sh\ntheirs\n") > 0);
    theirs.close();

    // Started: the script stays in the session folder for the tool to run
    // and delete, and runs in the current folder.
    QCOMPARE(launch(), QString());
    // The script is a shebang, the command, then a line deleting the script through "$0", so after
    // a real run it removes itself.
    const QString expected =
        QStringLiteral("#!/bin/sh\n") + commandLine + QStringLiteral("\nrm -f -- \"$0\"\n");
    QCOMPARE(m_started, QStringList{expected});
    const QString own = CSessionDirectory::filePath(script);
    // The program started is the session-folder copy, run with the current folder as its working
    // folder, where the relative "./entspy" or "./pakrat" paths then resolve.
    QCOMPARE(m_startedFrom, QStringList{own + QLatin1Char('|') + QDir::currentPath()});
    QCOMPARE(readScript(script), expected);
    QVERIFY(theirs.open(QIODevice::ReadOnly));
    QCOMPARE(theirs.readAll(), QByteArray("#!/bin/sh\ntheirs\n"));
    // Executable by its owner and writable by neither group nor others.
    const QFile::Permissions permissions = QFileInfo(own).permissions();
    QVERIFY(permissions & QFile::ExeOwner);
    QVERIFY(!(permissions & (QFile::WriteGroup | QFile::WriteOther)));

    // Not started: the warning, and no file left.
    m_startSucceeds = false;
    // When the start is refused the launcher deletes its own script.
    QCOMPARE(launch(), QStringLiteral("Unable to start %1 as a detatched process.").arg(tool));
    QVERIFY(!QFileInfo::exists(own));

    // Not written (a folder holds the name): the other warning, nothing started.
    m_started.clear();
    // A folder holding the script's name makes the write fail, so the launch stops before calling
    // the starter.
    QVERIFY(QDir().mkdir(own));
    QCOMPARE(launch(), QStringLiteral("Unable to initialize launcher for %1.").arg(tool));
    QVERIFY(QDir().rmdir(own));
    QVERIFY(m_started.isEmpty());
}

// Rows: the registered value and what quotedCommand should return, which is the first
// double-quoted run with its quotes kept, or empty when no closing quote exists.
void TestLaunchers::quotedCommand_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("command");

    QTest::newRow("program and argument") << "\"C:\\Program Files\\GCFScape\\GCFScape.exe\" \"%1\""
                                          << "\"C:\\Program Files\\GCFScape\\GCFScape.exe\"";
    QTest::newRow("text before") << "x \"a b\" c"
                                 << "\"a b\"";
    QTest::newRow("no quotes") << "C:\\GCFScape\\GCFScape.exe %1" << QString();
    QTest::newRow("one quote") << "\"C:\\GCFScape\\GCFScape.exe %1" << QString();
    // A pair of quotes with nothing inside still counts and is returned as two quote characters.
    QTest::newRow("empty quotes") << "\"\" x"
                                  << "\"\"";
    QTest::newRow("empty") << QString() << QString();
}

void TestLaunchers::quotedCommand()
{
    QFETCH(QString, value);
    QFETCH(QString, command);
    QCOMPARE(COutsideTool::quotedCommand(value), command);
}

// Rows: the value to register, the expected warning (empty on success) and the command line the
// script must then hold.
void TestLaunchers::gcfscapeRegistration_data()
{
    QTest::addColumn<QString>("value"); // empty: not registered
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("commandLine");

    QTest::newRow("not registered")
        << QString() << "GCFScape doesn't appear to be installed." << QString();
    // The program between the double quotes is kept and put in single quotes, because it has a
    // space; the "%1" argument after it is dropped.
    QTest::newRow("quoted program and argument")
        << "\"/opt/GCF Scape/gcfscape\" \"%1\"" << QString() << "'/opt/GCF Scape/gcfscape'";
    // Inside single quotes, sh treats "$(...)" and ";" as part of the name and runs neither.
    QTest::newRow("shell text stays a name")
        << "\"/opt/$(touch x);gcfscape\"" << QString() << "'/opt/$(touch x);gcfscape'";
    QTest::newRow("kept as Unicode") << QString::fromUtf8("\"/opt/ツール/gcfscape\"") << QString()
                                     << QString::fromUtf8("'/opt/ツール/gcfscape'");
    // Nothing between quotes: no script that would run nothing.
    QTest::newRow("no quotes") << "/opt/gcfscape %1"
                               << "Unable to resolve path of GCFScape.exe." << QString();
    QTest::newRow("empty quotes") << "\"\" \"%1\""
                                  << "Unable to resolve path of GCFScape.exe." << QString();
    // 252 characters plus the two quotes make 254, still accepted; letters alone are written
    // without quotes, unlike the spaced, shell-sign and non-ASCII names above.
    QTest::newRow("254 characters") << "\"" + QString(252, QLatin1Char('g')) + "\"" << QString()
                                    << QString(252, QLatin1Char('g'));
    // 253 characters plus the two quotes make 255, refused with the same warning as a value
    // without quotes.
    QTest::newRow("255 characters: too long for the value buffer")
        << "\"" + QString(253, QLatin1Char('g')) + "\""
        << "Unable to resolve path of GCFScape.exe." << QString();
}

void TestLaunchers::gcfscapeRegistration()
{
    QFETCH(QString, value);
    QFETCH(QString, warning);
    QFETCH(QString, commandLine);

    // An empty value leaves GCFScape unregistered, giving the "not installed" warning.
    if (!value.isEmpty())
        registerGcfscape(value);
    // Snapshot of the store taken after any registration, compared with its bytes after the
    // launch.
    const QString storeFile = CRegistryKey::storeFile();
    QByteArray storeBefore;
    QFile store(storeFile);
    if (store.open(QIODevice::ReadOnly))
        storeBefore = store.readAll();
    store.close();

    QCOMPARE(COutsideTool::launchGcfscape(), warning);
    // On success exactly one script with the expected command was started; on failure nothing was
    // started and no run_gcfscape.bat is left in the session folder.
    if (warning.isEmpty()) {
        QCOMPARE(m_started, QStringList{QStringLiteral("#!/bin/sh\n") + commandLine +
                                        QStringLiteral("\nrm -f -- \"$0\"\n")});
    } else {
        QVERIFY(m_started.isEmpty());
        QVERIFY(
            !QFileInfo::exists(CSessionDirectory::filePath(QStringLiteral("run_gcfscape.bat"))));
    }
    // Looking up the registration never writes the store.
    QByteArray storeAfter;
    if (store.open(QIODevice::ReadOnly))
        storeAfter = store.readAll();
    QCOMPARE(storeAfter, storeBefore);
}

QTEST_GUILESS_MAIN(TestLaunchers)
#include "tst_launchers.moc"
