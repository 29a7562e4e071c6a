#include "AccessCheck.h"
#include "AccessList.h"
#include "AccessListSave.h"
#include "CSaveFile.h"
#include "ChildRun.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// The access check judges as the system does: compared with the kernel's
// own answer for files given modes and lists, and used as the model by which
// a list handed on after a save gives nobody a right they did not have.
class TestAccessCheck : public QObject
{
    Q_OBJECT

private slots:
    void judgedAsTheSystemJudges_data();
    void judgedAsTheSystemJudges();
    void unknownGroupsGrantOnlyWhatEveryMixGrants();
    void handedOnListsGiveNobodyARight();
    void savedFileGivesNoGroupARight_data();
    void savedFileGivesNoGroupARight();
};

namespace {

using AccessCheck::Asker;
using AccessCheck::Object;

// The users and groups the cases draw from; none needs an account.
const QVector<quint32> Users{1001, 1002, 1003};
const QVector<quint32> Groups{2001, 2002, 2003};
// A group no case names: the primary group of the asking process.
constexpr quint32 Neutral = 3000;
const QVector<quint32> Rights{AccessCheck::Read, AccessCheck::Write, AccessCheck::Search,
                              AccessCheck::Read | AccessCheck::Write};

struct Case
{
    quint32 owner;
    quint32 group;
    quint32 mode;
    QString list;
    quint32 user;
    QVector<quint32> groups;
};

QString rightsText(int rights)
{
    return QString(rights & 4 ? 'r' : '-') + (rights & 2 ? 'w' : '-') + (rights & 1 ? 'x' : '-');
}

// A list the system would take: a mask wherever anyone is named. Given the
// file's group, it may also name a user or a group twice and that group
// again, as a list written whole keeps them.
QString randomList(QRandomGenerator &random, quint32 owningGroup = 0)
{
    QStringList entries;
    auto add = [&](const QString &who) { entries << who + rightsText(random.bounded(8)); };
    add("user::");
    QVector<quint32> users = Users, groups = Groups;
    for (int i = random.bounded(3); i > 0; --i)
        add(QStringLiteral("user:%1:").arg(users.takeAt(random.bounded(users.size()))));
    add("group::");
    if (owningGroup != 0 && random.bounded(2) && groups.removeOne(owningGroup))
        add(QStringLiteral("group:%1:").arg(owningGroup));
    for (int i = random.bounded(3); i > 0 && !groups.isEmpty(); --i)
        add(QStringLiteral("group:%1:").arg(groups.takeAt(random.bounded(groups.size()))));
    const QStringList named = entries.filter(QRegularExpression("^\\w+:\\d"));
    if (owningGroup != 0 && !named.isEmpty() && random.bounded(2))
        add(named[random.bounded(named.size())].section(':', 0, 1) + ':');
    if (entries.size() > 2)
        add("mask::");
    add("other::");
    // The system keeps entries sorted by tag, then id; a list written whole
    // keeps two entries of one id in the order written.
    std::stable_sort(entries.begin() + 1, entries.end() - 1,
                     [](const QString &a, const QString &b) {
                         auto order = [](const QString &e) {
                             const QStringList f = e.split(':');
                             const int tag = f[0] == "user"    ? 2
                                             : f[0] == "group" ? (f[1].isEmpty() ? 4 : 8)
                                                               : 16;
                             return qMakePair(tag, f[1].toUInt());
                         };
                         return order(a) < order(b);
                     });
    return entries.join(',');
}

QVector<quint32> randomGroups(QRandomGenerator &random)
{
    QVector<quint32> groups;
    for (const quint32 group : Groups) {
        if (random.bounded(2))
            groups << group;
    }
    return groups;
}

// What the kernel lets `user` in `groups` do with `path`: one bit per row of
// Rights; -1 where the test cannot change its user.
int kernelAnswer(const QString &path, quint32 user, const QVector<quint32> &groups)
{
    const QByteArray name = QFile::encodeName(path);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        QVector<gid_t> all(groups.begin(), groups.end());
        all << Neutral;
        if (setgroups(size_t(all.size()), all.constData()) != 0 || setgid(Neutral) != 0 ||
            setuid(user) != 0)
            _exit(255);
        int answer = 0;
        const int wants[] = {R_OK, W_OK, X_OK, R_OK | W_OK};
        for (int i = 0; i < 4; ++i)
            answer |= ::access(name.constData(), wants[i]) == 0 ? 1 << i : 0;
        _exit(answer);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == 255)
        return -1;
    return WEXITSTATUS(status);
}

