// Particle benchmarks, each beside a minimal baseline measured in the same
// run:
//   convert  format conversion of generated files of growing size (goal:
//            24,000 elements in under 1 s, time growing linearly);
//   io       reading and writing a large generated file (goal: 50 MB/s or
//            more both ways, peak memory at most 3x the file), each measure
//            in a fresh process; the file written back must equal the file
//            read, and, with --reference, the files of an earlier build;
//   unowned  conversion dropping 40,000 to 320,000 functions that an element
//            nothing owns names again (goal: time linear in their number);
//   guids    the GUID uniqueness pass over N and 10 N elements (goal: at most
//            11 times the time).
//   particle_bench [convert] [unowned] [io] [guids] [--mb 72] [--rounds 3]
//                  [--guid-elements 56300] [--dir D] [--reference D]
// --dir keeps the generated files in D; --reference compares them with the
// files an earlier run kept there.
#include "CFilePCF.h"
#include "CSaveFile.h"
#include "ChildMeasure.h"
#include "DMXGuids.h"
#include "PCFDelegate.h"
#include "PCFExchange.h"
#include "PCFTemplates.h"
#include "ParticleBenchData.h"
#include "initResources.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <functional>

namespace {

using ParticleBenchData::Document;

// Shared standard-output stream for every section and for the child's error-free path; rows are
// flushed one by one so each result shows before the next, possibly long, measure starts.
QTextStream out(stdout);

// Command-line settings with their defaults; main clamps rounds and megabytes to at least 1 and
// guidElements to at least 100, and an empty sections list means all four sections run.
struct Options
{
    int megabytes = 72;
    int rounds = 3;
    int guidElements = 56300;
    QString folder;
    QString reference;
    QStringList sections;
};

// Takes its own copy and sorts it, so the caller's order is kept; with an even count it picks the
// upper middle, e.g. four values give the third smallest, and an empty list gives 0.
double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Median seconds of `rounds` runs of `work`; `prepare` runs untimed before
// each.
double median(int rounds, const std::function<void()> &prepare, const std::function<void()> &work)
{
    // Each round calls prepare outside the timer, so work always starts from the state prepare
    // leaves, for instance a freshly read document, and only work is timed.
    QVector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        seconds.append(double(timer.nsecsElapsed()) / 1e9);
    }
    return median(seconds);
}

