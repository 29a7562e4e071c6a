/*
 * Tests the single-instance layer: QtLocalPeer objects that share an identifier decide which one
 * is first, and the others hand it text messages over a local socket. QtSingleApplication wraps
 * such a peer for the whole program and can bring a window up on a message. A peer that sends
 * blocks while it waits, and the receiving peer only answers from its event loop. So each second
 * instance runs on another thread through runElsewhere, while the main thread keeps its loop
 * turning. main points XDG_RUNTIME_DIR at a temporary directory before the application object
 * exists, so each lock and socket of the run is made there.
 */
#include "QtLocalPeer.h"
#include "QtSingleApplication.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <QtTest>

#include <functional>

#include <unistd.h>

namespace {
// Runs `work` on a thread of its own (a second instance must not share the
// first one's event loop) and waits for it while the caller's loop runs.
void runElsewhere(const std::function<void()> &work)
{
    // QThread::create copies the callable, but the lambdas passed here capture by reference, so
    // what they touch must outlive the wait below.
    QThread *thread = QThread::create(work);
    thread->start();
    // QTRY_VERIFY_WITH_TIMEOUT processes events between checks, so a peer living on the calling
    // thread can accept and read the message while the worker sends it.
    QTRY_VERIFY_WITH_TIMEOUT(thread->isFinished(), 20000);
    delete thread;
}

// Adds this process's id so that parallel runs never meet under one name; "lock" in process 4242
// gives "tst-lock-4242".
QString uniqueId(const char *name)
{
    return QStringLiteral("tst-%1-%2")
        .arg(QLatin1String(name))
        .arg(QCoreApplication::applicationPid());
}
} // namespace

class TestSingleApplication : public QObject
{
    Q_OBJECT

private slots:
    void firstPeerTakesTheLock();
    void messagesArriveInOrderAsUtf8();
    void applicationForwardsAndActivates();
    void displaysKeepApart_data();
    void displaysKeepApart();
    void laterPeerTakesOverWhenFirstEnds();
    void leftoversOfACrashAreTakenOver();
    void lockAndSocketArePrivate();
    void oversizedMessageIsDropped();
    void simultaneousStartsHaveOneFirst();
};

void TestSingleApplication::firstPeerTakesTheLock()
{
    // The first and second peers share one identifier, and the third has its own. The third must
    // come out first as well and be given another socket name.
    QtLocalPeer first(uniqueId("lock"));
    QtLocalPeer second(uniqueId("lock"));
    QtLocalPeer other(uniqueId("other"));
    QVERIFY(first.isPrimary());
    QVERIFY(!first.isClient());
    QVERIFY(!second.isPrimary());
    QVERIFY(second.isClient());
    QVERIFY(other.isPrimary());
    QVERIFY(first.serverName() != other.serverName());
    // The first instance has nobody to send to.
    QVERIFY(!first.sendMessage(QStringLiteral("x"), 100));
}

void TestSingleApplication::messagesArriveInOrderAsUtf8()
{
    const QString id = uniqueId("order");
    // Constructed before the sender so that it takes the lock and listens, and the second peer
    // becomes its client.
    QtLocalPeer first(id);
    QStringList received;
    connect(&first, &QtLocalPeer::messageReceived, this,
            [&](const QString &message) { received << message; });
    // An empty message is included to show that a zero-length payload still arrives as a message
    // of its own.
    const QStringList sent{QString(), QStringLiteral("maps/a.bsp"),
                           QString::fromUtf8("Ünïcode ツール.vtf"), QStringLiteral("c d.pcf")};
    QList<bool> results;
    // Every result is gathered before any comparison, because the sender returns only after each
    // send has been answered or has timed out.
    runElsewhere([&] {
        QtLocalPeer second(id);
        for (const QString &message : sent)
            results << second.sendMessage(message, 5000);
    });
    QCOMPARE(results, QList<bool>({true, true, true, true}));
    // QTRY_COMPARE because messageReceived is emitted from this thread's event loop after the
    // worker has finished.
    QTRY_COMPARE(received, sent);
}