// The file as the system keeps it once given the case's mode and list: a
// list also sets the mode's bits.
Object objectOf(const QString &path)
{
    struct stat info = {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return Object{quint32(info.st_uid), quint32(info.st_gid), quint32(info.st_mode & 07777),
                  AccessListSave::listOf(path)};
}

// A stored list's entries: tag, rights, id.
QVector<std::array<quint32, 3>> entriesOf(const QByteArray &list)
{
    QVector<std::array<quint32, 3>> entries;
    for (int at = 4; at + 8 <= list.size(); at += 8)
        entries.append({qFromLittleEndian<quint16>(list.constData() + at),
                        qFromLittleEndian<quint16>(list.constData() + at + 2) & 7u,
                        qFromLittleEndian<quint32>(list.constData() + at + 4)});
    return entries;
}

// The mode a list gives a file: owner, mask (else group) and others.
quint32 modeOf(const QByteArray &list, quint32 mode)
{
    quint32 owner = (mode >> 6) & 7, group = (mode >> 3) & 7, other = mode & 7;
    bool masked = false;
    for (const auto &[tag, rights, id] : entriesOf(list)) {
        if (tag == 0x01)
            owner = rights;
        else if (tag == 0x10 || (tag == 0x04 && !masked))
            group = rights;
        else if (tag == 0x20)
            other = rights;
        masked = masked || tag == 0x10;
    }
    return (mode & 07000) | owner << 6 | group << 3 | other;
}

// The groups that `list` of a file of `group` gives two entries.
QVector<quint32> groupsNamedTwice(const QByteArray &list, quint32 group)
{
    QVector<quint32> seen, twice;
    for (const auto &[tag, rights, id] : entriesOf(list)) {
        if (tag != 0x04 && tag != 0x08)
            continue;
        const quint32 named = tag == 0x04 ? group : id;
        (seen.contains(named) ? twice : seen) << named;
    }
    return twice;
}

QString groupsText(const QVector<quint32> &groups)
{
    QStringList text;
    for (const quint32 group : groups)
        text << QString::number(group);
    return text.join(',');
}

QVector<QVector<quint32>> everyMix()
{
    QVector<QVector<quint32>> mixes;
    for (int bits = 0; bits < 1 << Groups.size(); ++bits) {
        QVector<quint32> mix;
        for (int i = 0; i < Groups.size(); ++i) {
            if (bits & (1 << i))
                mix << Groups[i];
        }
        mixes << mix;
    }
    return mixes;
}

} // namespace

Q_DECLARE_METATYPE(Case)

void TestAccessCheck::judgedAsTheSystemJudges_data()
{
    QTest::addColumn<Case>("c");
    // Where mode bits alone would let a user read what the system does not.
    QTest::newRow("644 with the user's entry ---")
        << Case{0, 0, 0644, "user::rw-,user:1001:---,group::r--,mask::r--,other::r--", 1001, {}};
    QTest::newRow("0604, the user in its group") << Case{0, 2001, 0604, "", 1001, {2001}};
    QTest::newRow("entry cut by the mask: others decide")
        << Case{0, 0, 0640, "user::rw-,user:1001:r--,group::r--,mask::---,other::---", 1001, {}};
    QTest::newRow("entry cut by the mask, others may read")
        << Case{0, 0, 0644, "user::rw-,user:1001:---,group::r--,mask::---,other::r--", 1001, {}};
    // One entry must grant all that is asked.
    QTest::newRow("two groups, read and write apart")
        << Case{0,    2001,        0660, "user::rw-,group::r--,group:2002:-w-,mask::rw-,other::---",
                1001, {2001, 2002}};
    QTest::newRow("owner shut out, others may") << Case{1001, 0, 0066, "", 1001, {}};
    // Lists written whole may name a user twice (the first entry counts) and
    // the owning group again (either entry may grant all that is asked).
    QTest::newRow("a user named twice") << Case{
        0,    0, 0660, "user::rw-,user:1001:r--,user:1001:-w-,group::---,mask::rw-,other::---",
        1001, {}};
    QTest::newRow("the owning group named again") << Case{
        0, 2001, 0660, "user::rw-,group::-w-,group:2001:r--,mask::rw-,other::---", 1001, {2001}};
    QRandomGenerator random(20261213);
    for (int i = 0; i < 160; ++i) {
        const bool listed = random.bounded(3) != 0;
        const quint32 owner = Users[random.bounded(Users.size())];
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(i)))
            << Case{owner,
                    Groups[random.bounded(Groups.size())],
                    quint32(random.bounded(01000)),
                    listed ? randomList(random) : QString(),
                    Users[random.bounded(Users.size())],
                    randomGroups(random)};
    }
    QRandomGenerator twice(20261214);
    for (int i = 0; i < 60; ++i) {
        const quint32 group = Groups[twice.bounded(Groups.size())];
        QTest::newRow(qPrintable(QStringLiteral("random, named twice %1").arg(i)))
            << Case{Users[twice.bounded(Users.size())], group,
                    quint32(twice.bounded(01000)),      randomList(twice, group),
                    Users[twice.bounded(Users.size())], randomGroups(twice)};
    }
}

