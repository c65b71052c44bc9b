#pragma once
// Whether a codec profile can be recorded or streamed: asked where the user picks one, so that a
// profile the encoder would refuse is turned down there, with the reason, and not when the show
// goes live.

#include <QString>

class CodecPreset;

namespace PresetCheck {

// Empty when the profile's video encoder opens with its settings, else the reason.
QString videoProblem(const CodecPreset& preset);

} // namespace PresetCheck
