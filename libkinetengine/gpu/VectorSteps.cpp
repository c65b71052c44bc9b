#include "libkinetengine/gpu/VectorSteps.h"

namespace VectorSteps {

bool takes(Width width)
{
#if defined(__x86_64__) && defined(__GNUC__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    // Every processor with AVX-512 has AVX2, but it is asked all the same: the AVX-512 loops
    // take AVX2 steps for their rows' rests.
    static const bool avx512 = avx2 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                               && __builtin_cpu_supports("avx512vl");
    return width == Width::Plain || (width == Width::Avx2 && avx2) || (width == Width::Avx512 && avx512);
#else
    return width == Width::Plain;
#endif
}

Width widest()
{
    return takes(Width::Avx512) ? Width::Avx512 : takes(Width::Avx2) ? Width::Avx2 : Width::Plain;
}

} // namespace VectorSteps
