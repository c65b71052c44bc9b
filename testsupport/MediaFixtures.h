#pragma once
// Media fixtures made at test time with the ffmpeg tool, and a scratch folder per test.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QPair>
#include <QVector>
#include <memory>

namespace tqtest {

// A fresh temporary folder, removed when the object goes.
std::unique_ptr<QTemporaryDir> scratchDir();

// How long a tool's run (a fixture made by ffmpeg, a file probed, the studio's tool) may take
// before it is taken for hung. A run takes a second or a few on a quiet machine and many times
// that on one loaded many times over (beside another test run, its memory nearly gone): the
// bound tells a tool that hangs from a slow one, well inside a test case's own (CTest's 300 s).
constexpr int kHungToolMs = 120000;

// Runs a tool with arguments, at most timeoutMs; true when it exited 0. Its output goes to
// *output when given.
bool runTool(const QString& program, const QStringList& args, int timeoutMs = kHungToolMs,
             QString* output = nullptr);

// ffmpeg -y <args> (quiet); true on success.
bool ffmpeg(const QStringList& args, int timeoutMs = kHungToolMs);
// ffprobe's JSON description of a file's streams and format; empty on failure.
QString ffprobeJson(const QString& path);
// The video frames of a file, counted by decoding; -1 when it does not decode.
int decodedFrames(const QString& path);
// A file's pictures as decoded, each once and in order (no picture made up or dropped), put
// through the filter and laid one after the other as raw bytes of pixelFormat ("yuv444p",
// "gray"); raw is the scratch file they pass through. Empty when the file does not decode.
QByteArray rawPictures(const QString& file, const QString& filter, const QString& pixelFormat, const QString& raw);

// The silences of at least 40 ms in a file's sound (below -40 dB), as (start, end) seconds; a
// silence still open at the end ends at 1e9.
QVector<QPair<double, double>> silences(const QString& file);

// A test pattern with a frame counter and a 1 kHz tone, seconds long, in path's container.
bool makeTestClip(const QString& path, double seconds, int width = 320, int height = 180,
                  double fps = 25.0, bool withAudio = true);

} // namespace tqtest
