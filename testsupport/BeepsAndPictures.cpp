#include "testsupport/BeepsAndPictures.h"

#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tqtest {

namespace {

constexpr int kSampleRate = 48000;

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

double streamStart(const QString& file, const QString& kind)
{
    const QJsonObject probe = QJsonDocument::fromJson(ffprobeJson(file).toUtf8()).object();
    for (const QJsonValue& s : probe.value("streams").toArray())
        if (s.toObject().value("codec_type").toString() == kind)
            return s.toObject().value("start_time").toString().toDouble();
    return 0.0;
}

int digitOf(int grey)
{
    const double d = (grey - 16) / 8.0;
    if (std::abs(d - std::round(d)) > 0.3 || d < -0.5 || d > kDigitLevels - 0.5)
        return -1;
    return int(std::lround(d));
}

} // namespace

int lowerGrey(long long n)
{
    return 16 + 8 * int(n % kDigitLevels);
}

int upperGrey(long long n)
{
    return 16 + 8 * int(n / kDigitLevels % kDigitLevels);
}

namespace {

QString numberedPictures(double seconds, int width, int height, int fps)
{
    return QString("color=black:s=%1x%2:r=%3:d=%4,format=gray,"
                   "geq=lum='if(lt(X,W/2),16+8*mod(N,%5),16+8*mod(floor(N/%5),%5))'")
        .arg(width)
        .arg(height)
        .arg(fps)
        .arg(seconds)
        .arg(kDigitLevels);
}

// A beep in the first tenth of each second of the pictures' time, for sound whose own time t
// begins soundFrom s after the first picture.
QString beeps(double soundFrom)
{
    const QString beep = QString("if(lt(mod(t+%1,1),0.1),0.5*sin(2*PI*1000*t),0)").arg(soundFrom + 10.0, 0, 'f', 6);
    return beep + "|" + beep;
}

} // namespace

bool makeBeepClip(const QString& path, double seconds, int width, int height, int fps)
{
    const QString beep = "if(lt(mod(t,1),0.1),0.5*sin(2*PI*1000*t),0)";
    return ffmpeg({"-v", "error", "-f", "lavfi", "-i", numberedPictures(seconds, width, height, fps), "-f", "lavfi",
                   "-i", QString("aevalsrc='%1|%1':s=%2:d=%3").arg(beep).arg(kSampleRate).arg(seconds), "-c:v",
                   "libx264", "-crf", "4", "-g", QString::number(fps), "-pix_fmt", "yuv420p", "-color_range", "tv",
                   "-c:a", "aac", "-b:a", "192k", path},
                  kHungToolMs);
}

bool makeBeepClip(const QString& path, double seconds, int width, int height, int fps, double soundFrom)
{
    return ffmpeg({"-v", "error", "-f", "lavfi", "-i", numberedPictures(seconds, width, height, fps), "-itsoffset",
                   QString::number(soundFrom, 'f', 6), "-f", "lavfi", "-i",
                   QString("aevalsrc='%1':s=%2:d=%3").arg(beeps(soundFrom)).arg(kSampleRate).arg(seconds - soundFrom),
                   "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-bf", "3", "-crf", "4", "-g",
                   QString::number(fps), "-pix_fmt", "yuv420p", "-color_range", "tv", "-c:a", "aac", "-b:a", "192k",
                   path},
                  kHungToolMs);
}

DecodedRecording decodeRecording(const QString& file, const QString& folder, long long firstNumber)
{
    DecodedRecording r;
    r.videoStart = streamStart(file, "video");
    r.audioStart = streamStart(file, "audio");
    // The greys as the file keeps them, or brought back to video range from full range where
    // the recording converted them so.
    for (const char* filter : {"scale=2:1:flags=area", "scale=2:1:flags=area:out_range=tv"}) {
        const QString greys = folder + "/pictures.gray";
        if (!ffmpeg({"-i", file, "-fps_mode", "passthrough", "-vf", filter, "-f", "rawvideo", "-pix_fmt", "gray",
                     greys}))
            continue;
        const QByteArray g = readAll(greys);
        std::vector<long long> numbers;
        long long last = firstNumber >= 0 ? firstNumber - 1 : -1;
        size_t readable = 0;
        for (int i = 0; i + 1 < g.size(); i += 2) {
            const int lo = digitOf(uchar(g[i])), hi = digitOf(uchar(g[i + 1]));
            if (lo < 0 || hi < 0) {
                numbers.push_back(-1);
                continue;
            }
            // the number that follows on nearest from the last one read
            long long n = hi * kDigitLevels + lo;
            if (last >= 0) {
                const long long base = (last + 1) - (last + 1) % kNumbers;
                long long best = n + base;
                for (long long c : {n + base - kNumbers, n + base + kNumbers})
                    if (c >= 0 && std::llabs(c - last) < std::llabs(best - last))
                        best = c;
                n = best;
            }
            numbers.push_back(n);
            last = n;
            ++readable;
        }
        if (readable * 10 >= numbers.size() * 9) {
            r.numbers = numbers;
            break;
        }
    }
    const QString sound = folder + "/sound.s16";
    if (ffmpeg({"-i", file, "-vn", "-ac", "1", "-ar", QString::number(kSampleRate), "-f", "s16le", sound})) {
        const QByteArray b = readAll(sound);
        std::vector<short> s(size_t(b.size() / 2));
        std::memcpy(s.data(), b.constData(), s.size() * 2);
        // a beep begins where the sound gets loud after a fifth of a second of quiet (one the
        // recording began in is none)
        int quiet = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            if (std::abs(int(s[i])) > 4000) {
                if (quiet > kSampleRate / 5)
                    r.beeps.push_back(r.audioStart + double(i) / kSampleRate);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    }
    return r;
}

std::vector<BeepOffset> beepOffsets(const DecodedRecording& recording, int fps)
{
    // when each picture number was first shown, in the order shown
    std::vector<std::pair<long long, double>> firsts;
    long long highest = -1;
    for (size_t i = 0; i < recording.numbers.size(); ++i) {
        const long long n = recording.numbers[i];
        if (n > highest) {
            firsts.push_back({n, recording.videoStart + double(i) / fps});
            highest = n;
        }
    }
    std::vector<BeepOffset> out;
    if (firsts.empty())
        return out;
    // The first beep's second is the one nearest the picture shown as it sounds; each beep after
    // it is the next second's (a picture late by more than half a second after a stall does not
    // make two beeps one second's).
    int first = -1;
    for (size_t k = 0; k < recording.beeps.size(); ++k) {
        BeepOffset o;
        o.beepAt = recording.beeps[k];
        if (first < 0) {
            const long long index = std::llround((o.beepAt - recording.videoStart) * fps);
            long long shown = -1;
            for (long long i = std::min<long long>(std::max(0LL, index), (long long)recording.numbers.size() - 1);
                 i >= 0 && shown < 0; --i)
                shown = recording.numbers[size_t(i)];
            if (shown < 0) {
                out.push_back(o);
                continue;
            }
            first = int(std::llround(double(shown) / fps)) - int(k);
        }
        o.second = first + int(k);
        // the first picture at or after the beep's frame
        const auto at = std::lower_bound(firsts.begin(), firsts.end(), std::make_pair((long long)o.second * fps, -1e9));
        if (at != firsts.end()) {
            o.pictureAt = at->second;
            o.offsetMs = (o.beepAt - o.pictureAt) * 1000.0;
        }
        out.push_back(o);
    }
    return out;
}

} // namespace tqtest