// Runs work once, stores its success through ok, which must point somewhere, and returns the
// elapsed time in milliseconds whether or not it succeeded.
double milliseconds(const std::function<bool()> &work, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// An unreadable or missing file yields an empty array, so comparing it with a non-empty file reads
// as different.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses the C locale so the printed figures do not depend on the system's locale settings.
QString grouped(qint64 number)
{
    return QLocale::c().toString(number);
}

// The least any conversion does: look at every attribute of every element
// once.
int touchEverything(const CFilePCF *document)
{
    // Counting distinct attribute names gives the walk a result that callers add to a sink, so the
    // loop does work whose value is used.
    QHash<QString, int> names;
    for (const DMXElement *element : document->elements) {
        for (const DMXAttribute *attribute : element->attributes)
            ++names[attribute->name()];
    }
    return names.size();
}

// For each size, a generated document is written once in encoding 3; every timed round first
// re-reads those bytes untimed into a fresh document, then converts it to generation 1 or 3 with
// that generation's kept list and the template's "default" system as model.
void conversion(const QList<CFilePCF *> &templates, const QVector<PCFKeptList> &kept, int rounds)
{
    out << "Conversion of generated third-generation files (median of " << rounds << " rounds)\n";
    out << "  elements   to 1 (s)   to 3 (s)   us/element   baseline walk (s)\n";
    PCFDelegate delegate;
    for (int size : {6000, 12000, 24000, 48000}) {
        const Document source = ParticleBenchData::generate(templates[3], size);
        QByteArray bytes;
        // A failed write prints the error and abandons this and all larger sizes.
        if (!delegate.writeData(source.get(), 3, &bytes)) {
            out << "  cannot write the generated file: " << delegate.error() << "\n";
            return;
        }
        Document document;
        // Replaces the document each round, so every conversion starts from the same freshly read
        // state rather than an already converted one.
        auto load = [&] {
            document.reset(new CFilePCF);
            delegate.readData(bytes, document.get());
        };
        double seconds[2] = {0, 0};
        for (int target : {1, 3}) {
            const DMXElement *model = templates[target]->findParticleSystem("default");
            // Index is 0 for target 1 and 1 for target 3; the us/element column uses the target 1
            // time, e.g. 0.5 s over 24,000 elements prints 20.83.
            seconds[target == 3] = median(rounds, load, [&] {
                delegate.convert(document.get(), target, model, nullptr, &kept[target]);
            });
        }
        int sink = 0;
        // The baseline reloads the same way, so both measures start from the same document.
        const double walk = median(rounds, load, [&] { sink += touchEverything(document.get()); });
        out << QStringLiteral("  %1   %2   %3   %4   %5\n")
                   .arg(size, 8)
                   .arg(seconds[0], 8, 'f', 3)
                   .arg(seconds[1], 8, 'f', 3)
                   .arg(seconds[0] / size * 1e6, 10, 'f', 2)
                   .arg(walk, 12, 'f', 4);
        out.flush();
    }
    out << "  goal: 24,000 elements converted in under 1 s\n";
}

// Functions dropped by a conversion that an element nothing owns names again:
// taking them out of its list must cost in proportion to their number.
void namedAgain(const QList<CFilePCF *> &templates, const QVector<PCFKeptList> &kept, int rounds)
{
    out << "Conversion to the first generation dropping functions an unowned list names "
           "(median of "
        << rounds << " rounds)\n";
    out << "   dropped   convert (s)   x 40,000's   baseline walk (s)   x 40,000's\n";
    PCFDelegate delegate;
    const DMXElement *model = templates[1]->findParticleSystem("default");
    double first[2] = {0, 0};
    // Sizes double each row, so a cost linear in the dropped functions shows as ratios near 2, 4
    // and 8 against the first row.
    for (int size : {40000, 80000, 160000, 320000}) {
        Document document;
        auto make = [&] { document = ParticleBenchData::namedAgain(size); };
        const double seconds = median(
            rounds, make, [&] { delegate.convert(document.get(), 1, model, nullptr, &kept[1]); });
        // What stays: the root, the system, the unowned element (last) and
        // every "Movement Basic", which that element's list still names.
        const int known = (size + 2) / 3;
        // value(0) gives null when the last element has no attributes, which the null test below
        // turns into a wrong result rather than a crash.
        const DMXAttribute *named = document->elements.last()->attributes.value(0);
        const bool right =
            document->elements.size() == known + 3 && named && named->itemCount() == known;
        int sink = 0;
        const double walk = median(rounds, make, [&] { sink += touchEverything(document.get()); });
        // Only the first row fills these, so the ratio columns compare every size with 40,000.
        if (first[0] == 0) {
            first[0] = seconds;
            first[1] = walk;
        }
        out << QStringLiteral("  %1   %2   %3   %4   %5%6\n")
                   .arg(grouped(size), 7)
                   .arg(seconds, 11, 'f', 3)
                   .arg(first[0] > 0 ? seconds / first[0] : 0, 10, 'f', 2)
                   .arg(walk, 17, 'f', 4)
                   .arg(first[1] > 0 ? walk / first[1] : 0, 10, 'f', 2)
                   .arg(right ? QString() : QStringLiteral(" WRONG RESULT"));
        out.flush();
    }
    out << "  goal: 320,000 dropped in about 8x the time of 40,000\n";
}

// Medians of the times and the largest peak over the rounds of one child
// measure.
struct Figures
{
    // Stays true only if every round succeeded.
    bool ok = true;
    double ms = 0;
    // The largest peak over the rounds, not a median.
    double peakMB = 0;
};

// Each round is one ChildMeasure::run with the same arguments; times give the median, peaks give
// the maximum.
Figures measure(int rounds, const QStringList &arguments)
{
    Figures figures;
    QVector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const ChildMeasure::Result result = ChildMeasure::run(arguments);
        figures.ok = figures.ok && result.ok;
        times.append(result.ms);
        figures.peakMB = qMax(figures.peakMB, result.peakMB);
    }
    figures.ms = median(times);
    return figures;
}

