#pragma once

#include <QString>

#include <vector>

// The package viewer's search has always taken patterns in the syntax of the
// toolkit's former expression class: wildcards ("*" any characters, "/"
// included; "?" one character; "[...]" a set) and its Perl-like regular
// expressions. It matches as the former class did, but for the differences
// listed below. QRegularExpression reads another dialect, so both are written
// out here in that dialect, construct by construct, and what the old syntax
// refused is refused still. The search matches wildcards with
// WildcardMatcher and expressions with RegExpMatcher, which never
// backtrack: their work is at most the name's length times the pattern's.
// An expression with a back reference or a lookahead is left to the
// expression engine, through the translation here; where the engine gives
// up (its match limit), the search says so rather than answer "no match".
// The translations are the readings the matchers are held to (the wildcard
// and regexp fuzz targets compare them).
//
// Kept as they were: "." and "?" match a line end too; "$" matches only at
// the very end; an escape of any other character is that character ("\z" is
// "z"); "\x" takes up to four hex digits and "\0" up to three octal ones;
// a range may run backwards ("[z-a]"); "{,n}" and "{,}" repeat from zero and
// "{}" is "{0}"; counts above 1024 are refused; an assertion may be repeated; a back reference to a
// group that has matched nothing (or that does not exist) matches nothing;
// "\d", "\s", "\w" and "\b" follow the same character properties (read from
// the toolkit's tables by the matchers, from the engine's own by the engine).
// Not kept: a character outside the Basic Multilingual Plane counts as one
// character, not two, and a lone surrogate in a pattern makes it invalid.
// When case does not count, wildcards and expressions compare characters by
// their simple case folding, as the substring search always did, which
// pairs some the former class kept apart: "\u017F" (long s) is an "s", a
// final sigma a sigma, "\u00B5" a "\u03BC", and a set takes a character
// when it holds any case of it ("[K]" takes the Kelvin sign, "[a-z]" takes
// the long s). This only adds matches, but for negated sets, which take
// none of those cases ("[^k]" does not take the Kelvin sign, "[^a-z]" not
// the long s). A set also takes the dotless i where it holds "I", its
// uppercase, as the former class did ("[I]" and "[A-Z]" take it, "[^I]"
// does not), though no folding pairs them; the plain "I" does not.
namespace SearchSyntax {

// One element of a set: a range of characters (it may run backwards; a
// single character is a range of one), or a class escape such as "\d".
struct SetItem
{
    bool isClass = false;
    char32_t first = 0;
    char32_t last = 0;
    char16_t letter = 0; // the class's letter: d, D, s, S, w or W
};

// A regular expression as read, the one form both the translation and
// RegExpMatcher work from.
struct Node
{
    enum Kind : quint8
    {
        Sequence,     // the children one after another (none: empty text)
        Alternation,  // one of the children
        Character,    // `code`; a single surrogate, which no name holds
        AnyCharacter, // "."
        Class,        // "\d" and its kin, by `letter`
        Set,          // `items`, `negated`
        Start,        // "^"
        End,          // "$", at the very end only
        WordBoundary, // "\b"; "\B" when `negated`
        Group,        // capturing as group `number`, else 0
        LookAhead,    // "(?=", "(?!" when `negated`
        Repeat,       // the child from `min` to `max` times (-1: no limit)
        BackReference // to group `number`; `inOwnGroup` within it
    };
    Kind kind = Sequence;
    bool negated = false;
    bool inOwnGroup = false;
    char16_t letter = 0;
    char32_t code = 0;
    int number = 0;
    int min = 0;
    int max = 0;
    std::vector<SetItem> items;
    std::vector<Node> children;
};

// What an expression of the old syntax reads as.
struct RegExp
{
    bool valid = false; // false where the old syntax refused it
    int groups = 0;     // capturing groups
    Node root;
};

RegExp parseRegExp(const QString &expression);

// The pattern for QRegularExpression (to be used with its
// DotMatchesEverythingOption, and its CaseInsensitiveOption where `cs` says
// so), or a null string for an invalid expression.
QString toPcre(const RegExp &expression, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// parseRegExp() and toPcre() in one.
QString regExpToPcre(const QString &expression, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// A wildcard pattern as the former class read it, in its regular expression
// syntax (a backslash is a character of the name and quotes the next one).
// The search does not match with it; it is the reference WildcardMatcher is
// checked against.
QString wildcardToRegExp(const QString &wildcard);

} // namespace SearchSyntax
