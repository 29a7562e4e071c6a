/*
 * Exercises the package view's non-GUI logic with Qt Test's table-driven slots: name search in its
 * four modes, the translation of expressions for the expression engine, which expressions the
 * search's own matcher takes, package kind by suffix, and the property rows described for VPK,
 * GCF/NCF and BSP entries and extraction names. Each `_data` slot fills a table, and Qt Test runs
 * its partner slot once per row, which reads the columns with QFETCH by name and type. The
 * property tests build small packages with fixture builders, write them into a QTemporaryDir
 * through writeTemp, open them with the matching delegate and pass its nodes to
 * CPackageProperties::describe.
 */
#include "CCacheDirectoryEntry.h"
#include "CDelegateBSP.h"
#include "CDelegateGCF.h"
#include "CDelegateNCF.h"
#include "CDelegateVPK.h"
#include "CPackageExtraction.h"
#include "CPackageFactory.h"
#include "CPackageHierarchyNode.h"
#include "CPackageProperties.h"
#include "CPackageSearch.h"
#include "CacheFixture.h"
#include "MapBuilder.h"
#include "RegExpMatcher.h"
#include "SearchSyntax.h"
#include "VpkFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Row = CPackageProperties::Row;

namespace {

// Writes bytes to a file named name inside dir and returns its full path, or a null QString when
// the write fails, so the later open of that path fails and the test reports it there.
QString writeTemp(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    return VpkFixture::writeFile(path, bytes) ? path : QString();
}

// The rows a description shows, by caption, for readable failures.
QStringList shownRows(const CPackageProperties &p)
{
    QStringList rows;
    // Walks the rows in their enum order, so the list compared against an expected QStringList
    // checks the order of the shown rows as well as which ones are shown.
    for (int i = 0; i < CPackageProperties::RowCount; ++i) {
        if (p.visible[i])
            rows << CPackageProperties::caption(Row(i));
    }
    return rows;
}

} // namespace

// Each private slot is a test function; a slot named X_data supplies the rows that slot X runs
// over.
class TestPackageViewLogic : public QObject
{
    Q_OBJECT

private slots:
    void searchModes_data();
    void searchModes();
    void dotlessI_data();
    void dotlessI();
    void searchTooComplex();
    void expressionTranslation_data();
    void expressionTranslation();
    void searchManyStates();
    void matcherTakes_data();
    void matcherTakes();
    void packageKindBySuffix_data();
    void packageKindBySuffix();
    void textForms();
    void vpkProperties();
    void cacheProperties_data();
    void cacheProperties();
    void mapProperties();
    void extractionNames_data();
    void extractionNames();
    void temporaryNamesAreUniqueAndTame();
};

