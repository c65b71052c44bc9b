#pragma once
// TQ_VECTOR_CLONES before a loop's function has it built twice, for AVX2 and for any x86-64,
// and the one the processor runs chosen when the library loads (GCC on x86-64; elsewhere the
// one plain build).

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TQ_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TQ_VECTOR_CLONES
#endif
