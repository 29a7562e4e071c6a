// Speed of the package code against minimal baselines. Usage:
//   bench_package [crc] [vpk] [mapopen] [flush] [hostile] [folder]
//                 [--rounds N] [--map-mb N] [--dir FOLDER] [--no-memory]
// Without names every benchmark runs. Inputs are made in FOLDER (default: a
// temporary folder) and removed afterwards. Peak memory is measured in a
// fresh child process per measure (this program run with --child).
#include "BenchRunner.h"
#include "CDelegateBSP.h"
#include "CDelegateVPK.h"
#include "CPackageHierarchyNode.h"
#include "PackageInputs.h"
#include "ZipCrc32.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <unistd.h>
#include <zlib.h>

namespace {

// Sizes of the generated inputs. `g_sink` is volatile, and the timed work folds its results into
// it so that the work cannot be optimized away.
constexpr int PakfileFiles = 20000;
constexpr int PakfileFileSize = 1024;
constexpr int FolderFiles = 50000;
constexpr int VpkEntries = 200000;
volatile quint32 g_sink = 0;

// Every failure ends the program with exit code 1, so a child process that fails here also yields
// a failed peak measure in the parent.
[[noreturn]] void fail(const QString &what)
{
    std::fprintf(stderr, "bench_package: %s\n", qPrintable(what));
    std::exit(1);
}

// --- baselines: the least work that reads or writes the same bytes ----------

quint32 zlibCrc(const QByteArray &data)
{
    // A zero initial value starts a fresh CRC-32, as `computeCrc32` is compared against below.
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Copies a file in 1 MiB pieces, as `dd bs=1M` does; with `sync` the copy is
// synced as well (`conv=fsync`).
void copyFile(const QString &from, const QString &to, bool sync)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail("cannot copy " + from);
    // One 1 MiB buffer is reused for every read. The loop ends at end of file (read returns 0) or
    // on an error (-1).
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 n; (n = in.read(chunk.data(), chunk.size())) > 0;)
        out.write(chunk.constData(), n);
    out.flush();
    // The sync uses the descriptor of the still-open output file, after `flush` has handed Qt's
    // buffered bytes to the system.
    if (sync)
        ::fsync(out.handle());
}

// Reads a map's header and the pakfile's central directory and counts its
// names: what an open must do at least.
int walkCentralDirectory(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail("cannot open " + path);
    // Fixed buffers: the compiler cannot take them for an empty array's.
    char header[1036];
    // 1036 bytes is the BSP header: a 4-byte ident, a 4-byte version, 64 lump entries of 16 bytes
    // each, and a 4-byte revision.
    if (f.read(header, sizeof header) != qint64(sizeof header))
        fail("short header in " + path);
    // Reads the offset and length fields of the lump entry at index 40. The pakfile's ZIP data
    // occupies that byte range of the map.
    const qint64 lump = qFromLittleEndian<qint32>(header + 8 + 40 * 16);
    const qint64 length = qFromLittleEndian<qint32>(header + 8 + 40 * 16 + 4);
    // Assumes the ZIP has no archive comment, so its 22-byte end-of-central-directory record sits
    // exactly at the end of the lump.
    f.seek(lump + length - 22);
    char end[22];
    if (f.read(end, sizeof end) != qint64(sizeof end))
        fail("no end of central directory in " + path);
    // In the end record, bytes 10, 12 and 16 hold the total entry count, the directory's size and
    // its offset, the offset being relative to the start of the ZIP data, hence `lump +`.
    const int count = qFromLittleEndian<quint16>(end + 10);
    f.seek(lump + qFromLittleEndian<quint32>(end + 16));
    const QByteArray directory = f.read(qFromLittleEndian<quint32>(end + 12));
    int names = 0;
    // Each central-directory header has a fixed 46 bytes, with the file-name length at byte 28.
    // The walk stops at the recorded count or at the end of the read bytes, whichever comes first.
    for (int at = 0, i = 0; i < count && at + 46 <= directory.size(); ++i, ++names)
        at += 46 + qFromLittleEndian<quint16>(directory.constData() + at + 28);
    return names;
}

// A minimal parse of a VPK directory: every record with its folder (one
// string per folder) and its name, as any reader of the directory keeps them.
struct MinimalVpkRecord
{
    QString folder;
    QString name;
    quint32 crc;
    quint16 preload;
    quint16 archive;
    quint32 offset;
    quint32 length;
};

