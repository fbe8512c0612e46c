// The vector units the processor running the library has, for the code
// that has a form for each (the pixel split, base64): x86's SSE2 and AVX2,
// asked of the processor itself; elsewhere none, and the portable forms
// run.  A function built for a unit is marked PIXOLT_TARGET("avx2"), so
// that the rest of the library keeps the compiler's own baseline.
#pragma once

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define PIXOLT_X86_VECTORS 1
#define PIXOLT_TARGET(unit) __attribute__((target(unit)))
#else
#define PIXOLT_X86_VECTORS 0
#endif

namespace pixolt {

struct VectorUnits {
    bool sse2 = false;
    bool avx2 = false;
};

inline VectorUnits vectorUnits() {
#if PIXOLT_X86_VECTORS
    __builtin_cpu_init();
    return {__builtin_cpu_supports("sse2") != 0, __builtin_cpu_supports("avx2") != 0};
#else
    return {};
#endif
}

}  // namespace pixolt
