#pragma once
// The helper's command line and its mapping onto libx264's parameters.
//
//   x264encoder --key <K> -s <W>x<H> -r <fps> -b <kbit/s> -g <key-frame interval, s>
//               -i <0|1 interlaced> --preset <name> --tune <name> --profile <0|66|77|100>
//
//   x264encoder --check 1 -s ... (no --key): only says whether the encoder opens with the
//   settings: exit 0, or the reason on the error output and a failure code.
//
// An empty preset means "veryfast", an empty tune "zerolatency" (no frame held back), profile 0
// the encoder's own choice for the settings.

#include <string>
#include <vector>

struct x264_param_t;

struct HelperOptions {
    std::string key;
    int width = 0;
    int height = 0;
    double frameRate = 0;
    int bitRate = 0;          // kbit/s
    double keyFrame = 1;      // seconds
    bool interlaced = false;
    std::string preset;
    std::string tune;
    int profile = 77;
    bool checkOnly = false; // "--check 1": open the encoder with the settings, then exit
};

// Parses the arguments after the program name; false with a message on bad input.
bool parseHelperOptions(const std::vector<std::string>& args, HelperOptions& options, std::string& error);

// Frame rate as a fraction: NTSC-style rates (29.97, 23.976, 59.94) become n*1000/1001.
void frameRateFraction(double fps, unsigned& num, unsigned& den);

// Key-frame interval in frames: interval seconds times the frame rate, at least 1.
int keyFrameFrames(double seconds, double fps);

// "baseline", "main" or "high" for 66, 77 and 100; null for other numbers.
const char* profileName(int profile);

// Fills x264's parameters from the options; false with a message when libx264 refuses them.
bool applyHelperOptions(const HelperOptions& options, x264_param_t& param, std::string& error);
