// The crosspoint numbering of our board layer, format relations (standards, the four links of a
// 4K format) and the source-to-reference/audio mappings: plain functions without board state.

#include "runtimes/aja/ntv2.h"

#include <map>

// Each channel owns two neighbouring numbers, the second chosen by b. Channel value 2 with b set
// gives 1 + 4 + 1 = 6, which NTV2InputCrosspointName prints as FrameBuffer3BInput.
NTV2InputXptID GetFrameBufferInputXptFromChannel(NTV2Channel c, bool b)
{
    if (c < NTV2_CHANNEL1 || c > NTV2_CHANNEL8)
        return NTV2_INPUT_CROSSPOINT_INVALID;
    return NTV2InputXptID(1 + 2 * int(c) + (b ? 1 : 0));
}

// The two flags pick one of four blocks and the channel is the offset inside it, so each block
// must stay eight consecutive numbers.
NTV2OutputXptID GetFrameBufferOutputXptFromChannel(NTV2Channel c, bool rgb, bool b)
{
    if (c < NTV2_CHANNEL1 || c > NTV2_CHANNEL8)
        return NTV2_OUTPUT_CROSSPOINT_INVALID;
    const int base = b ? (rgb ? NTV2_XptFrameBuffer1_DS2RGB : NTV2_XptFrameBuffer1_DS2YUV)
                       : (rgb ? NTV2_XptFrameBuffer1RGB : NTV2_XptFrameBuffer1YUV);
    return NTV2OutputXptID(base + int(c));
}

// Video and key inputs alternate, hence the step of two per channel.
NTV2InputXptID GetCSCInputXptFromChannel(NTV2Channel c, bool key)
{
    if (c < NTV2_CHANNEL1 || c > NTV2_CHANNEL8)
        return NTV2_INPUT_CROSSPOINT_INVALID;
    return NTV2InputXptID(NTV2_XptCSC1VidInput + 2 * int(c) + (key ? 1 : 0));
}

NTV2OutputXptID GetCSCOutputXptFromChannel(NTV2Channel c, bool, bool rgb)
{
    // The RGB outputs are not consecutive, so they need a table indexed by channel. The map in
    // NTV2OutputCrosspointName is its inverse, and the two must change together: index 2 gives
    // 186, printed as CSC3VidRGB.
    static const int rgbOutputs[8] = {133, 144, 186, 188, 189, 190, 191, 192};
    if (c < NTV2_CHANNEL1 || c > NTV2_CHANNEL8)
        return NTV2_OUTPUT_CROSSPOINT_INVALID;
    return NTV2OutputXptID(rgb ? rgbOutputs[c] : NTV2_XptCSC1VidYUV + int(c));
}

// The quadrant and rgb arguments matter for HDMI sources only; SDI and analog sources ignore them.
// The unnamed flag has no effect.
NTV2OutputXptID GetInputSourceOutputXpt(NTV2InputSource s, bool, bool rgb, UWord quadrant)
{
    if (s >= NTV2_INPUTSOURCE_SDI1 && s <= NTV2_INPUTSOURCE_SDI8)
        return NTV2OutputXptID(NTV2_XptSDIIn1 + (s - NTV2_INPUTSOURCE_SDI1));
    // Each HDMI input takes eight numbers, four quadrants in YUV and four in RGB. The second
    // input's quadrant 2 lies 8 + 2 = 10 past the chosen base. A quadrant above 3 falls through to
    // the invalid result.
    if (s >= NTV2_INPUTSOURCE_HDMI1 && s <= NTV2_INPUTSOURCE_HDMI4 && quadrant < 4)
        return NTV2OutputXptID((rgb ? NTV2_XptHDMIIn1RGB : NTV2_XptHDMIIn1) + 8 * (s - NTV2_INPUTSOURCE_HDMI1) + quadrant);
    if (s == NTV2_INPUTSOURCE_ANALOG1)
        return NTV2_XptAnalogIn;
    return NTV2_OUTPUT_CROSSPOINT_INVALID;
}

NTV2InputXptID GetSDIOutputInputXpt(NTV2Channel c, bool b)
{
    if (c < NTV2_CHANNEL1 || c > NTV2_CHANNEL8)
        return NTV2_INPUT_CROSSPOINT_INVALID;
    return NTV2InputXptID((b ? NTV2_XptSDIOut1InputDS2 : NTV2_XptSDIOut1Input) + int(c));
}