int minimalVpkParse(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail("cannot open " + path);
    const QByteArray bytes = f.readAll();
    // The first 12 bytes are the VPK header, and the directory tree starts right after it.
    const char *p = bytes.constData() + 12;
    const char *end = bytes.constData() + bytes.size();
    auto next = [&](const char *&s) {
        s = p;
        // Returns the length of the string that starts at `p` and moves `p` past its NUL, so an
        // empty string (length 0) ends the current level of the tree.
        p = static_cast<const char *>(std::memchr(p, 0, size_t(end - p))) + 1;
        return int(p - s - 1);
    };
    std::vector<MinimalVpkRecord> records;
    const char *s = nullptr;
    // The tree nests three levels, each ending with an empty string: extensions, then the folders
    // under each extension, then the file names under each folder.
    for (int n; (n = next(s)) > 0;) {
        const QString extension = QLatin1Char('.') + QString::fromLatin1(s, n);
        for (int m; (m = next(s)) > 0;) {
            const QString folder = QString::fromLatin1(s, m);
            for (int k; (k = next(s)) > 0;) {
                MinimalVpkRecord r{folder,
                                   QString::fromLatin1(s, k) + extension,
                                   qFromLittleEndian<quint32>(p),
                                   qFromLittleEndian<quint16>(p + 4),
                                   qFromLittleEndian<quint16>(p + 6),
                                   qFromLittleEndian<quint32>(p + 8),
                                   qFromLittleEndian<quint32>(p + 12)};
                // Each file record takes 18 bytes (CRC, preload size, archive index, offset,
                // length and a 2-byte terminator), followed by its preload bytes.
                p += 18 + r.preload;
                records.push_back(std::move(r));
            }
        }
    }
    return int(records.size());
}

// --- children: one measure each, for its peak memory ----------------------------

int childMain(const QStringList &args)
{
    // The child arguments are the measure's name and the path of its input.
    const QString what = args.value(0);
    const QString path = args.value(1);
    if (what == "vpk-open") {
        CDelegateVPK vpk;
        // A failed open returns exit code 1 without printing a peak, so the parent reports
        // "(failed)".
        if (!vpk.open(path, true))
            return 1;
    } else if (what == "vpk-parse") {
        g_sink ^= quint32(minimalVpkParse(path));
    } else if (what == "mapopen") {
        CDelegateBSP map;
        if (!map.open(path, true))
            return 1;
    } else if (what == "flush") {
        CDelegateBSP map;
        if (!map.open(path, false) || !map.flush(nullptr))
            return 1;
    } else if (what == "copy") {
        // The copy is removed right away so it does not linger in the working folder.
        copyFile(path, path + ".copy", false);
        QFile::remove(path + ".copy");
    } else {
        // An unknown measure name returns 2 and prints no peak.
        return 2;
    }
    // Printed only after the measured work has finished, so the reading covers all of it.
    BenchRunner::printPeak();
    return 0;
}

// --- benchmarks ----------------------------------------------------------------

void crcBench(BenchRunner &runner)
{
    // 64 MiB of fast, deterministic, non-constant bytes. The content only needs to be the same for
    // both CRC implementations.
    QByteArray data(64 << 20, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 131 ^ (i >> 11));
    // Both implementations must agree before any timing; otherwise comparing their speeds would
    // mean nothing.
    if (computeCrc32(crc32Table(), data.constData(), data.size()) != zlibCrc(data))
        fail("CRC-32 differs from the baseline");
    // The bytes are passed as units in megabytes, so each side's line also shows its throughput in
    // MB/s.
    const BenchRunner::Medians m = runner.run(
        "crc", [&] { g_sink ^= computeCrc32(crc32Table(), data.constData(), data.size()); },
        "zlib crc32", [&] { g_sink ^= zlibCrc(data); }, {}, data.size() / 1e6, "MB");
    // Speed relative to zlib is the baseline's time divided by ours, so values above 1 mean our
    // CRC is faster; a zero project time prints 0.
    BenchRunner::figure("crc", QStringLiteral("%1x the speed of zlib's crc32 (goal >= 0.9x)")
                                   .arg(m.project > 0 ? m.baseline / m.project : 0, 0, 'f', 2));
}

