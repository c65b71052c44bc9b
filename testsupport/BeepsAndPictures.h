#pragma once
// Sound against picture in a recorded file: clips and pictures whose frames show their number
// (two greys, the left half the number's lower digit and the right half its upper one, base 28:
// 784 numbers, followed on through a longer recording), with a 100 ms 1 kHz beep at the start
// of each second; a recording decoded back into the number each picture shows and the moment
// each beep begins, and each beep's offset from its picture (the first picture at or after the
// beep's frame).

#include <QString>

#include <vector>

namespace tqtest {

constexpr int kDigitLevels = 28;
constexpr int kNumbers = kDigitLevels * kDigitLevels;

// The greys (video range) of the left and right halves of a picture showing number n.
int lowerGrey(long long n);
int upperGrey(long long n);

// A clip of seconds at fps, w x h, H.264 with AAC (48 kHz stereo) sound: the numbered pictures
// and the beeps, in path. True when made.
bool makeBeepClip(const QString& path, double seconds, int width, int height, int fps);
// The same clip (H.264 with B-frames, in the container path's name ends with) with its sound's
// first sample soundFrom s after its first picture by the file's own times (before it when
// negative: the sound's part before the first picture is in the file); each beep lies at its
// picture's time all the same.
bool makeBeepClip(const QString& path, double seconds, int width, int height, int fps, double soundFrom);

struct DecodedRecording {
    std::vector<long long> numbers; // per picture in order, followed on past kNumbers; -1 unreadable
    std::vector<double> beeps;      // seconds of the file at which each beep begins
    double videoStart = 0.0;        // the streams' start times in the file
    double audioStart = 0.0;
};
// Decodes a recording (its scratch files in folder). firstNumber: roughly the number of its
// first picture (to follow on from), -1 when it lies within the first kNumbers.
DecodedRecording decodeRecording(const QString& file, const QString& folder, long long firstNumber = -1);

struct BeepOffset {
    int second = -1;       // of the clip: the beep of frame second x fps
    double beepAt = -1.0;  // seconds of the file
    double pictureAt = -1.0;
    double offsetMs = 0.0; // beep less picture
};
// Each beep of the recording with the picture of its frame, for a clip at fps (its beeps one a
// second, in order, none cut by a gap).
std::vector<BeepOffset> beepOffsets(const DecodedRecording& recording, int fps);

} // namespace tqtest