void TestPackageViewLogic::searchModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("match");
    // The mode values are passed as plain ints, so a row can also give a value outside the enum,
    // as the "unknown mode" row at the end does.
    const int sub = CPackageSearch::Substring, whole = CPackageSearch::WholeString,
              wild = CPackageSearch::Wildcard, regex = CPackageSearch::RegularExpression;
    // Adds one row in the column order declared above; the C strings are read as UTF-8 so rows can
    // hold non-ASCII names such as the Kelvin sign.
    const auto row = [](const char *name, int mode, bool caseSensitive, const char *query,
                        const char *entry, bool match) {
        QTest::newRow(name) << mode << caseSensitive << QString::fromUtf8(query)
                            << QString::fromUtf8(entry) << match;
    };
    // "ick" is found inside "brick.vtf"; with case counting, "ICK" is not, and without it, it is.
    row("substring", sub, false, "ick", "brick.vtf", true);
    row("substring case", sub, true, "ICK", "brick.vtf", false);
    row("substring no case", sub, false, "ICK", "brick.vtf", true);
    row("whole no case", whole, false, "brick.VTF", "brick.vtf", true);
    row("whole case", whole, true, "brick.VTF", "brick.vtf", false);
    // Whole-string mode needs the query to equal the whole name, so "brick" misses "brick.vtf"
    // even though it is a prefix.
    row("whole is not part", whole, false, "brick", "brick.vtf", false);
    // Wildcards are unanchored: "*.vtf" is found inside "brick.vtf.bak" even though the name does
    // not end there.
    row("wildcard unanchored", wild, false, "*.vtf", "brick.vtf.bak", true);
    row("wildcard ?", wild, false, "br?ck", "BRICK.vmt", true);
    row("wildcard case", wild, true, "*.VTF", "brick.vtf", false);
    row("wildcard miss", wild, false, "*.vmt", "brick.vtf", false);
    // The wildcard and expression syntax the search always had, as the former
    // expression class read it, and its matches, but for the differences
    // SearchSyntax.h lists (rows marked "new").
    row("wildcard * takes /", wild, true, "a*c", "a/b/c", true);
    row("wildcard ? takes /", wild, true, "a?b", "a/b", true);
    // "?" takes exactly one character, so "a?b" misses "a//b", which has two between a and b.
    row("wildcard ? one only", wild, true, "a?b", "a//b", false);
    row("wildcard set", wild, false, "[!B]x", "bX", true);
    row("wildcard backslash quotes", wild, true, "\\*", "\\*", true);
    row("wildcard backslash is kept", wild, true, "\\*", "x*", false);
    row("wildcard open set", wild, false, "[a", "[a", false);
    row("wildcard specials plain", wild, true, "a(1)+{2}$", "a(1)+{2}$", true);
    row("regex \\x four digits", regex, true, "\\x0041", "A", true);
    row("regex \\0 octal", regex, true, "\\0101", "A", true);
    row("regex {,n}", regex, true, "^a{,2}b", "aab", true);
    row("regex {} none", regex, true, "^a{}b$", "ab", false);
    row("regex {,} any", regex, true, "^a{,}b$", "aaab", true);
    row("regex count above 1024", regex, true, "a{1025}", "a", false);
    row("regex lazy refused", regex, true, "a*?", "a", false);
    row("regex inline flag refused", regex, false, "(?i)a", "a", false);
    row("regex comment refused", regex, true, "(?#x)a", "a", false);
    row("regex unknown escape plain", regex, true, "^\\z\\A$", "zA", true);
    row("regex backwards range", regex, true, "[z-a]", "m", true);
    row("regex dot takes line end", regex, true, "a.b", "a\nb", true);
    // "$" matches only at the very end of the name, so a trailing line end after "a" leaves it
    // unmatched.
    row("regex $ at end only", regex, true, "a$", "a\n", false);
    row("regex unset group empty", regex, true, "^(a)?\\1b", "b", true);
    row("regex back reference 14", regex, true, "x\\14", "x", true);
    // These two rows show that a back reference to group 14 passes where the group is unset, while
    // "\15" is read another way and the name "x" does not match.
    row("regex back reference 15", regex, true, "x\\15", "x", false);
    row("regex repeated assertion", regex, true, "^*a\\b{2}", "ba", true);
    row("regex \\w takes marks", regex, true, "^\\w+$", "e\u0301", true);
    row("regex \\d takes all digits", regex, true, "\\d", "\u0661", true);
    row("regex \\S in set", regex, true, "^[\\S]$", " ", false);
    row("wildcard ? before /", wild, true, "models?props", "models/props", true);
    row("wildcard * alone", wild, true, "*", "", true);
    row("wildcard set range", wild, true, "map_[a-c]1", "map_b1", true);
    row("wildcard negated set", wild, true, "map_[^a-c]1", "map_b1", false);
    row("wildcard ] first in set", wild, true, "[]x]", "]", true);
    row("wildcard backslash in set", wild, true, "[\\]x", "\\x", true);
    row("wildcard set no case", wild, false, "[A-C].vtf", "b.vtf", true);
    // A "]" with no opening "[" is not taken as a literal character, so "a]" does not match the
    // same text.
    row("wildcard stray ]", wild, true, "a]", "a]", false);
    row("regex alternation", regex, true, "^(vtf|vmt)$", "vmt", true);
    row("regex group repeated", regex, true, "^(ab){2}$", "abab", true);
    row("regex non-capturing", regex, true, "^(?:ab)+$", "ababab", true);
    row("regex lookahead", regex, true, "brick(?=\\.vtf)", "brick.vtf", true);
    row("regex negative lookahead", regex, true, "^brick(?!\\.vtf)", "brick.vtf", false);
    row("regex \\t escape", regex, true, "a\\tb", "a\tb", true);
    row("regex \\x two digits", regex, true, "\\x41g", "Ag", true);
    row("regex octal above 255", regex, true, "\\0400", "\u0100", false);
    row("regex set with \\d", regex, true, "^[x\\d]+$", "x12", true);
    row("regex set range to class", regex, true, "^[a-\\d]+$", "-a1", true);
    row("regex negated set with \\W", regex, true, "^[^\\W]$", "_", true);
    row("regex \\b in set refused", regex, true, "[\\b]", "b", false);
    row("regex back reference in set refused", regex, true, "[\\1]", "1", false);
    row("regex \\B", regex, true, "a\\Bb", "ab", true);
    row("regex \\b word boundary", regex, true, "\\bcd", "ab cd", true);
    row("regex back reference no case", regex, false, "^(a)\\1$", "aA", true);
    row("regex stray )", regex, true, "a)", "a)", false);
    row("regex stray }", regex, true, "a}", "a}", false);
    row("regex quantifier first", regex, true, "*a", "a", false);
    row("regex {n,m} counts", regex, true, "^a{2,3}$", "aaaa", false);
    row("regex astral character", regex, true, "^\U0001F600$", "\U0001F600", true);
    row("regex negated set takes line end", regex, true, "^[^a]$", "\n", true);
    row("regex unanchored", regex, false, "r[aeiou]c", "brick", true);
    row("regex anchored by user", regex, false, "^rick", "brick", false);
    row("invalid regex", regex, false, "(", "(", false);
    // Plain text in any mode is looked for directly in ASCII names; other
    // names keep the mode's own matching, which folds more than ASCII.
    row("wildcard plain between stars", wild, false, "**ICK*", "bRiCk.vtf", true);
    row("regex plain no case", regex, false, "RICK", "brick", true);
    row("regex plain case", regex, true, "RICK", "brick", false);
    row("regex plain dash and comma", regex, false, "a-b,c", "xA-B,Cx", true);
    row("substring Kelvin sign", sub, false, "kelvin", "\u212Aelvin", true);
    row("wildcard Kelvin sign", wild, false, "*kelvin*", "\u212Aelvin", true);
    row("regex long s (new)", regex, false, "s", "\u017F", true);
    row("substring dotless i", sub, false, "i", "\u0131", false);
    // 65 'a's against 70 'A's: the query is longer than 64 characters and, case not counting,
    // still found inside the name.
    row("substring long query", sub, false, QByteArray(65, 'a').constData(),
        QByteArray(70, 'A').constData(), true);
    row("substring k Kelvin sign last", sub, false, "K", "dar\u212A", true);
    row("substring k Kelvin sign case", sub, true, "k", "\u212A", false);
    row("regex k Kelvin sign", regex, false, "k", "x\u212Ay", true);
    row("substring s long s", sub, false, "S", "ba\u017Fe", true);
    row("wildcard s long s (new)", wild, false, "*s*", "\u017F", true);
    row("substring long s query", sub, false, "\u017F", "S", true);
    row("substring @ is no `", sub, false, "`", "@", false);
    row("substring [ is no {", sub, false, "{", "[", false);
    row("substring Z folds", sub, false, "az", "AZ", true);
    // A query longer than the name can never be found in it: "abc" has three characters, "ab" only
    // two.
    row("substring query longer than name", sub, false, "abc", "ab", false);
    row("wildcard slashes between stars", wild, true, "*a/b*", "x/a/b/y", true);
    row("wildcard star inside", wild, true, "a*b", "xa/yb", true);
    row("wildcard star inside order", wild, true, "a*b", "ba", false);
    row("wildcard ? between stars", wild, true, "*a?c*", "xabcx", true);
    // The brackets form a set, not literal text: the name "[xy]z" has no x or y directly before
    // its z, so there is no match.
    row("wildcard set between stars", wild, true, "*[xy]z*", "[xy]z", false);
    row("wildcard stars only", wild, false, "***", "abc", true);
    row("wildcard escaped last star", wild, true, "a\\*", "a\\b", false);
    // With no characters at all in the name, the "x" between the stars has nothing to match.
    row("wildcard stars around empty name", wild, false, "**x**", "", false);
    row("regex plain space", regex, true, "a b", "xa by", true);
    row("regex plain #", regex, true, "#1", "a#1", true);
    row("regex plain - alone", regex, true, "-", "ab", false);
    row("regex } alone refused", regex, true, "}", "}", false);
    row("regex empty name", regex, false, "a", "", false);
    row("substring empty name", sub, false, "a", "", false);
    // 65 'a's against only 64 'A's: the name is one short, so the regex cannot match even with
    // case not counting.
    row("regex long query", regex, false, QByteArray(65, 'a').constData(),
        QByteArray(64, 'A').constData(), false);
    row("wildcard long query", wild, false, ("*" + QByteArray(65, 'a') + "*").constData(),
        ("x" + QByteArray(65, 'A')).constData(), true);
    // Runs of stars and "*?" pairs, which an expression engine takes back
    // and forth until it gives up, and the pieces between stars in order.
    const QByteArray stars(12, '*');
    // The 'c' at index 2 is followed by a literal '*' in the name, which "?" takes, so the match
    // ends there; the stars and line end that follow in the name are just characters.
    row("wildcard stars before a line end", wild, false, "********c?",
        ("abc" + stars + '\n' + stars + "/b").constData(), true);
    row("wildcard star run and set", wild, false, "**********[0-9]", "sound/wind01.wav", true);
    // Each "*?" pair needs at least one character, so 25 pairs need 25 characters: 25 'x's match
    // and 24 do not.
    row("wildcard star pairs", wild, true, QByteArray("*?").repeated(25).constData(),
        QByteArray(25, 'x').constData(), true);
    row("wildcard star pairs, name too short", wild, true,
        QByteArray("*?").repeated(25).constData(), QByteArray(24, 'x').constData(), false);
    row("wildcard pieces in order", wild, true, "*ab*ab?", "xab/abc", true);
    // Pieces between stars do not share characters: the first "aba" uses indexes 0 to 2 of
    // "ababa", leaving only "ba" for the second.
    row("wildcard pieces overlap not", wild, true, "*aba*aba*", "ababa", false);
    row("wildcard backslash before a letter is two", wild, true, "\\a", "x\\\\a", true);
    row("wildcard backslash before a letter, one given", wild, true, "\\a", "\\a", false);
    row("wildcard range to ]", wild, true, "[]-a]", "^", true);
    row("wildcard ? takes a surrogate pair", wild, true, "a?b", "a\U0001F600b", true);
    row("wildcard astral range", wild, true, "[\U0001F600-\U0001F64F]", "\U0001F601", true);
    // Case not counting, the Kelvin sign folds to "k", so a set excluding "k" excludes it too.
    row("wildcard negated set takes no case of its own", wild, false, "[^k]", "\u212A", false);
    // Folded as the substring search folds; the former class did not.
    row("wildcard final sigma (new)", wild, false, "\u03C3", "\u03C2", true);
    row("wildcard set Kelvin sign (new)", wild, false, "[K]", "\u212A", true);
    row("wildcard range long s (new)", wild, false, "x[a-z]", "x\u017F", true);
    row("wildcard micro sign (new)", wild, false, "*\u039C*", "\u00B5", true);
    // Runs of ".*", stars over stars and alternations under stars, which the
    // expression engine took back and forth until it gave up (no match).
    const QByteArray xa = "xa" + QByteArray(60, 'y');
    row("regex .* runs, a early", regex, true, ".*.*.*.*.*.*a.", xa.constData(), true);
    // xa.mid(2) drops "xa", leaving 60 'y's, and the appended 'a' is last, so "a." finds no
    // character after it and fails.
    row("regex .* runs, a last", regex, true, ".*.*.*.*.*.*a.", (xa.mid(2) + 'a').constData(),
        false);
    row("regex stars over stars", regex, false, "^(.*)*(Y|X)*(.*)*A(.*.*)*$", xa.constData(), true);
    row("regex alternation under a star", regex, true, "^(xa|y)*$", xa.constData(), true);
    row("regex alternation under a star, miss", regex, true, "^(xa|y)*z", xa.constData(), false);
    // After "x", 'a' and the 60 'y's are 61 characters, each matching (a|y), so {61} reaches the
    // end exactly and {62} runs out.
    row("regex counted group", regex, true, "^x(a|y){61}$", xa.constData(), true);
    row("regex counted group, one too many", regex, true, "^x(a|y){62}", xa.constData(), false);
    row("regex any text in an alternation", regex, true, "a(b|.*)c", "xa-/c", true);
    row("regex any text counted", regex, true, "^a(.*){2}c$", "ac", true);
    row("regex empty loop", regex, true, "^(a*)*(|x)+b", "aab", true);
    row("regex nothing repeated", regex, true, "(((?:){1024}){1024}a{0}){1024}a", "xa", true);
    // Past the matcher's size bound, the engine, which decides this one.
    row("regex larger than the matcher takes", regex, true, "^(a{1024}){8}$",
        QByteArray(8192, 'a').constData(), true);
    row("regex ^ inside", regex, true, "(_|^)a", "ba", false);
    row("regex ^ inside, at the start", regex, true, "(_|^)a", "a", true);
    row("regex $ inside", regex, true, "a(_|$)", "ab", false);
    row("regex $ then more", regex, true, "a$b|c$", "a$bc", true);
    row("regex $ then a character", regex, true, "a$.", "a\n", false);
    row("regex not ASCII", regex, false, "^\u00E9+.$", "\u00C9\u00E9x", true);
    row("regex empty loop, miss", regex, true, "(a*)*b", "aac", false);
    row("regex \\b at the end", regex, true, "y\\b", xa.constData(), true);
    row("regex \\B at the start", regex, true, "^\\Bx", "xy", false);
    row("regex \\b between word and not", regex, true, "a\\b.", "a-", true);
    row("regex $ after a star", regex, true, "a.*$", "ba\nb", true);
    row("regex negated set, astral", regex, true, "^[^a]$", "\U0001F600", true);
    row("regex set Kelvin sign (new)", regex, false, "[K]", "\u212A", true);
    row("regex negated set takes no case of its own", regex, false, "[^k]", "\u212A", false);
    row("regex class in a set, no case", regex, false, "^[\\dK]+$", "1k\u212A", true);
    // A set with \S or \W goes to the engine as one item: no backtracking
    // into its branches under a star.
    row("regex set with \\S under a star", regex, false, "[\\Sa-z]*(?=x)",
        "materials/brick/wall01_worn_and_cracked_stone_face_0123456789.vtf", false);
    row("regex set with \\S before a back reference", regex, true, "[\\Sa-z]*(\\w)\\1",
        "models/props_c17/a_b_c_d_e_f_g_h_i_j_k_l_m_n.mdl", false);
    row("root folder", sub, false, "roo", "root", true);
    row("empty query", sub, false, "", "root", false);
    // 9 is no mode of the search, and it falls back to substring matching, so "ick" is found in
    // "brick".
    row("unknown mode is substring", 9, false, "ick", "brick", true);
}

