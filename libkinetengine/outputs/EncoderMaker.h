#pragma once
// Where a source's recording and its outputs get their encoders. The library makes the
// encoding library's Encoder; tests put a recording double in its place.

#include <functional>

class IEncoder;

namespace EncoderMaker {

using Maker = std::function<IEncoder*()>;

// A new encoder, owned by the caller.
IEncoder* make();
// Replaces the maker (an empty function restores the library's own).
void setMaker(Maker maker);

} // namespace EncoderMaker