// b reaches only the SDI outputs and quadrant only the HDMI output.
NTV2InputXptID GetOutputDestInputXpt(NTV2OutputDestination d, bool b, UWord quadrant)
{
    if (d == NTV2_OUTPUTDESTINATION_ANALOG)
        return NTV2_XptAnalogOutInput;
    // An out-of-range quadrant is taken as 0 here, whereas GetInputSourceOutputXpt returns invalid
    // for one.
    if (d == NTV2_OUTPUTDESTINATION_HDMI)
        return NTV2InputXptID(NTV2_XptHDMIOutQ1Input + (quadrant < 4 ? quadrant : 0));
    if (d >= NTV2_OUTPUTDESTINATION_SDI1 && d <= NTV2_OUTPUTDESTINATION_SDI8)
        return GetSDIOutputInputXpt(NTV2Channel(d - NTV2_OUTPUTDESTINATION_SDI1), b);
    return NTV2_INPUT_CROSSPOINT_INVALID;
}

// Integer division makes two neighbouring channels share one group of four inputs, and stream
// selects within the group. Channel values 2 and 3 with stream 2 both give offset 4 + 2 = 6;
// counted from 109 that is 115, printed as 425Mux4AInput.
NTV2InputXptID Get425MuxInputXpt(NTV2Channel c, int stream)
{
    if (c < NTV2_CHANNEL1 || c > NTV2_CHANNEL8 || stream < 0 || stream > 3)
        return NTV2_INPUT_CROSSPOINT_INVALID;
    return NTV2InputXptID(NTV2_Xpt425Mux1AInput + 4 * (int(c) / 2) + stream);
}

// Same grouping as Get425MuxInputXpt, with separate blocks for YUV and RGB.
NTV2OutputXptID Get425MuxOutputXpt(NTV2Channel c, int stream, bool rgb)
{
    if (c < NTV2_CHANNEL1 || c > NTV2_CHANNEL8 || stream < 0 || stream > 3)
        return NTV2_OUTPUT_CROSSPOINT_INVALID;
    return NTV2OutputXptID((rgb ? NTV2_Xpt425Mux1ARGB : NTV2_Xpt425Mux1AYUV) + 4 * (int(c) / 2) + stream);
}

// Turns a number back into text by range. The literal bounds repeat the numbering used by the
// functions above, so moving a block means editing both. An unknown number is still printed, after
// the word Invalid.
std::string NTV2InputCrosspointName(NTV2InputXptID x)
{
    const int v = int(x);
    if (v >= 1 && v <= 16)
        return "FrameBuffer" + std::to_string((v - 1) / 2 + 1) + ((v - 1) % 2 ? "BInput" : "Input");
    if (v >= 17 && v <= 32)
        return "CSC" + std::to_string((v - 17) / 2 + 1) + ((v - 17) % 2 ? "KeyInput" : "VidInput");
    if (v >= 40 && v <= 47)
        return "SDIOut" + std::to_string(v - 39) + "Input";
    if (v >= 48 && v <= 55)
        return "SDIOut" + std::to_string(v - 47) + "InputDS2";
    if (v >= 60 && v <= 63)
        return "HDMIOutQ" + std::to_string(v - 59) + "Input";
    if (v == NTV2_XptAnalogOutInput)
        return "AnalogOutInput";
    if (v >= 109 && v <= 124)
        return "425Mux" + std::to_string((v - 109) / 2 + 1) + ((v - 109) % 2 ? "BInput" : "AInput");
    return "Invalid" + std::to_string(v);
}

std::string NTV2OutputCrosspointName(NTV2OutputXptID x)
{
    const int v = int(x);
    if (v == NTV2_XptBlack)
        return "Black";
    if (v >= 1 && v <= 8)
        return "SDIIn" + std::to_string(v);
    if (v >= 9 && v <= 16)
        return "FrameBuffer" + std::to_string(v - 8) + "YUV";
    if (v == NTV2_XptAnalogIn)
        return "AnalogIn";
    if (v >= 24 && v <= 31)
        return "FrameBuffer" + std::to_string(v - 23) + "RGB";
    if (v >= 32 && v <= 39)
        return "FrameBuffer" + std::to_string(v - 31) + "_DS2YUV";
    if (v >= 40 && v <= 47)
        return "FrameBuffer" + std::to_string(v - 39) + "_DS2RGB";
    // 58 gives n = 1 and q = 2, so HDMIIn2Q3YUV; 62 is the same quadrant in RGB.
    if (v >= 48 && v <= 79) {
        const int n = (v - 48) / 8, q = (v - 48) % 8;
        return "HDMIIn" + std::to_string(n + 1) + "Q" + std::to_string(q % 4 + 1) + (q >= 4 ? "RGB" : "YUV");
    }
    if (v >= 80 && v <= 87)
        return "CSC" + std::to_string(v - 79) + "VidYUV";
    if (v >= 104 && v <= 119)
        return "425Mux" + std::to_string((v - 104) / 2 + 1) + ((v - 104) % 2 ? "BYUV" : "AYUV");
    if (v >= 160 && v <= 175)
        return "425Mux" + std::to_string((v - 160) / 2 + 1) + ((v - 160) % 2 ? "BRGB" : "ARGB");
    static const std::map<int, int> rgb = {{133, 1}, {144, 2}, {186, 3}, {188, 4}, {189, 5}, {190, 6}, {191, 7}, {192, 8}};
    if (rgb.count(v))
        return "CSC" + std::to_string(rgb.at(v)) + "VidRGB";
    return "Invalid" + std::to_string(v);
}