void TestPackageViewLogic::searchModes()
{
    QFETCH(int, mode);
    QFETCH(bool, caseSensitive);
    QFETCH(QString, query);
    QFETCH(QString, name);
    QFETCH(bool, match);
    const CPackageSearch search(query, mode, caseSensitive);
    QCOMPARE(search.matches(name), match);
    // Every expression here is decided, by the search's matchers or by the
    // engine within its limits.
    QVERIFY(!search.failed());
}

// Case not counting, the search's sets take the dotless i where they hold
// "I", as the former class did, in every way the search matches.
void TestPackageViewLogic::dotlessI_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("query");
    // Which of "\u0131 I i \u0130 x" match.
    QTest::addColumn<QString>("matched");
    // The same three queries run in both wildcard and regex mode so the two ways of matching can
    // be compared row by row.
    const int wild = CPackageSearch::Wildcard, regex = CPackageSearch::RegularExpression;
    for (const int mode : {wild, regex}) {
        const char *in = mode == wild ? "wildcard " : "regex ";
        QTest::newRow(QByteArray(in) + "[I]") << mode << "[I]" << QString::fromUtf8("\u0131Ii");
        QTest::newRow(QByteArray(in) + "[A-Z]")
            << mode << "[A-Z]" << QString::fromUtf8("\u0131Iix");
        QTest::newRow(QByteArray(in) + "I") << mode << "I" << QString::fromUtf8("Ii");
    }
    QTest::newRow("regex [^I]") << regex << "[^I]" << QString::fromUtf8("\u0130x");
    QTest::newRow("regex [^A-Z]") << regex << "[^A-Z]" << QString::fromUtf8("\u0130");
    QTest::newRow("wildcard [^I]") << wild << "[^I]" << QString::fromUtf8("\u0130x");
    // A lookahead keeps the matcher from taking the expression, so these two rows check the
    // engine's answers for the same sets.
    QTest::newRow("engine [I](?=.*)") << regex << "[I](?=.*)" << QString::fromUtf8("\u0131Ii");
    QTest::newRow("engine [^I](?=.*)") << regex << "[^I](?=.*)" << QString::fromUtf8("\u0130x");
}

