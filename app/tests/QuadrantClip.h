#pragma once
// A clip of four coloured quadrants (red, green / blue, white; H.264 with B-frames) that shows
// whether a picture is upright, made by the ffmpeg tool.

#include "testsupport/MediaFixtures.h"

#include <QString>
#include <QStringList>

namespace apptest {

inline bool makeQuadrantClip(const QString& path, double seconds, int width, int height)
{
    QStringList args;
    for (const char* colour : {"0xFF0000", "0x00FF00", "0x0000FF", "0xFFFFFF"})
        args << "-f" << "lavfi" << "-i"
             << QString("color=c=%1:s=%2x%3:r=25:d=%4").arg(colour).arg(width / 2).arg(height / 2).arg(seconds);
    args << "-filter_complex" << "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format=yuv420p[v]" << "-map" << "[v]"
         << "-c:v" << "libx264" << "-bf" << "2" << "-g" << "25" << "-threads" << "2" << path;
    return tqtest::ffmpeg(args);
}

} // namespace apptest
