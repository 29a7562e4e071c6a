#include "FuzzRegression.h"

// Three hundred "*?" pairs and a set, against a long name whose only digit
// is its last character: an expression engine that backtracks gives up on
// it and reports no match.
FUZZ_REGRESSION(star_pairs_before_a_digit)
{
    return '\0' + QByteArray("*?").repeated(300) + "[0-9]" + '\0' +
           QByteArray("materials/").repeated(400) + '7';
}