void TestPackageViewLogic::dotlessI()
{
    QFETCH(int, mode);
    QFETCH(QString, query);
    QFETCH(QString, matched);
    // Case is never counted here; every row tests how sets and plain letters fold around the
    // Turkish i forms.
    const CPackageSearch search(query, mode, false);
    QString found;
    // Tries each of the five characters alone as a name and collects those that match, in this
    // fixed order, so the result compares as one string.
    for (const QChar c : QString::fromUtf8("\u0131Ii\u0130x")) {
        if (search.matches(QString(c)))
            found += c;
    }
    QCOMPARE(found, matched);
}

void TestPackageViewLogic::searchTooComplex()
{
    const int regex = CPackageSearch::RegularExpression;
    const QString name = "xa" + QString(60, 'y');
    // A back reference leaves the expression to the engine, which gives up
    // on this name: the search fails instead of answering, for good.
    const QString query = "(.*.*.*.*.*.*a.)\\1";
    const CPackageSearch search(query, regex, true);
    QVERIFY(!search.failed());
    QVERIFY(!search.matches(name));
    QVERIFY(search.failed());
    QCOMPARE(search.error(),
             QString("Request Error: The expression \"%1\" is too complex to search").arg(query));
    // "xaxa" would match (xa)\1 on its face, but the search has already failed and no longer
    // answers true.
    QVERIFY(!search.matches("xaxa"));
    // A program past the matcher's bound, which the engine refuses too.
    const CPackageSearch large("(a{1024}){1024}", regex, true);
    // 1024 repeats of 1024 'a's is past the matcher's bound, and the engine refuses it as well, so
    // failed() is already true before any match is tried.
    QVERIFY(large.failed());
    QVERIFY(!large.matches("a"));
}