void TestSingleApplication::applicationForwardsAndActivates()
{
    auto *application = qobject_cast<QtSingleApplication *>(QCoreApplication::instance());
    QVERIFY(application);
    // main built the application under an identifier no other process uses, so it is the first
    // instance, and a send from it has no receiver.
    QVERIFY(!application->isRunning());
    QVERIFY(!application->sendMessage(QStringLiteral("x"), 100));

    QWidget window;
    // Starting minimized lets the test tell whether a message raised the window.
    window.showMinimized();
    application->setActivationWindow(&window, false);
    QCOMPARE(application->activationWindow(), &window);
    QStringList received;
    connect(application, &QtSingleApplication::messageReceived, this,
            [&](const QString &message) { received << message; });
    // A bare QtLocalPeer under the application's id stands for a second start of the program.
    runElsewhere([&] { QtLocalPeer(application->id()).sendMessage(QStringLiteral("one"), 5000); });
    QTRY_COMPARE(received, QStringList{QStringLiteral("one")});
    QVERIFY(window.isMinimized()); // not raised without activateOnMessage

    application->setActivationWindow(&window, true);
    runElsewhere([&] { QtLocalPeer(application->id()).sendMessage(QStringLiteral("two"), 5000); });
    QTRY_COMPARE(received.size(), 2);
    QTRY_VERIFY(!window.isMinimized());
    // Clears the window so that later tests never activate a widget that is destroyed when this
    // function returns.
    application->setActivationWindow(nullptr, false);
}

void TestSingleApplication::displaysKeepApart_data()
{
    // Two starts, each as platform, DISPLAY and WAYLAND_DISPLAY; whether they
    // share one instance.
    QTest::addColumn<QStringList>("first");
    // Each list holds three entries, in the order that displayKey takes them: platform name,
    // DISPLAY, WAYLAND_DISPLAY.
    QTest::addColumn<QStringList>("second");
    QTest::addColumn<bool>("shared");

    // ":0" and "unix:0.1" must give one key, so the screen number and the "unix" prefix do not
    // separate instances.
    QTest::newRow("screen number and unix prefix")
        << QStringList{"xcb", ":0", ""} << QStringList{"xcb", "unix:0.1", ""} << true;
    QTest::newRow("other X display")
        << QStringList{"xcb", ":0", ""} << QStringList{"xcb", ":1", ""} << false;
    // The same DISPLAY under the offscreen platform must give another key than under xcb.
    QTest::newRow("headless run beside a display")
        << QStringList{"xcb", ":0", ""} << QStringList{"offscreen", ":0", ""} << false;
    QTest::newRow("Wayland sockets") << QStringList{"wayland", "", "wayland-0"}
                                     << QStringList{"wayland", ":0", "wayland-1"} << false;
    QTest::newRow("X and Wayland") << QStringList{"xcb", ":0", "wayland-0"}
                                   << QStringList{"wayland", ":0", "wayland-0"} << false;
}

void TestSingleApplication::displaysKeepApart()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(bool, shared);
    const QString a = QtSingleApplication::displayKey(first.at(0), first.at(1), first.at(2));
    const QString b = QtSingleApplication::displayKey(second.at(0), second.at(1), second.at(2));
    // Equal keys mean one shared instance and unequal keys mean separate ones, which is what the
    // shared column states.
    QCOMPARE(a == b, shared);
    // This run's own key is part of the identifier instances meet under.
    auto *application = qobject_cast<QtSingleApplication *>(QCoreApplication::instance());
    // The identifier must end in '@' followed by the key that this run's own platform and
    // environment give.
    QVERIFY(application->id().endsWith(
        QLatin1Char('@') + QtSingleApplication::displayKey(
                               QGuiApplication::platformName(), qEnvironmentVariable("DISPLAY"),
                               qEnvironmentVariable("WAYLAND_DISPLAY"))));
}

void TestSingleApplication::laterPeerTakesOverWhenFirstEnds()
{
    const QString id = uniqueId("takeover");
    // Made on the heap so it can be destroyed while the second peer still exists.
    auto *first = new QtLocalPeer(id);
    QtLocalPeer second(id);
    QVERIFY(second.isClient());
    delete first;
    // The second start waits in vain for an answer and becomes the first.
    QVERIFY(!second.sendMessage(QString(), 2000));
    QVERIFY(second.isPrimary());

    QStringList received;
    connect(&second, &QtLocalPeer::messageReceived, this,
            [&](const QString &message) { received << message; });
    bool sent = false;
    // A third peer must now reach the second one, which shows that the takeover also started a
    // listening socket.
    runElsewhere([&] { sent = QtLocalPeer(id).sendMessage(QStringLiteral("again"), 5000); });
    QVERIFY(sent);
    QTRY_COMPARE(received, QStringList{QStringLiteral("again")});
}

