/*
 * Sends message boxes, text, item and number inputs, file and directory choosers, colour choices
 * and arbitrary dialogs to one process-wide handler when one is installed, and to the matching Qt
 * dialog otherwise. Each call fills a Request describing the question, and the handler's Answer is
 * reshaped into what the Qt dialog returns, including on cancel. ScopedHandler and ScopedWatch put
 * a handler or a message watcher in place for a scope and restore the previous one afterwards, so
 * they nest. The file and directory prompts other than getPlainOpenFileName share a remembered
 * directory: a call given no start directory begins there, and a chosen path updates it.
 */
#include "CPrompt.h"

#include "CPath.h"
#include "CProgressAside.h"

#include <QColorDialog>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// One handler for the whole process, created on first use and empty until setHandler or a
// ScopedHandler installs one; every prompt below reads it.
CPrompt::Handler &handler()
{
    static CPrompt::Handler instance;
    return instance;
}

// The message watcher, likewise one per process; only message() calls it, not the input, file,
// colour or exec prompts.
CPrompt::ScopedWatch::Watcher &watcher()
{
    static CPrompt::ScopedWatch::Watcher instance;
    return instance;
}

// The directory used when a file prompt is given none; rememberFile and setLastDirectory update
// it.
QString &rememberedDirectory()
{
    static QString directory;
    return directory;
}

// Writes only when the caller passed a flag.
void setOk(bool *ok, bool value)
{
    if (ok)
        *ok = value;
}

} // namespace

void CPrompt::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

bool CPrompt::hasHandler()
{
    return static_cast<bool>(handler());
}

// Copies the current handler before installing the new one, and the destructor puts the copy back,
// so nested scopes unwind in reverse order; a setHandler call made inside the scope is overwritten
// when it ends.
CPrompt::ScopedHandler::ScopedHandler(Handler newHandler)
    : m_previous(handler())
{
    setHandler(std::move(newHandler));
}

CPrompt::ScopedHandler::~ScopedHandler()
{
    setHandler(std::move(m_previous));
}

// The current watcher is taken out and replaced for the scope; the destructor moves the saved one
// back.
CPrompt::ScopedWatch::ScopedWatch(Watcher newWatcher)
    : m_previous(std::move(watcher()))
{
    watcher() = std::move(newWatcher);
}

CPrompt::ScopedWatch::~ScopedWatch()
{
    watcher() = std::move(m_previous);
}

QMessageBox::StandardButton CPrompt::message(Kind kind, QWidget *parent, const QString &title,
                                             const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    // Held for the whole call, as in every prompt below, and released when the prompt returns,
    // whether the handler or Qt answered.
    const CProgressAside aside;
    Request request;
    request.kind = kind;
    request.parent = parent;
    request.title = title;
    request.text = text;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    // The watcher sees every message request first, even one a handler then answers; its result is
    // not used.
    if (watcher())
        watcher()(request);
    // With a handler installed the real box never shows, and only the answer's button is used.
    if (handler())
        return handler()(request).button;
    switch (kind) {
    case Kind::Question:
        return QMessageBox::question(parent, title, text, buttons, defaultButton);
    case Kind::Information:
        return QMessageBox::information(parent, title, text, buttons, defaultButton);
    case Kind::Warning:
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);
    // Critical and any other kind fall back to the critical box.
    default:
        return QMessageBox::critical(parent, title, text, buttons, defaultButton);
    }
}