void printPair(const char *what, double mb, const Figures &ours, const char *baselineName,
               const Figures &theirs)
{
    // Megabytes divided by seconds, e.g. 72 MB in 1,200 ms gives 60 MB/s; a zero time prints 0
    // instead of dividing by zero.
    auto rate = [mb](const Figures &f) { return f.ms > 0 ? mb / (f.ms / 1000) : 0; };
    out << QStringLiteral("    %1 project %2 ms %3 MB/s peak %4 MB (%5x file)%6 | %7 %8 ms %9 "
                          "MB/s peak %10 MB | ratio %11\n")
               .arg(QLatin1String(what), -5)
               .arg(ours.ms, 8, 'f', 1)
               .arg(rate(ours), 6, 'f', 1)
               .arg(ours.peakMB, 6, 'f', 1)
               .arg(ours.peakMB / mb, 0, 'f', 2)
               .arg(ours.ok ? QString() : QStringLiteral(" FAILED"))
               .arg(QLatin1String(baselineName))
               .arg(theirs.ms, 7, 'f', 1)
               .arg(rate(theirs), 6, 'f', 1)
               .arg(theirs.peakMB, 6, 'f', 1)
               .arg(theirs.ms > 0 ? ours.ms / theirs.ms : 0, 0, 'f', 2);
    out.flush();
}

