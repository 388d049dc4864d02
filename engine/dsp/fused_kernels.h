#pragma once

// Kernels written with 512-bit fused multiply-adds, for the processors that
// have them. Each product then joins its sum in one rounding, so such a kernel
// gives values within rounding of the plain sum rather than the plain sum
// itself; the callers offer a switch back to plain arithmetic, which stands in
// for a processor without these instructions.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#define BRVL_FUSED_KERNELS 1
#define BRVL_FUSED_TARGET __attribute__((target("avx512f,fma")))

inline bool ProcessorHasFusedKernels()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("fma");
    return has;
}
#endif
