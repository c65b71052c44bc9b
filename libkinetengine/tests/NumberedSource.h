#pragma once
// A source that shows its own number in every frame it draws, one more each frame, as a colour
// of its own, and logs the tick of each frame; and the numbers a recording of it holds, decoded
// with the ffmpeg tool. Fewer than kNumbers frames apart, a colour names one frame.

#include "libcommon/media/TimeStamp.h"
#include "libkinetengine/tests/EngineTestSupport.h"

#include "testsupport/MediaFixtures.h"

#include <QColor>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace enginetest {

constexpr int kNumbers = 216; // six levels in each of the three colours

inline QColor colourOf(int number)
{
    const int n = number % kNumbers;
    return QColor((n % 6) * 51, (n / 6 % 6) * 51, (n / 36) * 51);
}

// The number of a decoded colour, or -1 where a channel is far from every level.
inline int numberOf(int r, int g, int b)
{
    int digits[3] = {r, g, b};
    for (int& d : digits) {
        const int level = (d + 25) / 51;
        if (level > 5 || std::abs(d - level * 51) > 22)
            return -1;
        d = level;
    }
    return digits[0] + digits[1] * 6 + digits[2] * 36;
}

// Draws its number, one more in each frame, and logs each frame's tick.
class NumberedSource : public SolidSource {
public:
    NumberedSource(MediaPreset& preset, int width, int height) : SolidSource(preset, Qt::black, width, height) {}
    bool decodeVideo(const TimeStamp* stamp) override
    {
        {
            QMutexLocker lock(&m_mutex);
            setColour(colourOf(int(m_ticks.size())));
            m_ticks.push_back(stamp ? stamp->tickMicros : 0);
        }
        return SolidSource::decodeVideo(stamp);
    }
    int drawn() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_ticks.size());
    }
    std::vector<qint64> ticks() const
    {
        QMutexLocker lock(&m_mutex);
        return m_ticks;
    }

private:
    mutable QMutex m_mutex;
    std::vector<qint64> m_ticks;
};

// The number of every picture of a recording, in the order decoded, counted on from the numbers
// near `near` (-1 where a colour is none of them); empty when it does not decode. The pictures
// are read as the engine packs them (BT.709, video range) whatever the file is tagged with.
inline std::vector<int> recordedNumbers(const QString& file, const QTemporaryDir& dir, int near)
{
    const QByteArray yuv = tqtest::rawPictures(file, "scale=1:1", "yuv444p", dir.filePath("colours.yuv"));
    if (yuv.isEmpty())
        return {};
    const int base = near - kNumbers / 2;
    const auto channel = [](double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); };
    std::vector<int> numbers;
    for (int i = 0; i + 2 < yuv.size(); i += 3) {
        const double y = (uchar(yuv[i]) - 16) * 255.0 / 219.0;
        const double cb = (uchar(yuv[i + 1]) - 128) * 255.0 / 224.0;
        const double cr = (uchar(yuv[i + 2]) - 128) * 255.0 / 224.0;
        const int n = numberOf(channel(y + 1.5748 * cr), channel(y - 0.1873 * cb - 0.4681 * cr),
                               channel(y + 1.8556 * cb));
        numbers.push_back(n < 0 ? -1 : base + ((n - base) % kNumbers + kNumbers) % kNumbers);
    }
    return numbers;
}

} // namespace enginetest
