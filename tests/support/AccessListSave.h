#pragma once

#include "ChildRun.h"
#include "NoProc.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <QtTest>

#include <cerrno>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Saves of a file that carries an access list (a POSIX ACL), or of one that
// the saver may not give back to its owner or group: afterwards, everyone
// who had access has the same, and nobody else any. Lists are built byte by
// byte as the system stores them, so that no outside tool is needed.
namespace AccessListSave {

constexpr char Attribute[] = "system.posix_acl_access";

// "<tag>:<permissions>:<id>" entries, in the system's order; -1 for no id.
inline QByteArray list(const QList<QList<int>> &entries)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(2, bytes.data());
    for (const QList<int> &e : entries) {
        char entry[8];
        qToLittleEndian<quint16>(quint16(e[0]), entry);
        qToLittleEndian<quint16>(quint16(e[1]), entry + 2);
        qToLittleEndian<quint32>(quint32(e[2]), entry + 4);
        bytes.append(entry, 8);
    }
    return bytes;
}

// A list in the short text form, "user::rw-,user:1234:r--,group::---,...".
inline QByteArray fromText(const QString &text)
{
    QList<QList<int>> entries;
    for (const QString &entry : text.split(',')) {
        const QStringList f = entry.split(':');
        const bool named = !f[1].isEmpty();
        const int tag = f[0] == "user"    ? (named ? 0x02 : 0x01)
                        : f[0] == "group" ? (named ? 0x08 : 0x04)
                                          : (f[0] == "mask" ? 0x10 : 0x20);
        const int rights = (f[2][0] == 'r') * 4 + (f[2][1] == 'w') * 2 + (f[2][2] == 'x');
        entries.append({tag, rights, named ? f[1].toInt() : -1});
    }
    return list(entries);
}

// user::rw-, user:65533:rw-, group::---, mask::rw-, other::---
inline QByteArray memberList()
{
    return list({{0x01, 6, -1}, {0x02, 6, 65533}, {0x04, 0, -1}, {0x10, 6, -1}, {0x20, 0, -1}});
}

inline QByteArray listOf(const QString &path)
{
    char bytes[256];
    const ssize_t length =
        ::lgetxattr(QFile::encodeName(path).constData(), Attribute, bytes, sizeof bytes);
    return length > 0 ? QByteArray(bytes, int(length)) : QByteArray();
}

// Whether the file system of `path` takes access lists.
inline bool takesLists(const QString &path)
{
    return ::getxattr(QFile::encodeName(path).constData(), Attribute, nullptr, 0) >= 0 ||
           errno == ENODATA;
}

// "<old user>:<group> <mode> <saver> <new user>:<group> <mode>" as in
// OwnedSave (G a group that exists; the saver root, or uid 1234 as a member
// of G or not), then the old file's list (empty for none) and the new one's.
inline void addRows()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // As a system without /proc (NoProc).
    QTest::addColumn<bool>("noProc");
    NoProc::bothWays([](const QString &end, bool noProc) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(name + end));
        };
        row("saved by root") << "65534:G 660 root 65534:G 660" << memberList() << memberList()
                             << noProc;
        // The old owner and group are named: the saver's own group gets
        // what others had, not the old group's rights.
        row("saved through an entry of the saver's")
            << "65534:65534 660 1234 1234:1234 660"
            << fromText("user::rw-,user:1234:rw-,group::rw-,mask::rw-,other::---")
            << fromText("user::rw-,user:65534:rw-,group::---,group:65534:rw-,mask::rw-,other::---")
            << noProc;
        row("saved by a member of G")
            << "65534:G 660 member 1234:G 660" << QByteArray()
            << fromText("user::rw-,user:65534:rw-,group::rw-,mask::rw-,other::---") << noProc;
    });
}

// What `user` (its own group the same number), a member of `group` as well
// (-1 for none), may do with `path`: "r", "w", "rw" or "-"; empty where
// the test cannot change its user.
inline QString accessOf(const QString &path, uid_t user, gid_t group)
{
    const QByteArray name = QFile::encodeName(path);
    ChildRun::Limits as{true, group};
    as.user = user;
    QString rights;
    for (const int want : {R_OK, W_OK}) {
        const ChildRun::Result result =
            ChildRun::run(as, [&] { return ::access(name.constData(), want) == 0; });
        if (result == ChildRun::Unavailable)
            return QString();
        if (result == ChildRun::Succeeded)
            rights += want == R_OK ? 'r' : 'w';
    }
    return rights.isEmpty() ? QStringLiteral("-") : rights;
}

// Gives `path` (in a folder of its own) the row's old owner, group, mode and
// list, lets the row's saver run `save`, and compares the saved file's and
// what each of the old owner, a member of the old group, a member of the
// saver's group, the user that memberList() names and a stranger may do with
// it before and after. Skips where the file system takes no list.
inline void check(const QString &path, const std::function<bool()> &save)
{
    QFETCH(QString, change);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(bool, noProc);
    const group *found = ::getgrnam("games");
    found = found ? found : ::getgrnam("users");
    if (::geteuid() != 0 || !found)
        QSKIP("Needs root and a group besides root's and nobody's");
    const QStringList parts =
        change.replace('G', QString::number(found->gr_gid)).split(QRegularExpression("[: ]"));
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(::chown(name.constData(), parts[0].toUInt(), parts[1].toUInt()) == 0 &&
            ::chmod(name.constData(), parts[2].toUInt(nullptr, 8)) == 0 &&
            ::chmod(QFile::encodeName(QFileInfo(path).path()).constData(), 0777) == 0);
    if (!takesLists(path))
        QSKIP("This file system takes no access lists");
    QVERIFY(before.isEmpty() || ::setxattr(name.constData(), Attribute, before.constData(),
                                           size_t(before.size()), 0) == 0);

    const NoProc without(noProc);
    const bool byRoot = parts[3] == "root";
    const gid_t saverGroup = byRoot ? 0 : 1234;
    auto access = [&] {
        return QStringList{accessOf(path, parts[0].toUInt(), gid_t(-1)),
                           accessOf(path, 1235, parts[1].toUInt()),
                           accessOf(path, 1236, saverGroup), accessOf(path, 65533, gid_t(-1)),
                           accessOf(path, 1237, gid_t(-1))};
    };
    const QStringList had = access();
    if (had.contains(QString()))
        QSKIP("This machine does not let the test change its user");
    ChildRun::Limits saver{true, parts[3] == "member" ? found->gr_gid : gid_t(-1)};
    saver.user = 1234;
    QCOMPARE(byRoot ? ChildRun::Result(save()) : ChildRun::run(saver, save), ChildRun::Succeeded);

    struct stat info = {};
    QVERIFY(::stat(name.constData(), &info) == 0);
    QCOMPARE(QStringLiteral("%1:%2 %3")
                 .arg(info.st_uid)
                 .arg(info.st_gid)
                 .arg(info.st_mode & 07777, 0, 8),
             change.section(QLatin1Char(' '), 3));
    QCOMPARE(listOf(path).toHex(), after.toHex());
    QCOMPARE(had.first(), QStringLiteral("rw"));
    QCOMPARE(access(), had);
}

} // namespace AccessListSave