void TestPackageViewLogic::expressionTranslation_data()
{
    // The translation for the expression engine, read through the tree the
    // matcher compiles too: the same strings as before there was a tree.
    QTest::addColumn<QString>("expression");
    // QString equality does not tell a null string from an empty one, which is why the test also
    // compares isNull(): the "empty" row must give "" while "refused" rows give null.
    QTest::addColumn<QString>("pcre"); // null where the old syntax refused it
    // w is the class of word characters the translation uses; atStart and atEnd are the
    // lookarounds for a word start and a word end, together making up \b.
    const QString w = "[\\p{L}\\p{N}\\p{M}_]";
    const QString atStart = "(?<!" + w + ")(?=" + w + ")";
    const QString atEnd = "(?<=" + w + ")(?!" + w + ")";
    const auto row = [](const char *name, const QString &expression, const QString &pcre) {
        QTest::newRow(name) << expression << pcre;
    };
    row("empty", "", "");
    row("empty branch", "a|", "a|");
    row("repeats", ".*b{2,}c?a{,}b{}c{1,1024}",
        "(?:.){0,}(?:b){2,}(?:c){0,1}(?:a){0,}(?:b){0,0}(?:c){1,1024}");
    row("anchors", "^$", "^\\z");
    row("boundaries", "\\bx\\B|(x)+",
        "(?:" + atStart + "|" + atEnd + ")x(?!" + atStart + "|" + atEnd + ")|(?:(x)){1,}");
    row("assertions repeated", "^*\\b{2}(?=a)?", "(?:" + atStart + "|" + atEnd + ")");
    row("groups", "(a)(?:b)(?=c)(?!d)", "(a)(?:b)(?=c)(?!d)");
    row("back references", "(a\\1)\\2\\3(b)\\1", "(a\\1)(?(2)\\2)(?:)(b)(?(1)\\1)");
    row("sets", "[^a-c\\dx-\\W][\\S\\w][z-a-]",
        "(?!(?>[a-c\\p{Nd}x\\x{2d}]|[^\\p{L}\\p{N}\\p{M}_])).(?>[\\p{L}\\p{N}\\p{M}_]|[^\\t-\\r\\x{"
        "85}"
        "\\p{Z}])(?:[a-z\\x{2d}])");
    row("classes", "\\d\\D\\s\\S\\w\\W",
        "\\p{Nd}\\P{Nd}[\\t-\\r\\x{85}\\p{Z}][^\\t-\\r\\x{85}\\p{Z}][\\p{L}\\p{N}\\p{M}_][^\\p{L}"
        "\\p{N}\\p{M}_]");
    row("escapes", "\\x41\\0101\\n\\t\\.", "AA\\x{a}\\x{9}\\x{2e}");
    row("astral", QString::fromUtf8("\U0001F600"), "\\x{1f600}");
    row("surrogates", "\\xD800[\\xD800][^\\xD800]", "(?!)(?!)(?!(?!)).");
    row("refused", "a**", QString());
    // 251 nested groups are more than the parser accepts, so the translation is null.
    row("groups nested too deep", QString(251, '(') + QString(251, ')'), QString());
}

void TestPackageViewLogic::expressionTranslation()
{
    QFETCH(QString, expression);
    QFETCH(QString, pcre);
    const QString translated = SearchSyntax::regExpToPcre(expression);
    // Checked apart from the value because QCOMPARE on QStrings treats null and empty as equal.
    QCOMPARE(translated.isNull(), pcre.isNull());
    QCOMPARE(translated, pcre);
}

void TestPackageViewLogic::matcherTakes_data()
{
    // Which expressions the search's own matcher takes; the others go to
    // the expression engine.
    QTest::addColumn<QString>("expression");
    QTest::addColumn<bool>("taken");
    QTest::newRow("stars and sets") << "(.*)*[a-z]\\d+|^x$" << true;
    QTest::newRow("back reference") << "(a)\\1" << false;
    QTest::newRow("back reference in its group") << "(a\\1)" << false;
    QTest::newRow("back reference to no group") << "(a)x\\5" << true;
    QTest::newRow("lookahead") << "a(?=b)" << false;
    QTest::newRow("negative lookahead") << "a(?!b)" << false;
    // A lookahead repeated {0} times drops out of the expression, so the matcher can take it.
    QTest::newRow("lookahead repeated away") << "a(?=b){0}" << true;
    // 7 copies of 1024 'a's is within the matcher's size bound; 8 copies is past it.
    QTest::newRow("at the size bound") << "(a{1024}){7}" << true;
    QTest::newRow("past the size bound") << "(a{1024}){8}" << false;
    QTest::newRow("refused") << "(" << false;
}

