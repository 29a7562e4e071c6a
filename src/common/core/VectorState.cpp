#include "VectorState.h"

namespace {

bool detectAvx()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Also false where the system does not save the wide registers.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

} // namespace

const bool VectorState::Detail::HasAvx = detectAvx();
