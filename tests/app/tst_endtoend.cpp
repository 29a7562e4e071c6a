// Runs the real program, headless (see CStartup): prompts and start-up
// traces arrive on standard error as lines.
#include "../package/MapBuilder.h"
#include "../particle/PcfBuilder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// One bound for every wait: a first start, a forwarding second start and each awaited line.
const int StartTimeoutMs = 60000;
}

// Each case installs the program into a fresh temporary folder, starts it as a child process with
// a fixed environment and judges it only by its standard-error lines and exit status.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startWithoutArgumentsShowsTheWindow();
    void secondStartForwardsToTheFirst();
    void commandLineFilesAtStartUp();
    void earlyStops_data();
    void earlyStops();
    void setCurrentMovesOnlyTheProgramPath();

private:
    // The program as a link in `folder` (created), so that the folder is the
    // program's own; with `configuration` the shipped "zedidavurur.ini" too.
    QString install(const QString &folder, bool configuration = true);
    QProcess *start(const QString &program, const QStringList &arguments,
                    const QString &workingDirectory);
    QStringList lines(QProcess *process);
    bool waitForLine(QProcess *process, const QString &line);
    void writeFile(const QString &path, const QByteArray &bytes);

    QTemporaryDir *m_dir = nullptr;
    QList<QProcess *> m_processes;
    QHash<QProcess *, QByteArray> m_stderr;
};

void TestEndToEnd::init()
{
    m_dir = new QTemporaryDir;
    // An invalid temporary folder fails the case here, before any process is started.
    QVERIFY(m_dir->isValid());
    // The instance's lock and socket live here, away from a real instance.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("runtime")));
    // Owner-only access (0700), the mode the XDG base directory rules ask of a runtime folder; Qt
    // warns when such a folder is more open.
    QVERIFY(QFile::setPermissions(m_dir->filePath(QStringLiteral("runtime")),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestEndToEnd::cleanup()
{
    // Children still running, such as a first instance that serves later starts, are killed and
    // waited for up to ten seconds, so none outlives the folder deleted below.
    for (QProcess *process : std::as_const(m_processes)) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
        delete process;
    }
    m_processes.clear();
    // Captured output is keyed by process pointers that were just deleted, so it is cleared with
    // them.
    m_stderr.clear();
    delete m_dir;
    m_dir = nullptr;
}

// Returns the path of a symbolic link "ostrel" to the built executable inside the created folder,
// or an empty string when the link fails; with configuration the ini file is copied beside it.
QString TestEndToEnd::install(const QString &folder, bool configuration)
{
    const QString directory = m_dir->filePath(folder);
    QDir().mkpath(directory);
    const QString program = directory + QStringLiteral("/ostrel");
    if (!QFile::link(QStringLiteral(OSTREL_EXECUTABLE), program))
        return QString();
    // Without the copy the program is expected to stop early, as earlyStops checks.
    if (configuration)
        QFile::copy(QStringLiteral(OSTREL_CONFIGURATION),
                    directory + QStringLiteral("/zedidavurur.ini"));
    return program;
}

QProcess *TestEndToEnd::start(const QString &program, const QStringList &arguments,
                              const QString &workingDirectory)
{
    // Owned through m_processes and deleted in cleanup.
    auto *process = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform plugin lets windows be created and shown with no display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("OSTREL_HEADLESS"), QStringLiteral("1"));
    // Moves the instance lock and socket into the private runtime folder, so starts within one
    // case find each other and never reach an instance outside the test.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_dir->filePath(QStringLiteral("runtime")));
    // Keeps the file named by OSTREL_REGISTRY_FILE inside the temporary folder; it does not exist
    // when a case begins.
    environment.insert(QStringLiteral("OSTREL_REGISTRY_FILE"),
                       m_dir->filePath(QStringLiteral("registry.ini")));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(workingDirectory);
    // Only standard error is captured; separate channels keep standard output out of the compared
    // lines.
    process->setProcessChannelMode(QProcess::SeparateChannels);
    // Collects standard error as it arrives, so the child never blocks on a full pipe and its
    // lines remain readable after it has exited.
    connect(process, &QProcess::readyReadStandardError, this,
            [this, process] { m_stderr[process] += process->readAllStandardError(); });
    // start() returns at once; whether the program really came up shows only through the later
    // waits.
    process->start(program, arguments);
    m_processes << process;
    return process;
}

// Appends any unread bytes, then splits everything so far at newlines; contains() compares whole
// strings, so a half-written last line never matches an expected one.
QStringList TestEndToEnd::lines(QProcess *process)
{
    m_stderr[process] += process->readAllStandardError();
    // Decoded with the local 8-bit codec, so the non-ASCII path compares equal when the program
    // writes it in that encoding.
    return QString::fromLocal8Bit(m_stderr.value(process)).split(QLatin1Char('\n'));
}

// Polls every 20 ms through QTest::qWait, which runs the event loop so the readyRead slot keeps
// collecting; true once the exact line appears, false after StartTimeoutMs or if the process ends
// without it.
bool TestEndToEnd::waitForLine(QProcess *process, const QString &line)
{
    QElapsedTimer timer;
    timer.start();
    while (!lines(process).contains(line)) {
        if (timer.elapsed() > StartTimeoutMs || process->state() == QProcess::NotRunning)
            return lines(process).contains(line);
        QTest::qWait(20);
    }
    return true;
}

// Creates missing parent folders; a failed open fails the case but returns only from this helper,
// so the caller carries on.
void TestEndToEnd::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file is closed when it leaves scope, so its bytes are on disk before any program starts.
    file.write(bytes);
}

