/*
 * Tests CPrompt's static prompt calls, mostly by installing a handler through
 * CPrompt::ScopedHandler that records each Request and returns a scripted Answer, so no real
 * dialog opens. Some tests install no handler and drive real Qt dialogs with a QTimer that clicks
 * or types into the active modal widget. init clears the handler and the remembered directory
 * before every test, so no state carries over between them. The checks cover request fields, what
 * cancels return, the remembered directory, suffixes added to saved names, exec's dialog wiring,
 * nested handlers, and progress dialogs that step aside while a prompt waits.
 */
#include "CPrompt.h"
#include "QProgressDialogger.h"
#include "SlowAnswer.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Answers with `answer` and records what was asked.
struct Script
{
    // The lambda captures this and reads the member `answer` on each call, so a test can change
    // script.answer between prompts and the next prompt gets the new reply.
    explicit Script(const CPrompt::Answer &reply)
        : guard([this](const CPrompt::Request &request) {
            asked << request;
            return answer;
        })
        , answer(reply)
    {}
    // Installed for as long as the Script lives; scopedHandlerRestores shows the previous handler
    // returns when it is destroyed.
    CPrompt::ScopedHandler guard;
    CPrompt::Answer answer;
    // Every request the handler received, in the order it arrived.
    QList<CPrompt::Request> asked;
};

// Only ok and text are set; every other Answer field keeps its default.
CPrompt::Answer accepted(const QString &text = QString())
{
    CPrompt::Answer answer;
    answer.ok = true;
    answer.text = text;
    return answer;
}

} // namespace

class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void messageBoxes_data();
    void messageBoxes();
    void inputs();
    void rememberedDirectory();
    void saveAddsTheFilterSuffix_data();
    void saveAddsTheFilterSuffix();
    void realSaveDialogAddsTheSuffix_data();
    void realSaveDialogAddsTheSuffix();
    void execRunsDialogWiring();
    void scopedHandlerRestores();
    void realMessageBoxIsAnswered();
    void progressDialogsStepAside_data();
    void progressDialogsStepAside();
};

// Runs before each test function; without a handler, the tests that use real dialogs show them,
// and rememberedDirectory starts with nothing remembered.
void TestPrompt::init()
{
    CPrompt::setHandler({});
    CPrompt::setLastDirectory(QString());
}

void TestPrompt::messageBoxes_data()
{
    // Stored as int and cast back to CPrompt::Kind in messageBoxes.
    QTest::addColumn<int>("kind");
    QTest::newRow("question") << int(CPrompt::Kind::Question);
    QTest::newRow("information") << int(CPrompt::Kind::Information);
    QTest::newRow("warning") << int(CPrompt::Kind::Warning);
    QTest::newRow("critical") << int(CPrompt::Kind::Critical);
}

void TestPrompt::messageBoxes()
{
    QFETCH(int, kind);
    CPrompt::Answer reply;
    // The reply is No while the default button is Yes, so a No result proves it came from the
    // handler and not from the default.
    reply.button = QMessageBox::No;
    Script script(reply);
    QWidget parent;
    const auto buttons = QMessageBox::Yes | QMessageBox::No;
    QMessageBox::StandardButton got = QMessageBox::NoButton;
    switch (CPrompt::Kind(kind)) {
    case CPrompt::Kind::Question:
        got = CPrompt::question(&parent, "Title", "Text", buttons, QMessageBox::Yes);
        break;
    case CPrompt::Kind::Information:
        got = CPrompt::information(&parent, "Title", "Text", buttons, QMessageBox::Yes);
        break;
    case CPrompt::Kind::Warning:
        got = CPrompt::warning(&parent, "Title", "Text", buttons, QMessageBox::Yes);
        break;
    default:
        got = CPrompt::critical(&parent, "Title", "Text", buttons, QMessageBox::Yes);
        break;
    }
    QCOMPARE(got, QMessageBox::No);
    QCOMPARE(script.asked.size(), 1);
    const CPrompt::Request &r = script.asked.first();
    QCOMPARE(int(r.kind), kind);
    QCOMPARE(r.parent, &parent);
    QCOMPARE(r.title, QStringLiteral("Title"));
    QCOMPARE(r.text, QStringLiteral("Text"));
    QCOMPARE(r.buttons, buttons);
    QCOMPARE(r.defaultButton, QMessageBox::Yes);
}