void TestSingleApplication::leftoversOfACrashAreTakenOver()
{
    const QString id = uniqueId("crash");
    QString serverName;
    {
        // A throwaway peer gives the socket path, and the scope ends it, so its own lock and
        // socket are gone before the leftovers are planted.
        QtLocalPeer probe(id);
        serverName = probe.serverName();
    }
    QVERIFY(!serverName.isEmpty());
    // A dead process's lock and a socket file nobody listens on.
    QFile lock(serverName + QStringLiteral(".lock"));
    // The lock file sits beside the socket under the same name plus ".lock".
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("2147483646\nostrel\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(serverName);
    // An empty regular file at the socket path stands in the way of the server that the next peer
    // must start.
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    QtLocalPeer first(id);
    QVERIFY(first.isPrimary());
    bool sent = false;
    runElsewhere([&] { sent = QtLocalPeer(id).sendMessage(QStringLiteral("x"), 5000); });
    // A send that succeeds shows that the new first instance really listens, and not merely that
    // it holds the lock.
    QVERIFY(sent);
}

void TestSingleApplication::lockAndSocketArePrivate()
{
    const QString directory = QtLocalPeer::runtimeDirectory();
    QVERIFY(!directory.isEmpty());
    // All group and other bits; a private path has none of them set.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(directory).permissions() & others, QFile::Permissions());
    QtLocalPeer first(uniqueId("private"));
    // The socket must live directly inside the runtime directory, whose own permissions were
    // checked just above.
    QVERIFY(first.serverName().startsWith(directory + QLatin1Char('/')));
    QVERIFY(QFileInfo::exists(first.serverName()));
    QCOMPARE(QFileInfo(first.serverName()).permissions() & others, QFile::Permissions());
}

void TestSingleApplication::oversizedMessageIsDropped()
{
    const QString id = uniqueId("oversize");
    QtLocalPeer first(id);
    int received = 0;
    connect(&first, &QtLocalPeer::messageReceived, this, [&] { ++received; });
    bool dropped = false;
    runElsewhere([&] {
        // A raw socket, so the test can write a header that sendMessage would never produce.
        QLocalSocket socket;
        socket.connectToServer(first.serverName());
        if (!socket.waitForConnected(5000))
            return;
        QByteArray header;
        QDataStream stream(&header, QIODevice::WriteOnly);
        stream.setByteOrder(QDataStream::LittleEndian);
        // The little-endian 32-bit length promises far more than the three bytes that follow.
        stream << quint32(0xFFFFFFF0u);
        socket.write(header + "abc");
        socket.waitForBytesWritten(5000);
        // Counts as dropped if the socket was already closed or the receiver closes it within 5 s;
        // a receiver that waits for the rest of the data fails here.
        dropped =
            socket.state() == QLocalSocket::UnconnectedState || socket.waitForDisconnected(5000);
    });
    QVERIFY(dropped);
    QCOMPARE(received, 0);
    // The instance still takes well-formed messages.
    bool sent = false;
    runElsewhere([&] { sent = QtLocalPeer(id).sendMessage(QStringLiteral("ok"), 5000); });
    QVERIFY(sent);
    // The receiving peer must still deliver a well-formed message from a fresh connection after it
    // has thrown away the bad one.
    QTRY_COMPARE(received, 1);
}

void TestSingleApplication::simultaneousStartsHaveOneFirst()
{
    const QString id = uniqueId("race");
    const int starts = 5;
    QList<QProcess *> processes;
    for (int i = 0; i < starts; ++i) {
        auto *process = new QProcess(this);
        // SINGLEAPP_HELPER is the helper program's path, given at build time. Its arguments are
        // the shared id, the number of messages the first instance should wait for, and this
        // start's own message.
        process->start(QStringLiteral(SINGLEAPP_HELPER),
                       {id, QString::number(starts - 1), QStringLiteral("m%1").arg(i)});
        processes << process;
    }
    int primaries = 0;
    QStringList got;
    // Each output line is "primary", "got:" followed by a message that was received, or "sent:1";
    // any other line fails the comparison.
    for (QProcess *process : std::as_const(processes)) {
        QVERIFY(process->waitForFinished(30000));
        const QStringList lines =
            QString::fromUtf8(process->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            if (line == QLatin1String("primary"))
                ++primaries;
            else if (line.startsWith(QLatin1String("got:")))
                got << line.mid(4);
            else
                QCOMPARE(line, QStringLiteral("sent:1"));
        }
        delete process;
    }
    // Exactly one of the five starts became first, and it received the messages of the other four.
    QCOMPARE(primaries, 1);
    QCOMPARE(got.size(), starts - 1);
}

int main(int argc, char *argv[])
{
    // Keep the sockets of this run away from any real instance of the user.
    QTemporaryDir runtime;
    // Without the directory the runtime path would point nowhere, so the run stops with exit code
    // 1.
    if (!runtime.isValid())
        return 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // The process id in the name keeps this run apart from any other test run, and from the user's
    // own program.
    QtSingleApplication application(QStringLiteral("tst-application-%1").arg(qint64(getpid())),
                                    argc, argv);
    TestSingleApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleapplication.moc"