void TestEndToEnd::startWithoutArgumentsShowsTheWindow()
{
    const QString program = install(QStringLiteral("app"));
    QProcess *first = start(program, {}, m_dir->path());
    // The output pane is the one sub-window.
    QVERIFY2(waitForLine(first, QStringLiteral("ostrel: started, 1 windows")),
             qPrintable(lines(first).join('\n')));
    QVERIFY(lines(first).contains(QStringLiteral("ostrel: main window shown")));
    // The first instance keeps running to serve later starts; cleanup kills it.
    QCOMPARE(first->state(), QProcess::Running);
}

// A second start from another folder forwards its four arguments to the running first instance and
// exits without a window; the first resolves them against the second's folder and opens or rejects
// each in order.
void TestEndToEnd::secondStartForwardsToTheFirst()
{
    const QString program = install(QStringLiteral("app"));
    const QByteArray material = "\"UnlitGeneric\"\n{\n}\n";
    writeFile(m_dir->filePath(QStringLiteral("one/materials/two.vmt")), material);
    writeFile(m_dir->filePath(QStringLiteral("two/materials/two.vmt")), material);
    writeFile(m_dir->filePath(QStringLiteral("two/maps/m.bsp")), MapFixture().build());
    const QString nonAscii = m_dir->filePath(QString::fromUtf8("Ünïcode ツール.vmt"));
    writeFile(nonAscii, material);

    // Started from "one", whose own materials/two.vmt must not be the file opened.
    QProcess *first = start(program, {}, m_dir->filePath(QStringLiteral("one")));
    QVERIFY(waitForLine(first, QStringLiteral("ostrel: started, 1 windows")));

    // Started from another folder: relative names mean that folder's files,
    // and the running instance gets them as absolute paths.
    QProcess *second =
        start(program,
              {QStringLiteral("materials/two.vmt"), QStringLiteral("maps/../maps/m.bsp"),
               QStringLiteral("gone.vmt"), nonAscii},
              m_dir->filePath(QStringLiteral("two")));
    QVERIFY(second->waitForFinished(StartTimeoutMs));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    // All four are forwarded, the missing one too: the first instance checks existence and reports
    // it in its output pane.
    QVERIFY(lines(second).contains(QStringLiteral("ostrel: forwarded 4 files")));
    QVERIFY(!lines(second).contains(QStringLiteral("ostrel: main window shown")));

    // Relative names resolve against "two", and "maps/../maps/m.bsp" collapses to
    // "two/maps/m.bsp".
    const QString two = m_dir->filePath(QStringLiteral("two/materials/two.vmt"));
    const QString map = m_dir->filePath(QStringLiteral("two/maps/m.bsp"));
    const QString gone = m_dir->filePath(QStringLiteral("two/gone.vmt"));
    // An empty message comes first, then for each file its message and outcome; windows go from 1
    // to 2, 3, stay at 3 for the missing file, then reach 4.
    const QStringList expected{
        QStringLiteral("ostrel: message \"\""),
        QStringLiteral("ostrel: message \"%1\"").arg(two),
        QStringLiteral("ostrel: opened \"%1\" in VVMT, 2 windows").arg(two),
        QStringLiteral("ostrel: message \"%1\"").arg(map),
        QStringLiteral("ostrel: opened \"%1\" in VPackage, 3 windows").arg(map),
        QStringLiteral("ostrel: message \"%1\"").arg(gone),
        QStringLiteral("ostrel: output: Argument Failure: \"%1\" does not exist.").arg(gone),
        QStringLiteral("ostrel: message \"%1\"").arg(nonAscii),
        QStringLiteral("ostrel: opened \"%1\" in VVMT, 4 windows").arg(nonAscii)};
    QVERIFY(waitForLine(first, expected.last()));
    const QStringList received = lines(first);
    // Finding the first expected line and comparing the next nine as one block checks presence,
    // order and that nothing came between them.
    const int from = received.indexOf(expected.first());
    QVERIFY(from >= 0);
    QCOMPARE(received.mid(from, expected.size()), expected);
}