void TestPrompt::inputs()
{
    bool ok = false;
    {
        // The answer's text "typed" replaces the preset, and ok becomes true.
        Script script(accepted("typed"));
        QCOMPARE(CPrompt::getText(nullptr, "System Name", "Enter system name:", QLineEdit::Normal,
                                  "preset", &ok),
                 QStringLiteral("typed"));
        QVERIFY(ok);
        QCOMPARE(script.asked.first().initialText, QStringLiteral("preset"));
        QCOMPARE(script.asked.first().text, QStringLiteral("Enter system name:"));
    }
    {
        // A default Answer acts as a cancel: getText gives an empty string, getItem gives the item
        // at current index 1 ("b"), getInt gives the initial 7, and ok is false each time.
        Script script{CPrompt::Answer()};
        QVERIFY(CPrompt::getText(nullptr, "T", "L", QLineEdit::Normal, "preset", &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(CPrompt::getItem(nullptr, "T", "L", {"a", "b"}, 1, false, &ok),
                 QStringLiteral("b"));
        QVERIFY(!ok);
        QCOMPARE(CPrompt::getInt(nullptr, "T", "L", 7, 0, 10, 1, &ok), 7);
        QVERIFY(!ok);
    }
    {
        // getItem returns the answer's text "a" over the current item "b"; getInt's expected 10 is
        // the answer's 99 held to the 0..10 range.
        CPrompt::Answer reply = accepted("a");
        reply.value = 99;
        Script script(reply);
        QCOMPARE(CPrompt::getItem(nullptr, "T", "L", {"a", "b"}, 1, false, &ok),
                 QStringLiteral("a"));
        QVERIFY(ok);
        QCOMPARE(script.asked.first().items, QStringList({"a", "b"}));
        QCOMPARE(CPrompt::getInt(nullptr, "T", "L", 7, 0, 10, 1, &ok), 10);
        QVERIFY(ok);
    }
}

void TestPrompt::rememberedDirectory()
{
    // After the open, the chosen file's folder "/games/maps" becomes the remembered directory.
    Script script(accepted("/games/maps/a.bsp"));
    QCOMPARE(CPrompt::getOpenFileName(nullptr, "Open BSP", QString(), "*.bsp"),
             QStringLiteral("/games/maps/a.bsp"));
    QCOMPARE(script.asked.last().directory, QString());
    QCOMPARE(script.asked.last().filter, QStringLiteral("*.bsp"));
    QCOMPARE(CPrompt::lastDirectory(), QStringLiteral("/games/maps"));

    // An empty directory opens the remembered one; a given one is used as is.
    script.answer = accepted("/other/b.pcf");
    // No directory is given, so the request carries the remembered "/games/maps"; the answer
    // "/other/b.pcf" then makes "/other" remembered.
    CPrompt::getSaveFileName(nullptr, "Save PCF");
    QCOMPARE(script.asked.last().directory, QStringLiteral("/games/maps"));
    QCOMPARE(CPrompt::lastDirectory(), QStringLiteral("/other"));
    CPrompt::getOpenFileName(nullptr, "Open", "/given");
    QCOMPARE(script.asked.last().directory, QStringLiteral("/given"));

    // A cancel keeps it.
    script.answer = CPrompt::Answer();
    // All three cancelled calls return empty and leave "/other" remembered.
    QVERIFY(CPrompt::getOpenFileName().isEmpty());
    QVERIFY(CPrompt::getOpenFileNames().isEmpty());
    QVERIFY(CPrompt::getExistingDirectory().isEmpty());
    QCOMPARE(CPrompt::lastDirectory(), QStringLiteral("/other"));

    script.answer = accepted();
    script.answer.texts = QStringList({"/first/x.pcf", "/second/y.pcf"});
    // With several files chosen, the first file's folder, "/first", is remembered.
    QCOMPARE(CPrompt::getOpenFileNames().size(), 2);
    QCOMPARE(CPrompt::lastDirectory(), QStringLiteral("/first"));

    // A chosen directory remembers its parent.
    script.answer = accepted("/out/extract");
    // A chosen directory makes its parent remembered: "/out/extract" gives "/out".
    QCOMPARE(CPrompt::getExistingDirectory(nullptr, "Select Directory"),
             QStringLiteral("/out/extract"));
    QCOMPARE(script.asked.last().kind, CPrompt::Kind::ExistingDirectory);
    QCOMPARE(CPrompt::lastDirectory(), QStringLiteral("/out"));

    // The root folder is a folder too: "/", not "none".
    script.answer = accepted("/top.bsp");
    // "/top.bsp" and "/games" both give "/" as the remembered folder.
    CPrompt::getOpenFileName();
    QCOMPARE(CPrompt::lastDirectory(), QStringLiteral("/"));
    script.answer = accepted("/games");
    CPrompt::getExistingDirectory();
    QCOMPARE(CPrompt::lastDirectory(), QStringLiteral("/"));
}

void TestPrompt::saveAddsTheFilterSuffix_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("chosenFilter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");

    const QString pcf = QStringLiteral("Particle Configuration File (*.pcf)");
    const QString maps = QStringLiteral("Valve Map File (*.vmf *.vmx);;Lump File (*.lmp)");
    // "test_edited" has no suffix, so the first pattern's ".pcf" is added. "test.edited" keeps its
    // own suffix. For maps, the first pattern *.vmf wins unless the chosen filter gives *.lmp. The
    // dot in "out.d" does not count as a suffix. "*" adds nothing.
    QTest::newRow("no suffix") << pcf << QString() << "/out/test_edited"
                               << "/out/test_edited.pcf";
    QTest::newRow("own suffix kept") << pcf << QString() << "/out/test.edited"
                                     << "/out/test.edited";
    QTest::newRow("first of several patterns") << maps << QString() << "/out/m"
                                               << "/out/m.vmf";
    QTest::newRow("chosen filter") << maps << "Lump File (*.lmp)"
                                   << "/out/m"
                                   << "/out/m.lmp";
    QTest::newRow("dot in the folder only") << pcf << QString() << "/out.d/x"
                                            << "/out.d/x.pcf";
    QTest::newRow("any file") << "All Files (*)" << QString() << "/out/x"
                              << "/out/x";
}

void TestPrompt::saveAddsTheFilterSuffix()
{
    QFETCH(QString, filter);
    QFETCH(QString, chosenFilter);
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    // answer.filter is the filter the user picked; when it is empty, the first filter in the list
    // is used.
    CPrompt::Answer answer = accepted(typed);
    answer.filter = chosenFilter;
    Script script(answer);
    QCOMPARE(CPrompt::getSaveFileName(nullptr, "Save", QString(), filter), saved);
}

void TestPrompt::realSaveDialogAddsTheSuffix_data()
{
    // "added to" passes DontConfirmOverwrite, so no overwrite question should appear.
    QTest::addColumn<bool>("addedTo");
    QTest::newRow("replaced") << false;
    // A file that is added to, not replaced: nothing to ask.
    QTest::newRow("added to") << true;
}

void TestPrompt::realSaveDialogAddsTheSuffix()
{
    QFETCH(bool, addedTo);
    // The real dialog adds the suffix itself, so it asks before replacing
    // the file the name with suffix names; a timer types the name and agrees.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A file already named with the suffix, so saving "test_edited" collides with it.
    QFile existing(dir.filePath(QStringLiteral("test_edited.pcf")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.close();
    bool asked = false;
    bool typed = false;
    QTimer timer;
    // The timer fires every 10 ms inside whichever modal loop is running; `typed` makes sure the
    // name is typed and accepted only once.
    connect(&timer, &QTimer::timeout, [&asked, &typed] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            asked = true;
            box->button(QMessageBox::Yes)->click();
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !typed) {
            typed = true;
            // Typed, as selectFile() leaves a focused name field alone.
            dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))
                ->setText(QStringLiteral("test_edited"));
            // Queued: the question runs a loop of its own, in which this
            // timer must fire again to answer it.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    timer.start(10);
    // The expected result is the existing file's full path, suffix included.
    QCOMPARE(CPrompt::getSaveFileName(
                 nullptr, "Save PCF", dir.path(), "Particle Configuration File (*.pcf)",
                 addedTo ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options()),
             existing.fileName());
    QCOMPARE(asked, !addedTo);
}

void TestPrompt::execRunsDialogWiring()
{
    // The dialog is never shown; the handler's result decides what exec returns.
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Find System"));
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy rejected(&dialog, &QDialog::rejected);

    CPrompt::Answer reply;
    reply.result = QDialog::Accepted;
    Script script(reply);
    // An Accepted reply makes exec emit accepted once and leave the dialog's result as Accepted.
    QCOMPARE(CPrompt::exec(&dialog), int(QDialog::Accepted));
    QCOMPARE(script.asked.first().dialog, &dialog);
    QCOMPARE(script.asked.first().title, QStringLiteral("Find System"));
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    script.answer.result = QDialog::Rejected;
    QCOMPARE(CPrompt::exec(&dialog), int(QDialog::Rejected));
    QCOMPARE(rejected.count(), 1);
    // A null dialog gives Rejected.
    QCOMPARE(CPrompt::exec(nullptr), int(QDialog::Rejected));
}

void TestPrompt::scopedHandlerRestores()
{
    QVERIFY(!CPrompt::hasHandler());
    {
        CPrompt::ScopedHandler outer([](const CPrompt::Request &) {
            CPrompt::Answer a;
            a.button = QMessageBox::Yes;
            return a;
        });
        {
            // The inner handler takes over from the outer; when it is destroyed, the outer one
            // answers again.
            CPrompt::ScopedHandler inner([](const CPrompt::Request &) {
                CPrompt::Answer a;
                a.button = QMessageBox::No;
                return a;
            });
            QCOMPARE(CPrompt::question(nullptr, "T", "Q"), QMessageBox::No);
        }
        QCOMPARE(CPrompt::question(nullptr, "T", "Q"), QMessageBox::Yes);
    }
    // Once both scopes end, no handler remains.
    QVERIFY(!CPrompt::hasHandler());
}

void TestPrompt::realMessageBoxIsAnswered()
{
    // Without a handler the real box is shown; a timer answers it.
    QTimer timer;
    // No handler is installed, so the real box opens and the timer clicks No on it.
    connect(&timer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
            box->button(QMessageBox::No)->click();
    });
    timer.start(10);
    QCOMPARE(CPrompt::question(nullptr, "OSTREL", "Continue?"), QMessageBox::No);
}

void TestPrompt::progressDialogsStepAside_data()
{
    QTest::addColumn<QString>("ask");
    // One row per kind of prompt; "real box" uses no handler.
    for (const char *ask : {"question", "text", "save", "exec", "real box"})
        QTest::newRow(ask) << QString::fromLatin1(ask);
}

void TestPrompt::progressDialogsStepAside()
{
    QFETCH(QString, ask);
    QWidget window;
    window.show();
    // One waiting for its timer, one shown, the project's own at work and
    // finished (a box of its own, left as it is).
    QProgressDialog pending(QStringLiteral("Pending"), QString(), 0, 10, &window);
    // With a 50 ms minimum duration, this dialog is not shown yet when the prompt starts.
    pending.setMinimumDuration(50);
    QProgressDialog shown(QStringLiteral("Shown"), QString(), 0, 10, &window);
    shown.show();
    QProgressDialogger working(QStringLiteral("Working"), 0, 10, QString(), &window);
    working.setValue(3);
    QProgressDialogger finished(QStringLiteral("Done"), 0, 1, QString(), &window);
    finished.setValue(1);
    finished.show();

    SlowAnswer slow;
    // Each answer takes 300 ms, longer than the pending dialog's 50 ms minimum duration.
    slow.waitMs = 300;
    if (ask == QLatin1String("real box")) {
        // A zero-delay single shot runs inside the message box's own loop, once the box is up.
        QTimer::singleShot(0, [&] {
            slow.wait(nullptr);
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Ok)->click();
        });
        CPrompt::information(&window, "T", "Done");
    } else {
        CPrompt::ScopedHandler handler([&](const CPrompt::Request &request) {
            slow.wait(request.dialog);
            return CPrompt::Answer();
        });
        if (ask == QLatin1String("question"))
            CPrompt::question(&window, "T", "Q?");
        else if (ask == QLatin1String("text"))
            CPrompt::getText(&window, "T", "Name:");
        else if (ask == QLatin1String("save"))
            CPrompt::getSaveFileName(&window, "T", QString(), "All (*)");
        else
            CPrompt::exec(&working); // the dialog run is never stepped aside
    }
    // SlowAnswer's covered count must stay at zero.
    QCOMPARE(slow.covered, 0);
    // Shown again for the work after the answer; the pending one only when
    // that work says so.
    QVERIFY(shown.isVisible() && finished.isVisible());
    // working is shown again afterwards, except in the exec row, where it was the dialog being
    // run.
    QCOMPARE(working.isVisible(), ask != QLatin1String("exec"));
    QVERIFY(!pending.isVisible());
    // The pending dialog appears only when its own work sets a value.
    pending.setValue(5);
    QVERIFY(pending.isVisible());
}

// QTEST_MAIN creates the QApplication that the widgets and dialogs need.
QTEST_MAIN(TestPrompt)
#include "tst_prompt.moc"
