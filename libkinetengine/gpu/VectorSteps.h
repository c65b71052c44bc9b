#pragma once
// How wide a step the CPU's pixel loops take (the direct road's conversion, the monitors'
// sampling and their RGBA): a loop the compiler vectorises for any x86-64 processor, AVX2, or
// AVX-512 (F, BW and VL), settled at run time by the processor. Every width gives the same
// bytes; a loop with no steps of a width takes the next narrower it has.

namespace VectorSteps {

enum class Width { Plain, Avx2, Avx512 };

// Whether this processor takes steps of the width (Plain: always).
bool takes(Width width);

// The widest this processor takes.
Width widest();

} // namespace VectorSteps
