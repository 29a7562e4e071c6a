#include "FuzzRegression.h"

// A name that leads the matcher through more sets of steps than it keeps,
// case not counting: it must go on step by step with the same answer.
FUZZ_REGRESSION(many_sets_of_steps)
{
    QByteArray name;
    quint32 seed = 7;
    for (int i = 0; i < 12000; ++i) {
        seed = seed * 1103515245 + 12345;
        name += (seed >> 16) & 1 ? 'a' : 'B';
    }
    return '\0' + QByteArray("a(a|b){11}$") + '\0' + name;
}