void TestAccessCheck::judgedAsTheSystemJudges()
{
    QFETCH(Case, c);
    if (::geteuid() != 0)
        QSKIP("Needs root to judge as other users");
    QTemporaryDir dir;
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);
    const QString path = dir.filePath("f");
    QFile made(path);
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();
    const QByteArray name = QFile::encodeName(path);
    QVERIFY(::chown(name.constData(), c.owner, c.group) == 0 &&
            ::chmod(name.constData(), c.mode) == 0);
    if (!c.list.isEmpty()) {
        if (!AccessListSave::takesLists(path))
            QSKIP("This file system takes no access lists");
        const QByteArray list = AccessListSave::fromText(c.list);
        QVERIFY(::setxattr(name.constData(), AccessListSave::Attribute, list.constData(),
                           size_t(list.size()), 0) == 0);
    }
    const int kernel = kernelAnswer(path, c.user, c.groups);
    if (kernel < 0)
        QSKIP("This machine does not let the test change its user");
    const Object object = objectOf(path);
    int judged = 0;
    for (int i = 0; i < Rights.size(); ++i)
        judged |= AccessCheck::allows(object, Asker{c.user, c.groups + QVector<quint32>{Neutral}},
                                      Rights[i])
                      ? 1 << i
                      : 0;
    QCOMPARE(judged, kernel);
}

// Where a user's groups are not known, the answer is yes only where it is
// yes for them in no group and in any mix of the groups that matter.
void TestAccessCheck::unknownGroupsGrantOnlyWhatEveryMixGrants()
{
    QRandomGenerator random(4242);
    for (int i = 0; i < 3000; ++i) {
        const QByteArray list =
            random.bounded(3) ? AccessListSave::fromText(randomList(random)) : QByteArray();
        const Object object{Users[random.bounded(Users.size())], Groups[random.bounded(3)],
                            modeOf(list, quint32(random.bounded(01000))), list};
        const quint32 user = Users[random.bounded(Users.size())];
        for (const quint32 rights : Rights) {
            bool everyMixAllows = true;
            for (const QVector<quint32> &mix : everyMix())
                everyMixAllows = everyMixAllows && AccessCheck::allows(object, {user, mix}, rights);
            QCOMPARE(AccessCheck::allows(object, {user, std::nullopt}, rights), everyMixAllows);
        }
    }
}

