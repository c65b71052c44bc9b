#pragma once
// Text edits applied to a local session description before it is sent to the peer: a video
// bandwidth line and stereo, full-band Opus parameters with the call's bit rates. Plain
// functions of the text; the description the local peer uses stays unedited. Any thread.

#include <string>
#include <vector>

namespace SdpEdits {

// Lines cut at every CR and LF, empty pieces dropped.
std::vector<std::string> splitLines(const std::string& text);
// Every line followed by "\r\n".
std::string joinLines(const std::vector<std::string>& lines);

// Adds "b=AS:<kbps>" to the video section when it has none. A description without a video
// section is left unchanged.
void addVideoBandwidth(std::string& sdp, int kbps);
// Adds stereo, rate and (kbps >= 1) bit-rate parameters to the Opus format line unless the
// audio section already asks for stereo.
void addOpusParameters(std::string& sdp, int kbps);

} // namespace SdpEdits
