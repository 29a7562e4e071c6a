#pragma once

#include <QString>

// The package viewer's search has always taken patterns in the syntax of the
// toolkit's former expression class: wildcards ("*" any characters, "/"
// included; "?" one character; "[...]" a set) and its Perl-like regular
// expressions. It matches as the former class did, but for the differences
// listed below. QRegularExpression reads another dialect, so both are written
// out here in that dialect, construct by construct, and what the old syntax
// refused is refused still. The search matches wildcards with
// WildcardMatcher, which never backtracks; their translation here is the
// reading it is held to (the wildcard fuzz target compares the two).
//
// Kept as they were: "." and "?" match a line end too; "$" matches only at
// the very end; an escape of any other character is that character ("\z" is
// "z"); "\x" takes up to four hex digits and "\0" up to three octal ones;
// a range may run backwards ("[z-a]"); "{,n}" and "{,}" repeat from zero and
// "{}" is "{0}"; counts above 1024 are refused; an assertion may be repeated; a back reference to a
// group that has matched nothing (or that does not exist) matches nothing;
// "\d", "\s", "\w" and "\b" follow the same character properties.
// Not kept: a character outside the Basic Multilingual Plane counts as one
// character, not two, and a lone surrogate in a pattern makes it invalid.
// When case does not count, wildcards and expressions compare characters by
// their simple case folding, as the substring search always did, which
// pairs some the former class kept apart: "\u017F" (long s) is an "s", a
// final sigma a sigma, "\u00B5" a "\u03BC", and a set takes a character
// when it holds any case of it ("[K]" takes the Kelvin sign, "[a-z]" takes
// the long s). This only adds matches.
namespace SearchSyntax {

// A wildcard pattern as the former class read it, in its regular expression
// syntax (a backslash is a character of the name and quotes the next one).
// The search does not match with it; it is the reference WildcardMatcher is
// checked against.
QString wildcardToRegExp(const QString &wildcard);

// The pattern for QRegularExpression (to be used with its
// DotMatchesEverythingOption), or a null string where the former syntax
// rejected the expression.
QString regExpToPcre(const QString &expression);

} // namespace SearchSyntax