void readWrite(const QList<CFilePCF *> &templates, const Options &options)
{
    // The temporary folder is deleted when this function returns and is used only when --dir names
    // no folder, so only --dir keeps the files.
    QTemporaryDir temporary;
    const QString folder = options.folder.isEmpty() ? temporary.path() : options.folder;
    QDir().mkpath(folder);
    PCFDelegate delegate;
    // About 128 bytes per element in encoding 3: sized from a small sample.
    QByteArray sampleBytes;
    // The 6,000-element sample fixes bytes per element; with 768,000 sample bytes and 72 MB the
    // count is 72 × 1,048,576 × 6,000 / 768,000 = 589,824; the qint64 keeps that product from
    // overflowing int, and qMax avoids dividing by zero if the sample wrote nothing.
    delegate.writeData(ParticleBenchData::generate(templates[3], 6000).get(), 3, &sampleBytes);
    const int elements =
        int(qint64(options.megabytes) * 1024 * 1024 * 6000 / qMax(1, sampleBytes.size()));
    QStringList inputs;
    {
        // The block ends the generated document's life before any measure runs; only the written
        // files are kept.
        const Document large = ParticleBenchData::generate(templates[3], elements);
        for (int encoding : {1, 3}) {
            QByteArray bytes;
            // Names are large-1.pcf and large-3.pcf; --reference looks up files by these same
            // names.
            const QString path = QStringLiteral("%1/large-%2.pcf").arg(folder).arg(encoding);
            if (!delegate.writeData(large.get(), encoding, &bytes) ||
                !CSaveFile::writeAll(path, bytes)) {
                out << "  cannot write the generated file " << path << "\n";
                return;
            }
            inputs << path;
        }
    }
    out << "Reading and writing a large generated file (each measure in a fresh process; median of "
        << options.rounds << " rounds, largest peak)\n";
    for (const QString &input : inputs) {
        const QByteArray bytes = fileBytes(input);
        const double mb = double(bytes.size()) / (1024 * 1024);
        ParticleBenchData::Counts counts;
        ParticleBenchData::walk(bytes, &counts);
        out << QStringLiteral("  %1: %2 MB, %3 elements, %4 attributes, SHA-1 %5\n")
                   .arg(QFileInfo(input).fileName())
                   .arg(mb, 0, 'f', 1)
                   .arg(grouped(counts.elements))
                   .arg(grouped(counts.attributes))
                   .arg(QString::fromLatin1(
                       QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
        const QString written = input + QStringLiteral(".written");
        const QString copied = input + QStringLiteral(".copied");
        const int rounds = options.rounds;
        // Reading is set against a bare walk of the same bytes, and writing against saving the
        // bytes as they are, each side in its own child processes.
        printPair("read", mb, measure(rounds, {"--child", "read", input}), "walk baseline",
                  measure(rounds, {"--child", "walk", input}));
        printPair("write", mb, measure(rounds, {"--child", "write", input, written}),
                  "save-bytes baseline", measure(rounds, {"--child", "copy", input, copied}));
        // The file from the last write round must equal the input byte for byte; the written and
        // copied files are removed afterwards so they never join the kept ones.
        const bool roundTrip = fileBytes(written) == bytes;
        out << "    the file written back is " << (roundTrip ? "identical to" : "DIFFERENT from")
            << " the file read";
        if (!options.reference.isEmpty()) {
            const QString other = QDir(options.reference).filePath(QFileInfo(input).fileName());
            out << "; the generated file is "
                << (fileBytes(other) == bytes ? "identical to " : "DIFFERENT from ") << other;
        }
        out << "\n";
        QFile::remove(written);
        QFile::remove(copied);
        out.flush();
    }
    out << "  goal: 50 MB/s or more both ways, peak at most 3x the file size\n";
}

// One child runs all rounds itself and reports the pass median as ms and the walk baseline as
// otherMs, so the peak is that of a single process.
Figures guidFigures(int elements, int rounds, double *baselineMs)
{
    const ChildMeasure::Result result =
        ChildMeasure::run({"--child", "guids", QString::number(elements), QString::number(rounds)});
    *baselineMs = result.otherMs;
    return {result.ok, result.ms, result.peakMB};
}

void guids(const Options &options)
{
    const int small = options.guidElements;
    out << "GUID uniqueness pass over generated documents, 1% repeated and 0.1% null GUIDs "
           "(median of "
        << options.rounds << " rounds, in a fresh process per size)\n";
    double baseline[2] = {0, 0};
    const Figures one = guidFigures(small, options.rounds, &baseline[0]);
    // The second run uses ten times the elements, and the ratio of the two medians is held against
    // the goal of 11.
    const Figures ten = guidFigures(small * 10, options.rounds, &baseline[1]);
    out << QStringLiteral("  %1 elements: %2 ms | %3 elements: %4 ms | ratio %5%6\n")
               .arg(grouped(small))
               .arg(one.ms, 0, 'f', 2)
               .arg(grouped(qint64(small) * 10))
               .arg(ten.ms, 0, 'f', 2)
               .arg(one.ms > 0 ? ten.ms / one.ms : 0, 0, 'f', 2)
               .arg(one.ok && ten.ok ? QString() : QStringLiteral(" FAILED"));
    out << QStringLiteral("  baseline (read every GUID once): %1 ms | %2 ms | ratio %3\n")
               .arg(baseline[0], 0, 'f', 2)
               .arg(baseline[1], 0, 'f', 2)
               .arg(baseline[0] > 0 ? baseline[1] / baseline[0] : 0, 0, 'f', 2);
    out << "  goal: 10x the elements in at most 11x the time\n";
}

// The child side of the measures: does one thing and prints its answer.
int child(const QStringList &arguments, const QList<CFilePCF *> &templates)
{
    // For "guids" the second argument is the element count and the third the number of rounds,
    // instead of file paths.
    const QString what = arguments.value(0);
    const QString input = arguments.value(1);
    const QString output = arguments.value(2);
    PCFDelegate delegate;
    CFilePCF document;
    bool ok = false;
    if (what == "read") {
        const double ms = milliseconds([&] { return delegate.read(input, &document); }, &ok);
        ChildMeasure::answer(ok, ms);
    } else if (what == "walk") {
        const double ms = milliseconds(
            [&] {
                ParticleBenchData::Counts counts;
                return ParticleBenchData::walk(fileBytes(input), &counts);
            },
            &ok);
        ChildMeasure::answer(ok, ms);
    } else if (what == "write") {
        // If the input cannot be read, the child exits with status 1 without sending an answer.
        if (!delegate.read(input, &document))
            return 1;
        const double ms =
            milliseconds([&] { return delegate.write(output, &document, document.format); }, &ok);
        ChildMeasure::answer(ok, ms);
    } else if (what == "copy") {
        const QByteArray bytes = fileBytes(input);
        const double ms = milliseconds([&] { return CSaveFile::writeAll(output, bytes); }, &ok);
        ChildMeasure::answer(ok, ms);
    } else if (what == "guids") {
        const Document generated = ParticleBenchData::generate(templates[3], input.toInt());
        QList<DMXElement *> &elements = generated->elements;
        // Every hundredth element repeats an earlier GUID; every thousandth is
        // null.
        for (int i = 0; i < elements.size(); ++i) {
            // Element i takes the GUID of element i/2, e.g. 150 takes that of 75; i/2 then ends in
            // 25 or 75, so the source is never itself a changed element, and the null case at 999
            // can never collide with a repeat at 50.
            if (i % 100 == 50)
                elements[i]->guid = elements[i / 2]->guid;
            else if (i % 1000 == 999)
                elements[i]->guid = QUuid();
        }
        // The starting GUIDs are saved so that restore, run untimed before each round, gives every
        // pass the same repeats and nulls to resolve.
        QVector<QUuid> start;
        start.reserve(elements.size());
        for (const DMXElement *element : std::as_const(elements))
            start.append(element->guid);
        auto restore = [&] {
            for (int i = 0; i < elements.size(); ++i)
                elements[i]->guid = start[i];
        };
        const int rounds = qMax(1, output.toInt());
        const double pass =
            median(rounds, restore, [&] { PCFExchange::ensureUniqueGuids(generated.get()); });
        // Only the state after the last pass is checked: every GUID distinct and none null.
        QSet<QUuid> distinct;
        for (const DMXElement *element : std::as_const(elements))
            distinct.insert(element->guid);
        ok = distinct.size() == elements.size() && !distinct.contains(QUuid());
        uint sink = 0;
        const double walk = median(rounds, restore, [&] {
            for (const DMXElement *element : std::as_const(elements))
                sink ^= element->guid.data1 ^ element->guid.data4[7];
        });
        // Seconds become milliseconds here; the walk median goes back as the baseline time.
        ChildMeasure::answer(ok && sink != 1, pass * 1000, walk * 1000);
    } else {
        return 1;
    }
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    initResources();
    Options options;
    const QStringList arguments = application.arguments();
    QList<CFilePCF *> templates;
    PCFTemplates::reload(templates);
    // Sections index templates 1 and 3 and require exactly four entries; anything else ends the
    // program before any measure.
    if (templates.size() != 4 || !templates[1] || !templates[3]) {
        out << "the compiled-in particle templates do not read\n";
        return 1;
    }
    // Child mode is recognised before option parsing and handles only its own arguments, then
    // releases the templates.
    if (arguments.value(1) == "--child") {
        const int status = child(arguments.mid(2), templates);
        PCFTemplates::release(templates);
        return status;
    }
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        const QString value = arguments.value(i + 1);
        // Bare words select sections; every word starting with "--", known or not, also consumes
        // the word after it as its value.
        if (!argument.startsWith("--")) {
            options.sections << argument;
            continue;
        }
        ++i;
        if (argument == "--mb")
            options.megabytes = qMax(1, value.toInt());
        else if (argument == "--rounds")
            options.rounds = qMax(1, value.toInt());
        else if (argument == "--guid-elements")
            options.guidElements = qMax(100, value.toInt());
        else if (argument == "--dir")
            options.folder = value;
        else if (argument == "--reference")
            options.reference = value;
    }
    if (options.sections.isEmpty())
        options.sections = QStringList{"convert", "unowned", "io", "guids"};
    // Kept lists are loaded only for the parent's sections; conversions use the entries for
    // generations 1 and 3.
    QVector<PCFKeptList> kept;
    PCFTemplates::reloadKept(kept);
    if (options.sections.contains("convert"))
        conversion(templates, kept, options.rounds);
    if (options.sections.contains("unowned"))
        namedAgain(templates, kept, options.rounds);
    if (options.sections.contains("io"))
        readWrite(templates, options);
    if (options.sections.contains("guids"))
        guids(options);
    PCFTemplates::release(templates);
    return 0;
}