void vpkBench(BenchRunner &runner, const QString &dir, bool memory)
{
    const QString path = dir + "/pak01_dir.vpk";
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(PackageInputs::vpkDirectory(VpkEntries)) <= 0)
        fail("cannot write " + path);
    out.close();
    const BenchRunner::Medians m = runner.run(
        "vpk",
        [&] {
            CDelegateVPK vpk;
            // The node count must equal the generated entry count, so an open that silently drops
            // entries fails the benchmark instead of looking fast.
            if (!vpk.open(path, true) || vpk.nodeCount() != VpkEntries)
                fail("vpk: " + vpk.lastError());
        },
        "minimal parse",
        [&] {
            if (minimalVpkParse(path) != VpkEntries)
                fail("minimal parse");
        });
    BenchRunner::figure(
        "vpk", QStringLiteral("%1x a minimal parse (goal <= 3x)").arg(m.ratio(), 0, 'f', 2));
    if (memory) {
        // Each peak is measured in its own fresh child process, so memory from the timed rounds in
        // this process does not count.
        BenchRunner::figure("vpk", QStringLiteral("peak %1, minimal parse %2 (goal <= 60 MB)")
                                       .arg(BenchRunner::childPeak({"vpk-open", path}),
                                            BenchRunner::childPeak({"vpk-parse", path})));
    }
}

void mapBench(BenchRunner &runner, const QString &dir, int mapMb, bool flush, bool open,
              bool memory)
{
    const QString map = dir + "/bench.bsp";
    QFile out(map);
    // The map's size is given in MiB (`mapMb << 20`), with a pakfile of `PakfileFiles` files of
    // `PakfileFileSize` bytes each.
    if (!out.open(QIODevice::WriteOnly) ||
        !PackageInputs::writeMap(out, qint64(mapMb) << 20, PakfileFiles, PakfileFileSize))
        fail("cannot write " + map);
    out.close();
    // The throughput figure uses the file's real size in megabytes, not the requested MiB.
    const double mb = QFileInfo(map).size() / 1e6;
    const QString copy = dir + "/copy.bin";
    if (open) {
        const BenchRunner::Medians m = runner.run(
            "mapopen",
            [&] {
                CDelegateBSP d;
                // Requiring the exact pakfile entry count makes a partial parse fail the benchmark
                // instead of looking fast.
                if (!d.open(map, true) || d.pakfileEntries().size() != PakfileFiles)
                    fail("open: " + d.lastError());
            },
            "directory walk",
            [&] {
                if (walkCentralDirectory(map) != PakfileFiles)
                    fail("directory walk");
            });
        BenchRunner::figure("mapopen", QStringLiteral("%1 ms for a %2 MB map with %3 pakfile "
                                                      "files (goal <= 100 ms)")
                                           .arg(m.project, 0, 'f', 1)
                                           .arg(mb, 0, 'f', 0)
                                           .arg(PakfileFiles));
    }
    if (flush) {
        // Every round starts as a first save does, without a backup to
        // replace, and the copy without a file to overwrite.
        const auto prepare = [&] {
            QFile::remove(map + ".backup");
            QFile::remove(copy);
        };
        const BenchRunner::Medians m = runner.run(
            "flush",
            [&] {
                CDelegateBSP d;
                if (!d.open(map, false) || !d.flush(nullptr))
                    fail("flush: " + d.lastError());
            },
            "dd conv=fsync", [&] { copyFile(map, copy, true); }, prepare, mb, "MB");
        // The goal is set against a synced copy: a save must reach the disk
        // before it renames, which a plain copy never waits for.
        BenchRunner::figure("flush",
                            QStringLiteral("open + flush %1x `dd bs=1M conv=fsync` (goal <= 2x)")
                                .arg(m.ratio(), 0, 'f', 2));
        // Shares `prepare` with the flush rounds, so every unsynced copy also starts without an
        // existing target.
        const double plain = runner.time(
            "dd bs=1M", [&] { copyFile(map, copy, false); }, prepare);
        BenchRunner::figure("flush", QStringLiteral("%1x `dd bs=1M` (unsynced; for reference)")
                                         .arg(plain > 0 ? m.project / plain : 0, 0, 'f', 2));
        // Clears the copy and backup left by the last round before the memory children run.
        prepare();
        if (memory) {
            BenchRunner::figure(
                "flush", QStringLiteral("peak %1, dd %2 (goal <= largest pakfile file + 64 MB)")
                             .arg(BenchRunner::childPeak({"flush", map}),
                                  BenchRunner::childPeak({"copy", map})));
        }
        // The child's flush may have left a new backup behind, so it is removed once more.
        QFile::remove(map + ".backup");
    }
}