// Files named at a first start resolve against the working folder, not the program's; two open,
// three are rejected with reasons in the output pane.
void TestEndToEnd::commandLineFilesAtStartUp()
{
    const QString program = install(QStringLiteral("app"));
    writeFile(m_dir->filePath(QStringLiteral("work/map.bsp")), MapFixture().build());
    writeFile(m_dir->filePath(QStringLiteral("work/effects.pcf")), PcfFixture::everyTypeFile(1));
    // The upper-case extension is still taken as a texture, so it fails on its content rather than
    // on its kind.
    writeFile(m_dir->filePath(QStringLiteral("work/bad.VTF")), "not a texture");
    writeFile(m_dir->filePath(QStringLiteral("work/notes.txt")), "text");
    // Beside the program only: a relative name does not mean this one.
    writeFile(m_dir->filePath(QStringLiteral("app/here.vmt")), "\"UnlitGeneric\"\n{\n}\n");
    const QString work = m_dir->filePath(QStringLiteral("work"));
    QProcess *first =
        start(program,
              {QStringLiteral("map.bsp"), QStringLiteral("effects.pcf"), QStringLiteral("bad.VTF"),
               QStringLiteral("notes.txt"), QStringLiteral("here.vmt")},
              work);
    // Three windows: the output pane, the map and the particle file; the rejected files add none.
    QVERIFY2(waitForLine(first, QStringLiteral("ostrel: started, 3 windows")),
             qPrintable(lines(first).join('\n')));
    const QStringList output = lines(first);
    for (const QString &line :
         {QStringLiteral("ostrel: opened \"%1/map.bsp\" in VPackage, 2 windows"),
          QStringLiteral("ostrel: opened \"%1/effects.pcf\" in VParticle, 3 windows"),
          QStringLiteral("ostrel: output: Argument Failure: \"%1/bad.VTF\" could not be opened: "
                         "File Error: Magic number mismatch"),
          QStringLiteral("ostrel: output: Argument Failure: \"%1/notes.txt\" is not a kind of file "
                         "the workbench opens."),
          QStringLiteral("ostrel: output: Argument Failure: \"%1/here.vmt\" does not exist.")})
        QVERIFY2(output.contains(line.arg(work)), qPrintable(line.arg(work)));
    // Valid files and an invalid texture (named in the pane) show no box.
    for (const QString &line : output)
        QVERIFY2(!line.contains(QLatin1Char('|')), qPrintable(line));
}