QMessageBox::StandardButton CPrompt::question(QWidget *parent, const QString &title,
                                              const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    // The four wrappers differ only in the kind they pass to message().
    return message(Kind::Question, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton CPrompt::information(QWidget *parent, const QString &title,
                                                 const QString &text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton)
{
    return message(Kind::Information, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton CPrompt::warning(QWidget *parent, const QString &title,
                                             const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton)
{
    return message(Kind::Warning, parent, title, text, buttons, defaultButton);
}

QMessageBox::StandardButton CPrompt::critical(QWidget *parent, const QString &title,
                                              const QString &text,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton)
{
    return message(Kind::Critical, parent, title, text, buttons, defaultButton);
}

QString CPrompt::getText(QWidget *parent, const QString &title, const QString &label,
                         QLineEdit::EchoMode echo, const QString &text, bool *ok)
{
    const CProgressAside aside;
    // A cancelled answer gives a null string and ok false, and the handler's text is dropped.
    if (handler()) {
        Request request;
        request.kind = Kind::Text;
        request.parent = parent;
        request.title = title;
        request.text = label;
        request.echo = echo;
        request.initialText = text;
        const Answer answer = handler()(request);
        setOk(ok, answer.ok);
        return answer.ok ? answer.text : QString();
    }
    return QInputDialog::getText(parent, title, label, echo, text, ok);
}

QString CPrompt::getItem(QWidget *parent, const QString &title, const QString &label,
                         const QStringList &items, int current, bool editable, bool *ok)
{
    const CProgressAside aside;
    if (handler()) {
        Request request;
        request.kind = Kind::Item;
        request.parent = parent;
        request.title = title;
        request.text = label;
        request.items = items;
        request.current = current;
        request.editable = editable;
        const Answer answer = handler()(request);
        setOk(ok, answer.ok);
        // Like the real box, a cancel answers with the preset item.
        if (!answer.ok)
            return items.value(current);
        // The answer's text is returned as given, whether or not it is one of the items; on
        // cancel, a current index outside the list gives an empty string.
        return answer.text;
    }
    return QInputDialog::getItem(parent, title, label, items, current, editable, ok);
}

int CPrompt::getInt(QWidget *parent, const QString &title, const QString &label, int value,
                    int minimum, int maximum, int step, bool *ok)
{
    const CProgressAside aside;
    if (handler()) {
        Request request;
        request.kind = Kind::Int;
        request.parent = parent;
        request.title = title;
        request.text = label;
        request.value = value;
        request.minimum = minimum;
        request.maximum = maximum;
        request.step = step;
        const Answer answer = handler()(request);
        setOk(ok, answer.ok);
        // Like the real box: a cancel answers the preset value, and an answer
        // is always within the range.
        if (!answer.ok)
            return value;
        // Example: with range 1 to 10, an answer of 15 comes back as 10.
        return qBound(minimum, answer.value, maximum);
    }
    return QInputDialog::getInt(parent, title, label, value, minimum, maximum, step, ok);
}

QString CPrompt::startDirectory(const QString &directory)
{
    // An empty argument means the remembered directory, which may itself be empty.
    return directory.isEmpty() ? rememberedDirectory() : directory;
}

void CPrompt::rememberFile(const QString &path)
{
    // An empty path, as a cancelled dialog gives, keeps the remembered directory.
    if (path.isEmpty())
        return;
    QString directory = CPath(path, true).directory();
    // A file in the root folder has an empty directory part; the folder is
    // still "/", not "no folder at all".
    if (directory.isEmpty() && CPath::normalizeSeparators(path).startsWith(QLatin1Char('/')))
        directory = QStringLiteral("/");
    rememberedDirectory() = directory;
}

namespace {

// A file or directory question for the installed handler; `paths` gets the
// answer (empty when cancelled), `chosenFilter` the save dialog's filter.
void askHandler(CPrompt::Kind kind, QWidget *parent, const QString &caption,
                const QString &directory, const QString &filter, QStringList &paths,
                QString *chosenFilter = nullptr,
                QFileDialog::Options options = QFileDialog::Options())
{
    // Only the fields a file question needs are filled; the rest stay as a default-constructed
    // Request has them.
    CPrompt::Request request;
    request.kind = kind;
    request.parent = parent;
    request.title = caption;
    request.directory = directory;
    request.filter = filter;
    request.options = options;
    const CPrompt::Answer answer = handler()(request);
    // The filter is passed back even when the answer is a cancel.
    if (chosenFilter)
        *chosenFilter = answer.filter;
    // Only OpenFileNames reads the list of texts; every other kind gets a one-element list, which
    // holds an empty string when the handler says ok with no text.
    if (!answer.ok)
        paths.clear();
    else if (kind == CPrompt::Kind::OpenFileNames)
        paths = answer.texts;
    else
        paths = QStringList{answer.text};
}

// One path: from the handler when one is installed, else from the real dialog.
QString askOnePath(CPrompt::Kind kind, QWidget *parent, const QString &caption,
                   const QString &directory, const QString &filter,
                   const std::function<QString()> &realDialog)
{
    // The real dialog runs only without a handler; a cancelled handler answer leaves the list
    // empty, so the result is an empty string.
    if (!handler())
        return realDialog();
    QStringList paths;
    askHandler(kind, parent, caption, directory, filter, paths);
    return paths.value(0);
}

} // namespace

QString CPrompt::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter)
{
    const CProgressAside aside;
    // The start directory is settled before either branch, so the handler sees the same directory
    // the real dialog would open in.
    const QString start = startDirectory(directory);
    const QString path = askOnePath(Kind::OpenFileName, parent, caption, start, filter, [&] {
        return QFileDialog::getOpenFileName(parent, caption, start, filter);
    });
    // A chosen file updates the remembered directory; a cancel returns empty and leaves it as it
    // was.
    rememberFile(path);
    return path;
}

QStringList CPrompt::getOpenFileNames(QWidget *parent, const QString &caption,
                                      const QString &directory, const QString &filter)
{
    const CProgressAside aside;
    const QString start = startDirectory(directory);
    QStringList paths;
    if (handler())
        askHandler(Kind::OpenFileNames, parent, caption, start, filter, paths);
    else
        paths = QFileDialog::getOpenFileNames(parent, caption, start, filter);
    // Only the first file's directory is remembered.
    if (!paths.isEmpty())
        rememberFile(paths.first());
    return paths;
}

QString CPrompt::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                 const QString &filter, QFileDialog::Options options)
{
    const CProgressAside aside;
    const QString start = startDirectory(directory);
    QString chosenFilter;
    QString path;
    if (handler()) {
        QStringList paths;
        // The handler also supplies the chosen filter, which picks the suffix below.
        askHandler(Kind::SaveFileName, parent, caption, start, filter, paths, &chosenFilter,
                   options);
        path = paths.value(0);
    } else {
        // The dialog adds the suffix itself, so it asks before replacing the
        // file the name with suffix names (unless the options say not to ask).
        QFileDialog dialog(parent, caption, start, filter);
        dialog.setOptions(options);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The default suffix starts from the first entry of the ";;"-separated filter and follows
        // whichever entry the user selects.
        dialog.setDefaultSuffix(filterSuffix(filter.section(QStringLiteral(";;"), 0, 0)));
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString &entry) { dialog.setDefaultSuffix(filterSuffix(entry)); });
        if (dialog.exec() == QDialog::Accepted) {
            path = dialog.selectedFiles().value(0);
            // A rejected dialog leaves the path empty, which the suffix step and rememberFile both
            // pass over.
            chosenFilter = dialog.selectedNameFilter();
        }
    }
    // Adds the chosen entry's suffix when the name has none, for the handler's answer too.
    // Example: report under "Text (*.txt)" becomes report.txt.
    path = withFilterSuffix(path, filter, chosenFilter);
    rememberFile(path);
    return path;
}