// Maps whose pakfile records all point before a run of junk: the open must
// take time linear in records + junk (it fails at the first record).
void hostileBench(BenchRunner &runner, const QString &dir)
{
    struct Size
    {
        int records;
        int junk;
    };
    // The second input has about 5.6 times the records and 5.5 times the junk of the first. Linear
    // time should therefore grow by roughly the input ratio printed below.
    const Size sizes[] = {{9000, 512 * 1024}, {50000, 2816 * 1024}};
    double times[2] = {};
    qint64 bytes[2] = {};
    for (int i = 0; i < 2; ++i) {
        const QString path = dir + QStringLiteral("/hostile%1.bsp").arg(i);
        const QByteArray map = PackageInputs::pakfileBeforeJunk(sizes[i].records, sizes[i].junk);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(map) != map.size())
            fail("cannot write " + path);
        out.close();
        bytes[i] = map.size();
        times[i] = runner.time(QStringLiteral("hostile%1").arg(i), [&] {
            CDelegateBSP d;
            // The open is expected to fail on these inputs; only its result is folded into the
            // sink, and the time is what counts.
            g_sink ^= quint32(d.open(path, true));
        });
    }
    // Compares how much the time grows with how much the input grows. Close values mean linear
    // growth; a time ratio well above the byte ratio means worse than linear.
    BenchRunner::figure("hostile",
                        QStringLiteral("%1 ms for %2 MB, %3 ms for %4 MB: time grows %5x for "
                                       "%6x the input (goal: linear, well under 100 ms)")
                            .arg(times[0], 0, 'f', 1)
                            .arg(bytes[0] / 1e6, 0, 'f', 1)
                            .arg(times[1], 0, 'f', 1)
                            .arg(bytes[1] / 1e6, 0, 'f', 1)
                            .arg(times[0] > 0 ? times[1] / times[0] : 0, 0, 'f', 1)
                            .arg(double(bytes[1]) / bytes[0], 0, 'f', 1));
}

void folderBench(BenchRunner &runner)
{
    QVector<QString> names;
    for (int i = 0; i < FolderFiles; ++i)
        names.append(QStringLiteral("file_%1.vmt").arg(i));
    runner.run(
        "folder",
        [&] {
            auto root = std::make_unique<CPackageHierarchyNode>();
            root->setName("root");
            root->makeFolder();
            // One two-part path reused for every file: a single "big" folder with all the files
            // directly inside it. Only the last part changes on each pass.
            QStringList parts{"big", QString()};
            for (const QString &name : std::as_const(names)) {
                parts[1] = name;
                root->createPath(parts, true);
            }
            if (root->fileCount() != FolderFiles)
                fail("folder");
        },
        "QHash of names",
        [&] {
            QHash<QString, int> index;
            for (int i = 0; i < names.size(); ++i)
                index.insert(names[i].toCaseFolded(), i);
            g_sink ^= quint32(index.size());
        });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Messages of the code under test would only disturb the timings.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    // The child dispatch comes before option parsing, so child arguments are never read as
    // benchmark names.
    if (args.value(0) == "--child")
        return childMain(args.mid(1));

    BenchOptions options;
    // `--map-mb` defaults to 300 and is the only numeric option of this program.
    if (!options.parse(args, {"crc", "vpk", "mapopen", "flush", "hostile", "folder"},
                       {{"--map-mb", 300}}))
        fail("unknown benchmark " + options.wanted.value(0));
    const QString folder = options.folder;
    // The working folder and everything made in it are removed when `temporary` goes out of scope
    // at the end of `main`.
    QTemporaryDir temporary(folder.isEmpty() ? QDir::tempPath() + "/bench_package-XXXXXX"
                                             : folder + "/bench_package-XXXXXX");
    if (!temporary.isValid())
        fail("cannot make a working folder");

    BenchRunner runner(options.rounds);
    if (options.runs("crc"))
        crcBench(runner);
    if (options.runs("vpk"))
        vpkBench(runner, temporary.path(), options.memory);
    // "flush" and "mapopen" share a single generated map, written once by `mapBench` and used by
    // whichever of the two is selected.
    if (options.runs("flush") || options.runs("mapopen"))
        mapBench(runner, temporary.path(), options.numbers.value("--map-mb"), options.runs("flush"),
                 options.runs("mapopen"), options.memory);
    if (options.runs("hostile"))
        hostileBench(runner, temporary.path());
    if (options.runs("folder"))
        folderBench(runner);
    return 0;
}
