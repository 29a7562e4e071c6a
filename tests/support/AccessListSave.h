#pragma once

#include <QFile>
#include <QtEndian>
#include <QtTest>

#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// Saves of a file that carries an access list (a POSIX ACL): the saved file
// must carry the same list, so that the user it names keeps access and the
// group it shuts out gains none. Built byte by byte as the system stores a
// list, so that no outside tool is needed.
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

// Gives `path` nobody's ownership, group G, mode 660 and memberList(); runs
// `save` (as root) and compares what the saved file has. Skips where the
// file system takes no list.
inline void check(const QString &path, const std::function<bool()> &save)
{
    const group *found = ::getgrnam("games");
    found = found ? found : ::getgrnam("users");
    if (::geteuid() != 0 || !found)
        QSKIP("Needs root and a group besides root's and nobody's");
    const QByteArray name = QFile::encodeName(path);
    const QByteArray given = memberList();
    QVERIFY(::chown(name.constData(), 65534, found->gr_gid) == 0 &&
            ::chmod(name.constData(), 0660) == 0);
    if (::setxattr(name.constData(), Attribute, given.constData(), size_t(given.size()), 0) != 0)
        QSKIP("This file system takes no access lists");
    QVERIFY(save());
    struct stat info = {};
    QVERIFY(::stat(name.constData(), &info) == 0);
    QCOMPARE(QStringLiteral("%1:%2 %3")
                 .arg(info.st_uid)
                 .arg(info.st_gid)
                 .arg(info.st_mode & 07777, 0, 8),
             QStringLiteral("65534:%1 660").arg(found->gr_gid));
    QCOMPARE(listOf(path).toHex(), given.toHex());
}

} // namespace AccessListSave