QString CPrompt::getPlainOpenFileName(QWidget *parent, const QString &caption,
                                      const QString &directory, const QString &filter)
{
    const CProgressAside aside;
    // Unlike getOpenFileName, uses the directory as given and neither reads nor updates the
    // remembered one.
    return askOnePath(Kind::OpenFileName, parent, caption, directory, filter, [&] {
        return QFileDialog::getOpenFileName(parent, caption, directory, filter);
    });
}

QString CPrompt::filterSuffix(const QString &filterEntry)
{
    // The patterns stand in brackets after the filter's name; a bare list of
    // patterns is taken as it is.
    static const QRegularExpression bracketed(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    // Takes the patterns from a bracketed group at the end of the entry, or the whole entry when
    // there is none, and returns the first pattern of the form *.suffix with no wildcard or
    // bracket after the dot. Examples: "Images (*.png *.jpg)" gives png, "*.tar.gz" gives tar.gz,
    // and "All (*)" or "*.*" give a null string.
    const QRegularExpressionMatch match = bracketed.match(filterEntry);
    const QString patterns = match.hasMatch() ? match.captured(1) : filterEntry;
    static const QRegularExpression plainSuffix(QStringLiteral("^\\*\\.([^*?\\[\\]]+)$"));
    for (const QString &pattern : patterns.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch suffix = plainSuffix.match(pattern);
        if (suffix.hasMatch())
            return suffix.captured(1);
    }
    return QString();
}

QString CPrompt::withFilterSuffix(const QString &path, const QString &filter,
                                  const QString &filterEntry)
{
    // A path that already has a suffix, which QFileInfo takes as the text after the last dot of
    // the file name, is left as it is, so archive.tar keeps its name under any filter.
    if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty())
        return path;
    // With no chosen entry, the first entry of the filter list decides.
    const QString entry =
        filterEntry.isEmpty() ? filter.section(QStringLiteral(";;"), 0, 0) : filterEntry;
    const QString suffix = filterSuffix(entry);
    return suffix.isEmpty() ? path : path + QLatin1Char('.') + suffix;
}

QString CPrompt::getExistingDirectory(QWidget *parent, const QString &caption,
                                      const QString &directory)
{
    const CProgressAside aside;
    const QString start = startDirectory(directory);
    const QString path =
        askOnePath(Kind::ExistingDirectory, parent, caption, start, QString(), [&] {
            return QFileDialog::getExistingDirectory(parent, caption, start,
                                                     QFileDialog::ShowDirsOnly);
        });
    // The directory's own parent, so the next dialog shows it among its siblings.
    rememberFile(path);
    return path;
}

QColor CPrompt::getColor(const QColor &initial, QWidget *parent, const QString &title)
{
    const CProgressAside aside;
    if (handler()) {
        Request request;
        request.kind = Kind::Color;
        request.parent = parent;
        request.title = title;
        request.color = initial;
        const Answer answer = handler()(request);
        // A cancel gives an invalid colour, as the real dialog does.
        return answer.ok ? answer.color : QColor();
    }
    return QColorDialog::getColor(initial, parent, title);
}

int CPrompt::exec(QDialog *dialog)
{
    // A null dialog counts as rejected without asking anyone.
    if (!dialog)
        return QDialog::Rejected;
    // Here the aside object is given the dialog itself.
    const CProgressAside aside(dialog);
    if (handler()) {
        Request request;
        request.kind = Kind::Exec;
        request.parent = dialog->parentWidget();
        request.title = dialog->windowTitle();
        request.dialog = dialog;
        const int result = handler()(request).result;
        // done() records the handler's result on the dialog and closes it, so code reading
        // result() or the finished signal sees the same outcome as after a real exec().
        dialog->done(result);
        return result;
    }
    return dialog->exec();
}

QString CPrompt::lastDirectory()
{
    return rememberedDirectory();
}

void CPrompt::setLastDirectory(const QString &directory)
{
    // Overwrites the remembered directory; an empty one makes prompts given no start directory
    // pass an empty one on.
    rememberedDirectory() = directory;
}