namespace {
// 4K format and the 1080p format each of its four links carries.
const std::map<NTV2VideoFormat, NTV2VideoFormat>& quadLinks()
{
    // Every link format appears once, which lets Get4KInputFormat search by value and find a
    // single answer. Adding a second 4K format with the same link would make the lowest key win.
    static const std::map<NTV2VideoFormat, NTV2VideoFormat> links = {{200, 8}, {201, 6}, {202, 14}, {203, 15}};
    return links;
}
} // namespace

// These ranges are wider than the keys of quadLinks, so a format can count as 4K here and still
// have no quarter-sized partner.
bool NTV2VideoFormatIs4K(NTV2VideoFormat f)
{
    return (f >= 80 && f <= 109) || (f >= 200 && f <= 307);
}

// Returns 0 for a format without an entry, so callers must test the result before using it as a
// format.
NTV2VideoFormat GetQuarterSizedVideoFormat(NTV2VideoFormat f)
{
    const auto it = quadLinks().find(f);
    return it == quadLinks().end() ? 0 : it->second;
}

NTV2VideoFormat CNTV2DemoCommon::Get4KInputFormat(NTV2VideoFormat link)
{
    for (const auto& l : quadLinks())
        if (l.second == link)
            return l.first;
    return 0;
}

NTV2Standard GetNTV2StandardFromVideoFormat(NTV2VideoFormat f)
{
    // Must come first: the height tests below have no 4K case.
    if (NTV2VideoFormatIs4K(f))
        return NTV2_STANDARD_3840x2160p;
    const int w = GetDisplayWidth(f), h = GetDisplayHeight(f);
    // A zero width is taken as an unknown format; other unlisted heights end as SMALL.
    if (w == 0)
        return NTV2_STANDARD_INVALID;
    if (h == 1080)
        return IsProgressivePicture(f) ? NTV2_STANDARD_1080p : NTV2_STANDARD_1080;
    if (h == 720)
        return NTV2_STANDARD_720;
    if (h == 486)
        return NTV2_STANDARD_525;
    if (h == 576)
        return NTV2_STANDARD_625;
    return NTV2_STANDARD_SMALL;
}

NTV2ReferenceSource NTV2InputSourceToReferenceSource(NTV2InputSource s)
{
    if (s >= NTV2_INPUTSOURCE_SDI1 && s <= NTV2_INPUTSOURCE_SDI8)
        return NTV2ReferenceSource(NTV2_REFERENCE_SDI1 + (s - NTV2_INPUTSOURCE_SDI1 < 4 ? 0 : NTV2_REFERENCE_SDI5 - 1));
    // All HDMI inputs share one reference, so the input's index is dropped.
    if (s >= NTV2_INPUTSOURCE_HDMI1 && s <= NTV2_INPUTSOURCE_HDMI4)
        return NTV2_REFERENCE_HDMI_INPUT;
    if (s == NTV2_INPUTSOURCE_ANALOG1)
        return NTV2_REFERENCE_ANALOG_INPUT;
    // An unmatched source gets free run, not an invalid value, so the caller cannot detect it from
    // the result.
    return NTV2_REFERENCE_FREERUN;
}

// SDI and HDMI inputs both count from the first of their kind, so the second of either gives the
// same value.
NTV2EmbeddedAudioInput NTV2InputSourceToEmbeddedAudioInput(NTV2InputSource s)
{
    if (s >= NTV2_INPUTSOURCE_SDI1 && s <= NTV2_INPUTSOURCE_SDI8)
        return NTV2EmbeddedAudioInput(s - NTV2_INPUTSOURCE_SDI1);
    if (s >= NTV2_INPUTSOURCE_HDMI1 && s <= NTV2_INPUTSOURCE_HDMI4)
        return NTV2EmbeddedAudioInput(s - NTV2_INPUTSOURCE_HDMI1);
    if (s == NTV2_INPUTSOURCE_ANALOG1)
        return NTV2_EMBEDDED_AUDIO_INPUT_VIDEO_1;
    return NTV2_EMBEDDED_AUDIO_INPUT_INVALID;
}

// Relies on channels and audio systems sharing one numbering; the value passes through unchecked.
NTV2AudioSystem NTV2ChannelToAudioSystem(NTV2Channel c)
{
    return NTV2AudioSystem(c);
}

// Each field has its own run of indexes, with the channel as offset; the unnamed flag is ignored.
NTV2TCIndex NTV2ChannelToTimecodeIndex(NTV2Channel c, bool, bool secondField)
{
    return (secondField ? NTV2_TCINDEX_SDI1_2 : NTV2_TCINDEX_SDI1) + NTV2TCIndex(c);
}