// Rows of starts that stop before any window: whether the configuration is installed, the
// arguments, and the expected box as kind, title and text joined by '|'.
void TestEndToEnd::earlyStops_data()
{
    QTest::addColumn<bool>("configuration");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("box");

    QTest::newRow("configuration missing")
        << false << QStringList()
        << "Critical|OSTREL|Configuration file \"zedidavurur.ini\" not found in working "
           "directory.";
    // "-setCurrent" as the last argument has no folder after it; the file named before it does not
    // keep the start alive.
    QTest::newRow("-setCurrent without folder")
        << true << QStringList{"x.vpk", "-setCurrent"}
        << "Warning|OSTREL|Argument Failure: No directory specified.";
    QTest::newRow("-setCurrent to a missing folder")
        << true << QStringList{"-setCurrent", "/nonexistent/folder"}
        << "Warning|OSTREL|Argument Failure: Unable to set working directory.";
}

// Each such start exits normally with code 1, shows the expected box and never shows the main
// window.
void TestEndToEnd::earlyStops()
{
    QFETCH(bool, configuration);
    QFETCH(QStringList, arguments);
    QFETCH(QString, box);

    const QString program = install(QStringLiteral("app"), configuration);
    QProcess *process = start(program, arguments, m_dir->path());
    QVERIFY(process->waitForFinished(StartTimeoutMs));
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 1);
    QVERIFY2(lines(process).contains(box), qPrintable(lines(process).join('\n')));
    QVERIFY(!lines(process).contains(QStringLiteral("ostrel: main window shown")));
}

// The relative program path is resolved again after "-setCurrent": "b" to "elsewhere", where no
// app/ostrel exists, stops the start; "a" to "b" finds b/app with its configuration and starts,
// while file arguments stay relative to "a".
void TestEndToEnd::setCurrentMovesOnlyTheProgramPath()
{
    // The same relative program path names a copy without configuration from
    // "a" and one with configuration from "b".
    install(QStringLiteral("a/app"), false);
    // b/app/here.vmt sits beside the program that runs; it must not be the file opened.
    install(QStringLiteral("b/app"));
    writeFile(m_dir->filePath(QStringLiteral("b/app/here.vmt")), "\"UnlitGeneric\"\n{\n}\n");
    // Relative on purpose: each start resolves it against its own working folder.
    const QString program = QStringLiteral("app/ostrel");
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("elsewhere"))));

    QProcess *stopped = start(
        program, {QStringLiteral("-setCurrent"), m_dir->filePath(QStringLiteral("elsewhere"))},
        m_dir->filePath(QStringLiteral("b")));
    // A critical box and exit code 1, unlike the warnings in earlyStops.
    QVERIFY(stopped->waitForFinished(StartTimeoutMs));
    QCOMPARE(stopped->exitCode(), 1);
    QVERIFY(lines(stopped).contains(
        QStringLiteral("Critical|OSTREL|Unable to set working directory.")));

    writeFile(m_dir->filePath(QStringLiteral("a/here.vmt")), "\"UnlitGeneric\"\n{\n}\n");
    // "-SETCURRENT" in capitals is not taken as the switch: it becomes a file name and is reported
    // missing under "a".
    QProcess *running = start(program,
                              {QStringLiteral("-setCurrent"), m_dir->filePath(QStringLiteral("b")),
                               QStringLiteral("here.vmt"), QStringLiteral("-SETCURRENT")},
                              m_dir->filePath(QStringLiteral("a")));
    // Files still come from the folder the program was started in.
    QVERIFY2(waitForLine(running, QStringLiteral("ostrel: started, 2 windows")),
             qPrintable(lines(running).join('\n')));
    // Opened from "a", the folder the process started in, although the switch pointed at "b".
    QVERIFY(lines(running).contains(QStringLiteral("ostrel: opened \"%1\" in VVMT, 2 windows")
                                        .arg(m_dir->filePath(QStringLiteral("a/here.vmt")))));
    QVERIFY(lines(running).contains(
        QStringLiteral("ostrel: output: Argument Failure: \"%1\" does not exist.")
            .arg(m_dir->filePath(QStringLiteral("a/-SETCURRENT")))));
}

// The test itself needs only a core application; windows exist only in the child processes.
QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
