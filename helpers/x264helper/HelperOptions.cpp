/*
 * Turns the helper's argument list into HelperOptions, and those into a filled x264_param_t.
 * parseHelperOptions checks syntax and number ranges, while preset and tune names pass unchecked
 * until applyHelperOptions hands them to libx264. applyHelperOptions starts from the preset and
 * then overrides parts of it with values derived from the options. Failures come back as false
 * with a text in error, and the output structure may then be partly filled.
 */
#include "HelperOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <x264.h>

namespace {

bool toInt(const std::string& s, int& out)
{
    // strtol converts nothing from an empty string and leaves end on the terminator, which the
    // test below would take for a valid 0.
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // errno catches a value beyond long, *end trailing text as in "12x", and the range test what a
    // 64-bit long holds but an int does not.
    if (errno || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    out = int(v);
    return true;
}

bool toDouble(const std::string& s, double& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(s.c_str(), &end);
    // strtod reads "inf" and "nan" as numbers without setting errno, so finiteness needs its own
    // test.
    if (errno || *end || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

} // namespace

bool parseHelperOptions(const std::vector<std::string>& args, HelperOptions& o, std::string& error)
{
    bool haveKey = false, haveSize = false, haveRate = false, haveBitRate = false;
    // Arguments come in name and value pairs; a repeated option overwrites the earlier one.
    for (size_t i = 0; i < args.size(); i += 2) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) {
            error = "missing value after " + name;
            return false;
        }
        const std::string& value = args[i + 1];
        bool ok = true;
        if (name == "--key") {
            o.key = value;
            ok = haveKey = !value.empty();
        } else if (name == "-s") {
            const size_t x = value.find('x');
            // "1920x1080" splits at the first x into 1920 and 1080. Even sides suit NV12's
            // half-size chroma, and the 16384 limit keeps width * height * 3 / 2, at most
            // 402653184, within the int runHelperSession uses for the frame size.
            ok = x != std::string::npos && toInt(value.substr(0, x), o.width) && toInt(value.substr(x + 1), o.height)
                 && o.width > 0 && o.height > 0 && o.width % 2 == 0 && o.height % 2 == 0 && o.width <= 16384
                 && o.height <= 16384;
            haveSize = ok;
        } else if (name == "-r") {
            ok = haveRate = toDouble(value, o.frameRate) && o.frameRate > 0 && o.frameRate <= 1000;
        } else if (name == "-b") {
            ok = haveBitRate = toInt(value, o.bitRate) && o.bitRate > 0;
        } else if (name == "-g") {
            ok = toDouble(value, o.keyFrame) && o.keyFrame >= 0 && o.keyFrame <= 3600;
        } else if (name == "-i") {
            ok = value == "0" || value == "1";
            o.interlaced = value == "1";
        } else if (name == "--check") {
            ok = value == "0" || value == "1";
            o.checkOnly = value == "1";
        } else if (name == "--preset") {
            o.preset = value;
        } else if (name == "--tune") {
            o.tune = value;
        } else if (name == "--profile") {
            // 0: no profile given (a preset without one), the encoder's own choice
            ok = toInt(value, o.profile) && (o.profile == 0 || profileName(o.profile) != nullptr);
        } else {
            error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            error = "bad value for " + name + ": '" + value + "'";
            return false;
        }
    }
    if ((!haveKey && !o.checkOnly) || !haveSize || !haveRate || !haveBitRate) {
        error = "--key, -s, -r and -b are required";
        return false;
    }
    return true;
}

void frameRateFraction(double fps, unsigned& num, unsigned& den)
{
    const double rounded = std::round(fps);
    if (std::fabs(fps - rounded) < 1e-6) {
        num = unsigned(rounded);
        den = 1;
        return;
    }
    // 29.97 * 1001 = 29999.97 rounds to 30000, a multiple of 1000, so the result is 30000/1001.
    // 12.5 gives 12513 instead and falls through to 12500/1000.
    const long long ntsc = std::llround(fps * 1001.0);
    if (ntsc % 1000 == 0 && std::fabs(double(ntsc) / 1001.0 - fps) < 0.005) {
        num = unsigned(ntsc);
        den = 1001;
        return;
    }
    num = unsigned(std::llround(fps * 1000.0));
    den = 1000;
}

int keyFrameFrames(double seconds, double fps)
{
    const long long frames = std::llround(seconds * fps);
    // 0 s gives 0 frames and is raised to 1; 3600 s at 1000 fps gives 3600000 and is cut to
    // 100000.
    return frames < 1 ? 1 : frames > 100000 ? 100000 : int(frames);
}

const char* profileName(int profile)
{
    switch (profile) {
    case 66: return "baseline";
    case 77: return "main";
    case 100: return "high";
    default: return nullptr;
    }
}

bool applyHelperOptions(const HelperOptions& o, x264_param_t& p, std::string& error)
{
    const std::string preset = o.preset.empty() ? "veryfast" : o.preset;
    // No tune given: live encoding's zero latency; "none" (the editor's first entry): no tune.
    const std::string tune = o.tune.empty() ? "zerolatency" : o.tune;
    // This call fills the whole structure, so it must come before the settings below.
    if (x264_param_default_preset(&p, preset.c_str(), tune == "none" ? nullptr : tune.c_str()) < 0) {
        error = "unknown preset '" + preset + "' or tune '" + tune + "'";
        return false;
    }
    p.i_log_level = X264_LOG_WARNING;
    p.i_csp = X264_CSP_NV12;
    p.i_width = o.width;
    p.i_height = o.height;
    unsigned num = 0, den = 1;
    frameRateFraction(o.frameRate, num, den);
    p.i_fps_num = num;
    p.i_fps_den = den;
    // One tick lasts one frame, which matches the plain frame counter the session passes as i_pts.
    p.i_timebase_num = den;
    p.i_timebase_den = num;
    p.b_vfr_input = 0;
    p.rc.i_rc_method = X264_RC_ABR;
    p.rc.i_bitrate = o.bitRate;
    p.rc.i_vbv_max_bitrate = o.bitRate;
    // The buffer holds one second at the target rate: 4000 kbit for 4000 kbit/s.
    p.rc.i_vbv_buffer_size = o.bitRate;
    p.i_keyint_max = keyFrameFrames(o.keyFrame, o.frameRate);
    if (p.i_keyint_min > p.i_keyint_max)
        p.i_keyint_min = p.i_keyint_max;
    p.b_interlaced = o.interlaced ? 1 : 0;
    p.b_tff = 1;
    p.i_bframe = 0;
    // the program's pictures are limited-range BT.709, and the stream says so
    p.vui.i_colorprim = 1;
    p.vui.i_transfer = 1;
    p.vui.i_colmatrix = 1;
    p.vui.b_fullrange = 0;
    p.b_annexb = 1;
    // SPS and PPS go out with each key frame; the session does not send them separately.
    p.b_repeat_headers = 1;
    if (o.profile == 0)
        return true; // no profile asked for: x264's own, as for an empty preset or tune
    const char* profile = profileName(o.profile);
    // Applied last, because the profile restricts values set above.
    if (!profile || x264_param_apply_profile(&p, profile) < 0) {
        error = "profile " + std::to_string(o.profile) + " does not fit these settings";
        return false;
    }
    return true;
}