void TestPackageViewLogic::matcherTakes()
{
    QFETCH(QString, expression);
    QFETCH(bool, taken);
    const SearchSyntax::RegExp parsed = SearchSyntax::parseRegExp(expression);
    // Validity must not depend on case: the same parsed expression is taken or left in both modes.
    QCOMPARE(RegExpMatcher(parsed, Qt::CaseSensitive).isValid(), taken);
    QCOMPARE(RegExpMatcher(parsed, Qt::CaseInsensitive).isValid(), taken);
}

void TestPackageViewLogic::searchManyStates()
{
    // Names that lead the matcher through more sets of steps than it keeps:
    // it goes on step by step, with the same answers.
    QString name;
    // A linear congruential step builds a fixed 20000-character name of 'a' and 'B'; bit 16 of
    // each state picks the letter, so every run sees the same name.
    quint32 seed = 1;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245 + 12345;
        name += QLatin1Char((seed >> 16) & 1 ? 'a' : 'B');
    }
    const CPackageSearch search("a(a|b){11}$", CPackageSearch::RegularExpression, false);
    for (const QChar c : {QLatin1Char('A'), QLatin1Char('b'), QLatin1Char('a')}) {
        // The pattern is 12 characters anchored at the end, so only the character 12 from the end
        // can start a match; every later character is 'a' or 'B', which (a|b) takes case not
        // counting.
        name[name.size() - 12] = c;
        QCOMPARE(search.matches(name), c != QLatin1Char('b'));
    }
    // "xab" plus 10 'b's puts exactly 11 characters after the 'a'; one more 'b' makes 12 and the
    // match fails.
    QVERIFY(search.matches("xab" + QString(10, 'b')));
    QVERIFY(!search.matches("xab" + QString(11, 'b')));
}

void TestPackageViewLogic::packageKindBySuffix_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("type");
    // The numbers are the kinds the factory reports: 1 map, 2 GCF, 3 NCF, 4 VPK and 0 for none;
    // only the last suffix counts, in any case.
    QTest::newRow("map") << "/maps/cp_x.bsp" << 1;
    QTest::newRow("upper case") << "MAP.BSP" << 1;
    QTest::newRow("dotted name") << "cp_x_b1.1.bsp" << 1;
    QTest::newRow("gcf") << "a/b.GcF" << 2;
    QTest::newRow("ncf") << "b.ncf" << 3;
    QTest::newRow("vpk") << "x.tar.vpk" << 4;
    QTest::newRow("other") << "x.vpk.tar" << 0;
    QTest::newRow("none") << "vpk" << 0;
}

void TestPackageViewLogic::packageKindBySuffix()
{
    QFETCH(QString, path);
    QFETCH(int, type);
    QCOMPARE(CPackageFactory::typeForPath(path), type);
    // The created delegate must report the same kind as typeForPath; a null delegate, as for
    // unknown suffixes, counts as kind 0.
    std::unique_ptr<IPackageDelegate> delegate(CPackageFactory::create(path));
    QCOMPARE(delegate ? delegate->type() : 0, type);
}

void TestPackageViewLogic::textForms()
{
    // hex8 pads to eight upper-case hex digits after "0x"; bytes groups thousands with commas;
    // percent keeps four decimals, so 100/3 shows as 33.3333%.
    QCOMPARE(CPackageProperties::hex8(0x1F), QString("0x0000001F"));
    QCOMPARE(CPackageProperties::hex8(0xDEADBEEF), QString("0xDEADBEEF"));
    QCOMPARE(CPackageProperties::bytes(1234567), QString("1,234,567 Bytes"));
    QCOMPARE(CPackageProperties::bytes(0), QString("0 Bytes"));
    QCOMPARE(CPackageProperties::percent(12.5f), QString("12.5000%"));
    QCOMPARE(CPackageProperties::percent(100.0f / 3.0f), QString("33.3333%"));
}

