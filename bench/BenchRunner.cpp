/*
 * Holds the shared machinery of the benchmark programs: command-line parsing into BenchOptions,
 * and a BenchRunner that times work over a fixed number of rounds and prints one line per measure.
 * `run` alternates a project callable with a baseline callable and reports both medians. `time`
 * does the same for a single callable, and `figure` prints a derived result. Peak memory crosses a
 * process boundary: `childPeakMegabytes` starts this same executable with `--child`, and that
 * child must end by calling `printPeak`, whose "peak-kb" line on standard output the parent reads
 * back.
 */
#include "BenchRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

// Starts from `defaults` and walks the arguments left to right. Any argument that is not a known
// option, or is an option with no value after it, is taken as a benchmark name.
bool BenchOptions::parse(const QStringList &arguments, const QStringList &all,
                         const QHash<QString, int> &defaults)
{
    numbers = defaults;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // A value-taking option as the last argument has nothing to consume. It falls through to
        // `wanted`, so the name check below reports it as an unknown benchmark.
        const bool valued = i + 1 < arguments.size();
        if (a == "--rounds" && valued)
            rounds = arguments[++i].toInt();
        else if (a == "--dir" && valued)
            folder = arguments[++i];
        else if (a == "--no-memory")
            memory = false;
        else if (numbers.contains(a) && valued)
            numbers[a] = arguments[++i].toInt();
        else
            wanted << a;
    }
    // No names given means every benchmark in `all`.
    if (wanted.isEmpty())
        wanted = all;
    for (const QString &name : std::as_const(wanted)) {
        // On the first unknown name, `wanted` is cut down to that name alone, so the caller can
        // report it through `wanted.value(0)`.
        if (!all.contains(name)) {
            wanted = QStringList{name};
            return false;
        }
    }
    return true;
}

QString BenchOptions::workingFolderTemplate(const QString &program) const
{
    // The trailing "XXXXXX" is the placeholder that QTemporaryDir replaces with random characters.
    return (folder.isEmpty() ? QDir::tempPath() : folder) + QLatin1Char('/') + program +
           QStringLiteral("-XXXXXX");
}

// At least one round, so `median` never receives an empty vector.
BenchRunner::BenchRunner(int rounds)
    : m_rounds(qMax(1, rounds))
{}

double BenchRunner::median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    // Odd counts take the middle value, even counts average the two middle ones. For example,
    // {3,1,2} gives 2, and {4,1,3,2} sorts to 1,2,3,4 and gives (2+3)/2 = 2.5.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

BenchRunner::Medians BenchRunner::run(const QString &name, const std::function<void()> &project,
                                      const QString &baselineName,
                                      const std::function<void()> &baseline,
                                      const std::function<void()> &prepare, double units,
                                      const QString &unit)
{
    QVector<double> ours;
    QVector<double> theirs;
    auto timed = [&](const std::function<void()> &work) {
        // `prepare` runs before the timer starts, so its cost is never counted in the round.
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        return timer.nsecsElapsed() / 1e6;
    };
    // Alternating spreads a busy moment of the machine over both sides.
    for (int round = 0; round < m_rounds; ++round) {
        ours.append(timed(project));
        theirs.append(timed(baseline));
    }
    Medians m;
    m.project = median(ours);
    m.baseline = median(theirs);
    auto rate = [&](double ms) {
        // Throughput is units per second. For example, 64 MiB of data passed as 67.1 units with a
        // median of 50 ms gives 67.1 / 0.05 = 1342.2 MB/s. Passing units of 0 leaves the rate out.
        return units > 0
                   ? QStringLiteral(" (%1 %2/s)").arg(units / (ms / 1000), 0, 'f', 1).arg(unit)
                   : QString();
    };
    std::printf("%-8s project %9.1f ms%s | %s %9.1f ms%s | ratio %.2f (%d rounds, medians)\n",
                qPrintable(name), m.project, qPrintable(rate(m.project)), qPrintable(baselineName),
                m.baseline, qPrintable(rate(m.baseline)), m.ratio(), m_rounds);
    std::fflush(stdout);
    return m;
}

double BenchRunner::time(const QString &name, const std::function<void()> &work,
                         const std::function<void()> &prepare)
{
    QVector<double> times;
    for (int round = 0; round < m_rounds; ++round) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        work();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    const double m = median(times);
    std::printf("%-8s %9.1f ms (%d rounds, median)\n", qPrintable(name), m, m_rounds);
    std::fflush(stdout);
    return m;
}

void BenchRunner::figure(const QString &name, const QString &text)
{
    std::printf("%-8s => %s\n", qPrintable(name), qPrintable(text));
    std::fflush(stdout);
}

double BenchRunner::childPeakMegabytes(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + arguments);
    // Waits without a timeout. A crash, a nonzero exit code or a missing peak line all yield -1,
    // which `childPeak` turns into "(failed)".
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0)
        return -1;
    // Only standard output is captured; the child's standard error is forwarded to ours by the
    // channel mode set above.
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("peak-kb "))
            return line.mid(8).toDouble() / 1024.0;
    }
    return -1;
}

void BenchRunner::printPeak()
{
    qint64 kb = -1;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            // For a line such as "VmHWM:   12345 kB", the text after the colon is trimmed and its
            // first word, 12345, is taken as kilobytes.
            if (line.startsWith("VmHWM:"))
                kb = line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    if (kb < 0) {
        rusage usage{};
        // Used when /proc cannot be read or has no VmHWM line. On Linux, `ru_maxrss` is also
        // reported in kilobytes.
        getrusage(RUSAGE_SELF, &usage);
        kb = usage.ru_maxrss;
    }
    std::printf("peak-kb %lld\n", static_cast<long long>(kb));
    std::fflush(stdout);
}

QString BenchRunner::childPeak(const QStringList &arguments)
{
    const double mb = childPeakMegabytes(arguments);
    return mb < 0 ? QStringLiteral("(failed)") : QStringLiteral("%1 MB").arg(mb, 0, 'f', 1);
}
