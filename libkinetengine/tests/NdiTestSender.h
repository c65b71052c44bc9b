#pragma once
// The sending side of the NDI tests, run as a second process (this test program again, told
// by TQ_NDI_SENDER what to send): a picture of four coloured quadrants at 1920x1080 and a
// 1 kHz tone, in real time: "progressive", the sender output the engine uses at 1080p59.94;
// "fields", separate fields of 1920x540 (1080i59.94) through the runtime; "engine", an engine
// whose program shows that picture and sound and leaves through an NDI output of its device
// outputs. It sends until its standard input closes.

#include "libcommon/presets/MediaPreset.h"
#include "runtimes/ndi/NdiLib.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <cstdint>
#include <vector>

namespace nditest {

constexpr int kSendWidth = 1920;
constexpr int kSendHeight = 1080;

// UYVY quadrants: top-left red, top-right green, bottom-left blue, bottom-right white (BT.709).
std::vector<uint8_t> quadrantsUyvy(int width, int height);
// A progressive 25 fps UYVY frame of width x height over picture (as quadrantsUyvy makes it).
NDIlib_video_frame_v2_t uyvyFrame(std::vector<uint8_t>& picture, int width, int height);
// An NDI source of the project loaded against an address where nobody listens, so the frames
// a test hands it are the only ones.
MediaPreset unreachableSource(const ProjectPreset& project);
// 1024 stereo samples of a 1 kHz tone continuing from sample index start.
std::vector<int16_t> toneBlock(long long start);

// Starts the sender process; true once it announced its sender.
bool startSender(QProcess& process, const QString& mode, const QString& folder, const QString& name);
void stopSender(QProcess& process);
// True once the test that started this process closed its end of standard input.
bool inputClosed();

} // namespace nditest