void TestPackageViewLogic::vpkProperties()
{
    QTemporaryDir dir;
    VpkTree t;
    t.ext("vtf").path("materials/brick").file("wall", 0, 0, 100, QByteArray(16, 'p'), 0x1F);
    // A path of " " puts readme.txt at the root, as its ".../" path below shows, and InDirectory
    // marks it as stored in the directory file, shown as "(Directory)".
    t.ext("txt").path(" ").file("readme", VpkTree::InDirectory, 0, 3);
    const QString path =
        writeTemp(dir, "pak01_dir.vpk", VpkFixture::directory(1, t.finish(), "abc"));
    CDelegateVPK vpk;
    QVERIFY(vpk.open(path, true));

    const CPackageProperties file =
        CPackageProperties::describe(&vpk, vpk.findFile("materials/brick/wall.vtf"));
    QVERIFY(file.valid);
    QCOMPARE(shownRows(file), QStringList({"Type:", "Path:", "Size:", "Size On Disk:",
                                           "Preload Bytes:", "Archive:", "CRC:"}));
    QVERIFY(file.lineVisible);
    QCOMPARE(file.title, QString("wall.vtf"));
    QCOMPARE(file.values[Row::Type], QString("VTF File"));
    QCOMPARE(file.values[Row::Path], QString(".../materials/brick"));
    // The 100 bytes of wall.vtf plus its 16 preload bytes give the 116 shown.
    QCOMPARE(file.values[Row::Size], QString("116 Bytes"));
    QCOMPARE(file.values[Row::PreloadBytes], QString("16"));
    QCOMPARE(file.values[Row::Archive], QString("0"));
    QCOMPARE(file.values[Row::Crc], QString("0x0000001F"));

    const CPackageProperties top = CPackageProperties::describe(&vpk, vpk.findFile("readme.txt"));
    QCOMPARE(top.values[Row::Archive], QString("(Directory)"));
    QCOMPARE(top.values[Row::Path], QString(".../"));

    const CPackageProperties folder = CPackageProperties::describe(&vpk, vpk.findNode("materials"));
    QCOMPARE(shownRows(folder),
             QStringList({"Type:", "Path:", "Size:", "Size On Disk:", "Contents:"}));
    QVERIFY(!folder.lineVisible);
    QCOMPARE(folder.values[Row::Type], QString("Folder"));
    QCOMPARE(folder.values[Row::Contents], QString("1 Folder(s), 1 File(s)"));

    const CPackageProperties root = CPackageProperties::describe(&vpk, vpk.root());
    QCOMPARE(root.title, QString("root"));
    QCOMPARE(root.values[Row::Path], QString("..."));
    // The root size is the sum of its files: 116 for wall.vtf plus 3 for readme.txt gives 119.
    QCOMPARE(root.values[Row::Size], QString("119 Bytes"));

    // A null node or a null delegate gives a description marked not valid rather than any rows.
    QVERIFY(!CPackageProperties::describe(&vpk, nullptr).valid);
    QVERIFY(!CPackageProperties::describe(nullptr, vpk.root()).valid);
}

void TestPackageViewLogic::cacheProperties_data()
{
    QTest::addColumn<bool>("gcf");
    QTest::addColumn<quint32>("flags");
    // Each list holds the expected text for the Encrypted, Make Local Copy, Overwrite Local Copy
    // and Backup Local Copy rows for that flags value.
    QTest::addColumn<QStringList>("answers"); // encrypted, make, overwrite, backup
    QTest::newRow("gcf 0x4001") << true << 0x4001u
                                << QStringList{"False", "False", "False", "False"};
    QTest::newRow("gcf 0x0142") << true << 0x0142u << QStringList{"True", "True", "True", "True"};
    QTest::newRow("ncf 0x4008") << false << 0x4008u
                                << QStringList{"False", "True", "True", "False"};
}

void TestPackageViewLogic::cacheProperties()
{
    QFETCH(bool, gcf);
    QFETCH(quint32, flags);
    QFETCH(QStringList, answers);
    CacheFixture f;
    f.gcf = gcf;
    // Item 0 is the root folder and item 1 "maps" under it; the two files name 1 as their parent,
    // so they sit under "maps".
    f.items.append(CacheItem::folder("", CacheFixture::NoParent));
    f.items.append(CacheItem::folder("maps", 0));
    f.items.append(CacheItem::file("a.bsp", 1, QByteArray(40, 'a'), {5, 6, 9}, flags));
    f.items.append(CacheItem::file("b", 1, QByteArray(8, 'b'), {0}));
    QTemporaryDir dir;
    const QString path = writeTemp(dir, gcf ? "x.gcf" : "x.ncf", f.build().bytes);
    // Both cache kinds are opened through a CDelegateNCF pointer, so the GCF delegate is used here
    // as one.
    std::unique_ptr<CDelegateNCF> delegate(gcf ? new CDelegateGCF : new CDelegateNCF);
    QVERIFY2(delegate->open(path, true), qPrintable(delegate->lastError()));

    const CPackageProperties file =
        CPackageProperties::describe(delegate.get(), delegate->findFile("maps/a.bsp"));
    QVERIFY(file.valid);
    // A GCF file shows a Fragmentation row that an NCF file does not, and it comes before Flags in
    // row order.
    QStringList expected = {"Type:", "Path:", "Size:", "Size On Disk:"};
    if (gcf)
        expected << "Fragmentation:";
    expected << "Flags:"
             << "Encrypted:"
             << "Make Local Copy:"
             << "Overwrite Local Copy:"
             << "Backup Local Copy:";
    QCOMPARE(shownRows(file), expected);
    QCOMPARE(file.values[Row::Type], QString("BSP File"));
    QCOMPARE(file.values[Row::Flags], CPackageProperties::hex8(flags));
    QCOMPARE(file.values[Row::Encrypted], answers[0]);
    QCOMPARE(file.values[Row::MakeLocalCopy], answers[1]);
    QCOMPARE(file.values[Row::OverwriteLocalCopy], answers[2]);
    QCOMPARE(file.values[Row::BackupLocalCopy], answers[3]);
    // An NCF file reports 0 bytes on disk here, while the GCF one reports 48.
    QCOMPARE(file.values[Row::SizeOnDisk], QString(gcf ? "48 Bytes" : "0 Bytes"));
    if (gcf)
        QCOMPARE(file.values[Row::Fragmentation], QString("33.3333%"));

    // A file without extension is just "File".
    QCOMPARE(CPackageProperties::describe(delegate.get(), delegate->findFile("maps/b"))
                 .values[Row::Type],
             QString("File"));

    // Folders of a cache show their flags (and a GCF its fragmentation).
    const CPackageProperties folder =
        CPackageProperties::describe(delegate.get(), delegate->findNode("maps"));
    expected = QStringList{"Type:", "Path:", "Size:", "Size On Disk:", "Contents:"};
    if (gcf)
        expected << "Fragmentation:";
    expected << "Flags:";
    QCOMPARE(shownRows(folder), expected);
    QVERIFY(folder.lineVisible);
    QCOMPARE(folder.values[Row::Flags], QString("0x00000000"));
    if (gcf)
        QCOMPARE(folder.values[Row::Fragmentation], QString("25.0000%"));
}

