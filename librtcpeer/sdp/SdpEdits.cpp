/*
 * Rewrites a description as a list of lines: each edit splits the text, finds its section by line
 * index, changes or inserts a line and joins the list again. An edit that finds nothing to do
 * returns before the join and leaves the caller's text as it was, line ends included. The two
 * edits are independent of each other, and both look for their own result first.
 */
#include "librtcpeer/sdp/SdpEdits.h"

#include <cctype>

namespace SdpEdits {
namespace {

// Matches the text anywhere in a line and gives the index of the first such line, or -1.
int findLine(const std::vector<std::string>& lines, const std::string& text)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos)
            return int(i);
    }
    return -1;
}

// The payload type of "a=rtpmap:<1 to 3 digits> opus" (any case) anywhere in the line, or empty.
std::string opusPayload(const std::string& line)
{
    static const std::string key = "a=rtpmap:";
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at + 1)) {
        size_t p = at + key.size();
        const size_t digits = p;
        while (p < line.size() && std::isdigit(static_cast<unsigned char>(line[p])))
            ++p;
        const size_t n = p - digits;
        // The length is tested before line[p] is read: a space and four letters must still fit. In
        // "a=rtpmap:111 opus/48000/2" three digits are counted, p stands on the space and the next
        // four letters are compared.
        if (n < 1 || n > 3 || p + 5 > line.size() || line[p] != ' ')
            continue;
        std::string name = line.substr(p + 1, 4);
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "opus")
            return line.substr(digits, n);
    }
    return std::string();
}

// Both ends count. The callers pass the next section's m-line or the line count as the end, and
// neither can be the index of the attribute looked for.
bool inSection(int index, int first, int last)
{
    return index >= first && index <= last;
}

} // namespace

// CR and LF each end a line; the empty piece between them in "\r\n" is dropped. A last line
// without a line end is kept.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            if (!current.empty())
                lines.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

void addVideoBandwidth(std::string& sdp, int kbps)
{
    std::vector<std::string> lines = splitLines(sdp);
    const int audio = findLine(lines, "m=audio ");
    const int video = findLine(lines, "m=video ");
    if (video < 0)
        return; // no video section: the version line must stay first
    // The video section ends at the audio m-line when that comes later, otherwise at the end of
    // the text: with video at 5 and audio at 30 it is 5 to 30, with audio at 5 and video at 20 it
    // runs from 20 to the end.
    const int last = audio > video ? audio : int(lines.size());
    const int bandwidth = findLine(lines, "b=AS:");
    if (bandwidth >= 0 && inSection(bandwidth, video, last))
        return;
    const std::string line = "b=AS:" + std::to_string(kbps);
    // SDP wants a section's "c=" line before its "b=" line. With the m-line at 20 and "c=" at 21
    // the new line goes in at 22, without "c=" at 21.
    size_t at = size_t(video) + 1;
    if (at < lines.size() && lines[at].rfind("c=", 0) == 0)
        at += 1;
    lines.insert(lines.begin() + long(at), line);
    sdp = joinLines(lines);
}

void addOpusParameters(std::string& sdp, int kbps)
{
    std::vector<std::string> lines = splitLines(sdp);
    const int audio = findLine(lines, "m=audio ");
    const int video = findLine(lines, "m=video ");
    const int first = audio < 0 ? 0 : audio;
    const int last = video > first ? video : int(lines.size());
    // This is the text appended further down, so a second call on an edited description stops here
    // and doesn't add the parameters twice.
    const int stereo = findLine(lines, "stereo=1;sprop-stereo=1");
    if (stereo >= 0 && inSection(stereo, first, last))
        return;
    int rtpmap = -1;
    std::string pt;
    for (size_t i = 0; i < lines.size(); ++i) {
        pt = opusPayload(lines[i]);
        if (!pt.empty()) {
            rtpmap = int(i);
            break;
        }
    }
    if (rtpmap < 0)
        return;
    // Without a format line for Opus one is made right below its rtpmap line, so there is always a
    // line to append to.
    int fmtp = findLine(lines, "a=fmtp:" + pt);
    if (fmtp < 0) {
        lines.insert(lines.begin() + rtpmap + 1, "a=fmtp:" + pt + " minptime=10;useinbandfec=1");
        fmtp = rtpmap + 1;
    }
    // Taken only after the insertion above, which may move the vector's storage and leave an
    // earlier reference dangling.
    std::string& line = lines[size_t(fmtp)];
    line += ";stereo=1;sprop-stereo=1;maxplaybackrate=48000;sprop-maxcapturerate=48000";
    // A rate of 0 or less leaves the bit rate to the peers. For 64, maxaveragebitrate becomes
    // 65536 (bits per second), while the two x- parameters get 64 as it is.
    if (kbps >= 1) {
        line += ";maxaveragebitrate=" + std::to_string(kbps * 1024);
        line += ";x-google-min-bitrate=" + std::to_string(kbps);
        line += ";x-google-max-bitrate=" + std::to_string(kbps);
    }
    sdp = joinLines(lines);
}

} // namespace SdpEdits
