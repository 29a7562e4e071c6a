#pragma once

// Qt 6.4 hashes strings with 256-bit vector instructions on processors that
// have VAES, and returns without clearing the upper halves of the vector
// registers. Until something clears them every SSE instruction after it (most
// of Qt's string code, and ours) waits on them, and string work runs at some
// 60% of its speed; newer C libraries no longer clear them in every memcpy.
// Work over many names that any hash of a QString may have preceded (an open,
// a save, a search, a tree filled name by name) clears them first.
namespace VectorState {

namespace Detail {
// Set before main() where the processor has AVX; false until then.
extern const bool HasAvx;
} // namespace Detail

inline void clearUpperHalves()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    // Only the upper halves change: the compiler keeps nothing there.
    if (Detail::HasAvx)
        asm volatile("vzeroupper" ::
                         : "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8",
                           "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15");
#endif
}

} // namespace VectorState