void TestPackageViewLogic::mapProperties()
{
    ZipFixture zip;
    zip.add("materials/x.vmt", "shader {}");
    MapFixture map;
    // Lump 0 gets 10 bytes, version 3 and a FourCC, which its description must show; the zip built
    // above is placed in lump 40 so its file appears in the map's tree.
    map.lumps[0] = QByteArray(10, 'e');
    map.lumpVersions[0] = 3;
    map.fourCC[0] = "ABCD";
    map.lumps[40] = zip.build();
    QTemporaryDir dir;
    const QString path = writeTemp(dir, "m.bsp", map.build());
    CDelegateBSP bsp;
    QVERIFY2(bsp.open(path, true), qPrintable(bsp.lastError()));

    CPackageHierarchyNode *lump = bsp.node(0);
    QVERIFY(lump);
    const CPackageProperties lumpProperties = CPackageProperties::describe(&bsp, lump);
    QVERIFY(lumpProperties.valid);
    QVERIFY(lumpProperties.visible[Row::Offset] && lumpProperties.visible[Row::Version] &&
            lumpProperties.visible[Row::FourCC]);
    // A lump shows Offset, Version and FourCC but neither a CRC nor a local header offset.
    QVERIFY(!lumpProperties.visible[Row::Crc] && !lumpProperties.visible[Row::LocalHeaderOffset]);
    QCOMPARE(lumpProperties.values[Row::Offset], QString::number(map.offsets[0]));
    QCOMPARE(lumpProperties.values[Row::Version], QString("3"));
    // The FourCC row is the hex8 form of the value the delegate reports for lump 0, not the four
    // characters.
    QCOMPARE(lumpProperties.values[Row::FourCC], CPackageProperties::hex8(bsp.lumpInfo(0, 4)));

    CPackageHierarchyNode *packed = bsp.findFile("materials/x.vmt");
    QVERIFY(packed);
    const CPackageProperties packedProperties = CPackageProperties::describe(&bsp, packed);
    QVERIFY(packedProperties.visible[Row::Crc] && packedProperties.visible[Row::LocalHeaderOffset]);
    QVERIFY(!packedProperties.visible[Row::Offset]);
    // The packed file is the zip's only entry, so its local header sits at offset 0 of the
    // archive.
    QCOMPARE(packedProperties.values[Row::LocalHeaderOffset], QString("0"));
    QCOMPARE(packedProperties.values[Row::Type], QString("VMT File"));
}

void TestPackageViewLogic::extractionNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "brick.vtf" << true;
    // A name that only starts with a dot is accepted; ".", "..", empty names, names with either
    // slash and names with a NUL character are not.
    QTest::newRow("dotfile") << ".txt" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("backslash") << "..\\x" << false;
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
}

void TestPackageViewLogic::extractionNames()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(CPackageExtraction::isSafeName(name), safe);
}

void TestPackageViewLogic::temporaryNamesAreUniqueAndTame()
{
    // A trailing slash is dropped from the output folder on both Windows-style and POSIX paths.
    QCOMPARE(CPackageExtraction::outputFolder("D:/out/"), QString("D:/out"));
    QCOMPARE(CPackageExtraction::outputFolder("/home/u/out/"), QString("/home/u/out"));

    QTemporaryDir dir;
    const QString first = CPackageExtraction::uniqueFilePath(dir.path(), "notes.txt");
    QCOMPARE(first, dir.filePath("notes.txt"));
    // Once notes.txt exists, the next request for the same name gets " (2)" before the extension.
    QVERIFY(VpkFixture::writeFile(first, "x"));
    QCOMPARE(CPackageExtraction::uniqueFilePath(dir.path(), "notes.txt"),
             dir.filePath("notes (2).txt"));
    // Path parts before the last backslash are dropped and ':' and '?' become '_', leaving a
    // single plain name inside the folder.
    QCOMPARE(CPackageExtraction::uniqueFilePath(dir.path(), "..\\..\\evil:name?.txt"),
             dir.filePath("evil_name_.txt"));
    // ".." is no usable name, so "entry" is used; with no folder at all the result is empty.
    QCOMPARE(CPackageExtraction::uniqueFilePath(dir.path(), ".."), dir.filePath("entry"));
    QVERIFY(CPackageExtraction::uniqueFilePath(QString(), "a").isEmpty());

    CPackageHierarchyNode folder;
    folder.makeFolder();
    auto *child = new CPackageHierarchyNode;
    child->setName("a");
    folder.addChild(child);
    // The folder counts itself and its one child for 2, the child alone counts 1, and a null node
    // counts 0.
    QCOMPARE(CPackageExtraction::workTotal(&folder), 2);
    QCOMPARE(CPackageExtraction::workTotal(child), 1);
    QCOMPARE(CPackageExtraction::workTotal(nullptr), 0);
}

QTEST_GUILESS_MAIN(TestPackageViewLogic)
#include "tst_packageviewlogic.moc"