// After a save by one who cannot keep the owner or group, no user in any mix
// of groups may make a request on the new file (any mix of rights) that
// they could not make on the old one; a user outside the new group has
// exactly what they had, and so has the old owner, but for a member of a
// group the old list gave two entries: one entry cannot say what two did.
void TestAccessCheck::handedOnListsGiveNobodyARight()
{
    QRandomGenerator random(1213);
    for (int i = 0; i < 4000; ++i) {
        const AccessList::Owners old{Users[random.bounded(3)], Groups[random.bounded(3)]};
        const AccessList::Owners now{Users[random.bounded(3)], Groups[random.bounded(3)]};
        const QByteArray list = random.bounded(4)
                                    ? AccessListSave::fromText(randomList(random, old.group))
                                    : QByteArray();
        const quint32 mode = modeOf(list, quint32(random.bounded(01000)));
        const QByteArray handed = AccessList::handedOn(list, mode, old, now);
        const Object before{old.user, old.group, mode, list};
        const Object after{now.user, now.group, modeOf(handed, mode), handed};
        const QVector<quint32> twice = groupsNamedTwice(list, old.group);
        for (const quint32 user : Users) {
            if (user == now.user)
                continue;
            for (const QVector<quint32> &mix : everyMix()) {
                const bool mayLose = user != old.user &&
                                     (mix.contains(now.group) ||
                                      std::any_of(twice.begin(), twice.end(), [&](quint32 group) {
                                          return mix.contains(group);
                                      }));
                for (quint32 rights = 1; rights <= 7; ++rights) {
                    const bool had = AccessCheck::allows(before, {user, mix}, rights);
                    const bool has = AccessCheck::allows(after, {user, mix}, rights);
                    if (mayLose ? had || !has : had == has)
                        continue;
                    QFAIL(qPrintable(
                        QStringLiteral("%1 -> %2: user %3 in %4 asking %5 had %6, has %7")
                            .arg(QString::fromLatin1(list.toHex()),
                                 QString::fromLatin1(handed.toHex()))
                            .arg(user)
                            .arg(groupsText(mix), rightsText(int(rights)))
                            .arg(had)
                            .arg(has)));
                }
            }
        }
    }
}

// The same through a real save by a user who can keep neither owner nor
// group, judged by the kernel: no mix of groups gains a right, the old
// owner keeps theirs.
void TestAccessCheck::savedFileGivesNoGroupARight_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("list");
    QTest::newRow("its group shut out, others rw") << 0606 << QString();
    QTest::newRow("a named group shut out")
        << 0646 << "user::rw-,group::r--,group:2001:---,mask::r--,other::rw-";
    // A member of the file's group, named again, could read or write but not
    // both at once; the user named twice could only read (the first entry).
    QTest::newRow("the owning group named again")
        << 0660 << "user::rw-,user:1234:rw-,group::-w-,group:2002:r--,mask::rw-,other::---";
    QTest::newRow("a user named twice")
        << 0660
        << "user::rw-,user:1234:rw-,user:1236:r--,user:1236:-w-,group::---,mask::rw-,other::---";
}

void TestAccessCheck::savedFileGivesNoGroupARight()
{
    QFETCH(int, mode);
    QFETCH(QString, list);
    if (::geteuid() != 0)
        QSKIP("Needs root to judge as other users");
    constexpr uid_t Owner = 65534, Saver = 1234;
    QTemporaryDir dir;
    const QString path = dir.filePath("f");
    const QByteArray name = QFile::encodeName(path);
    QFile made(path);
    QVERIFY(made.open(QIODevice::WriteOnly) && made.write("old") == 3);
    made.close();
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0 &&
            ::chown(name.constData(), Owner, list.isEmpty() ? 2001 : 2002) == 0 &&
            ::chmod(name.constData(), mode_t(mode)) == 0);
    if (!list.isEmpty()) {
        const QByteArray bytes = AccessListSave::fromText(list);
        if (::setxattr(name.constData(), AccessListSave::Attribute, bytes.constData(),
                       size_t(bytes.size()), 0) != 0)
            QSKIP("This file system takes no access lists");
    }
    const QVector<QVector<quint32>> mixes{{},      {2001},        {2002},
                                          {Saver}, {2001, Saver}, {2002, Saver}};
    QVector<int> before;
    for (const QVector<quint32> &mix : mixes)
        before << kernelAnswer(path, 1236, mix);
    const int ownerBefore = kernelAnswer(path, Owner, {});
    if (before.contains(-1))
        QSKIP("This machine does not let the test change its user");
    ChildRun::Limits saver{true};
    saver.user = Saver;
    QCOMPARE(ChildRun::run(saver, [&] { return CSaveFile::writeAll(path, "new"); }),
             ChildRun::Succeeded);
    for (int i = 0; i < mixes.size(); ++i) {
        const int after = kernelAnswer(path, 1236, mixes[i]);
        QVERIFY2((after & ~before[i]) == 0, qPrintable(groupsText(mixes[i])));
    }
    QCOMPARE(kernelAnswer(path, Owner, {}), ownerBefore);
}

QTEST_GUILESS_MAIN(TestAccessCheck)
#include "tst_accesscheck.moc"
