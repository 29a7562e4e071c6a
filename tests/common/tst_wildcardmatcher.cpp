#include "WildcardMatcher.h"

#include <QtTest>

// The matcher as the bulk converter's file masks use it; the search's
// wildcards are tested through the search.
class TestWildcardMatcher : public QObject
{
    Q_OBJECT

private slots:
    void fileMasks_data();
    void fileMasks();
};

void TestWildcardMatcher::fileMasks_data()
{
    // The bulk converter's masks: whole names, case not counting, read as
    // the toolkit's wildcard translation had the engine read them; -1 for a
    // mask the engine refused.
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("match");
    const auto row = [](const char *name, const QString &mask, const QString &entry, int match) {
        QTest::newRow(name) << mask << entry << match;
    };
    const QString late = "xxxxxxxxxxa" + QString(60, 'y');
    row("star pairs, long name", "*?*?*?*?*?*?*?*?A*", late, 1);
    row("star pairs, too short", "*?*?*?*?*?*?*?*?*?*?*?a*", late, 0);
    row("whole name", "a*b", "ab_", 0);
    row("ends overlap not", "ab*ba", "aba", 0);
    row("no star", "a?c", "ABC", 1);
    row("empty", "", "", 1);
    row("[!...]", "[!a]", "A", 0);
    row("[^]...]", "[^]a]", "b", 1);
    row("] first", "[]]", "]", 1);
    row("backslash plain", "a\\*", "a\\b", 1);
    row("Kelvin sign", "[a-z]", QString::fromUtf8("\u212A"), 1);
    row("astral ?", "a?b", QString::fromUtf8("a\U0001F600b"), 1);
    row("range backwards", "[z-a]", "m", -1);
    row("/ in a set", "[a/]", "a", -1);
    row("set left open", "*[a", "[a", -1);
    row("lone surrogate", QString("a") + QChar(0xD800), "a", -1);
    // The toolkit's reading, not the former class's: no set pairs the
    // dotless i with "I".
    row("dotless i, [I]", "[I]", QString::fromUtf8("\u0131"), 0);
    row("dotless i, [^I]", "[^I]", QString::fromUtf8("\u0131"), 1);
}

void TestWildcardMatcher::fileMasks()
{
    QFETCH(QString, mask);
    QFETCH(QString, name);
    QFETCH(int, match);
    const WildcardMatcher matcher(mask, Qt::CaseInsensitive, WildcardMatcher::Syntax::FileMask);
    QCOMPARE(matcher.isValid(), match >= 0);
    QCOMPARE(matcher.matchesWhole(name), match == 1);
}

QTEST_GUILESS_MAIN(TestWildcardMatcher)
#include "tst_wildcardmatcher.moc"
