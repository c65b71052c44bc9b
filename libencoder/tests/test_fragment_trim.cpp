// A fragmented recording whose writing stopped part way is cut back to its last whole fragment:
// a file ending inside a fragment's header does not open at all, one ending with a whole
// fragment plays every fragment before the cut; one cut off before its first fragment was whole
// holds no picture.

#include "LiveRun.h"

#include "libencoder/mux/FragmentTrim.h"

#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Box {
    QByteArray type;
    long long at = 0;
    long long size = 0;
};

std::vector<Box> topBoxes(const QByteArray& data)
{
    std::vector<Box> boxes;
    long long at = 0;
    while (at + 8 <= data.size()) {
        const long long size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(data.constData() + at));
        if (size < 8)
            break;
        boxes.push_back({data.mid(int(at) + 4, 4), at, size});
        at += size;
    }
    return boxes;
}

// the n-th box (0-based) of a type
Box nth(const std::vector<Box>& boxes, const char* type, int n)
{
    for (const Box& b : boxes)
        if (b.type == type && n-- == 0)
            return b;
    return {};
}

void writeCut(const QByteArray& data, long long length, const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data.left(int(length))), length);
}

} // namespace

TEST(FragmentTrim, CutOffRecordingKeepsItsWholeFragments)
{
    auto dir = tqtest::scratchDir();
    const QString source = dir->path() + "/source.mp4";
    // three fragments of 25 frames with 44.1 kHz sound, as a recording cut off at a full disk
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=176x100:rate=25", "-f", "lavfi", "-i",
                                "sine=frequency=440:sample_rate=44100", "-t", "3", "-c:v", "mpeg4", "-g", "25",
                                "-c:a", "aac", "-movflags", "frag_keyframe+empty_moov+default_base_moof", source},
                               60000));
    QFile in(source);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray data = in.readAll();
    const std::vector<Box> boxes = topBoxes(data);
    const Box moov = nth(boxes, "moov", 0);
    const Box firstMoof = nth(boxes, "moof", 0);
    const Box secondMoof = nth(boxes, "moof", 1);
    const Box secondMdat = nth(boxes, "mdat", 1);
    ASSERT_GT(moov.size, 0);
    ASSERT_GT(secondMoof.size, 0);
    ASSERT_GT(secondMdat.size, 0);
    ASSERT_GT(enctest::decodedFrames(source), 50);

    struct Case {
        const char* what;
        long long cut;  // bytes left by the full disk
        long long kept; // bytes kept by the trim; -1: no whole part, the file stays
        int frames;     // decodable pictures afterwards (-1: not checked)
        bool pictures;  // some picture of the file plays
    };
    const long long firstEnd = secondMoof.at;
    const long long secondEnd = secondMdat.at + secondMdat.size;
    const Case cases[] = {
        {"inside the second fragment's header", secondMoof.at + secondMoof.size / 2, firstEnd, 25, true},
        {"inside the second fragment's pictures", secondMdat.at + secondMdat.size / 2, firstEnd, 25, true},
        {"right after the second fragment", secondEnd, secondEnd, 50, true},
        {"inside the first fragment", firstMoof.at + firstMoof.size + 8, moov.at + moov.size, -1, false},
        {"right after the index", moov.at + moov.size, moov.at + moov.size, -1, false},
        {"inside the index", moov.at + moov.size / 2, -1, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir->path() + "/cut.mp4";
        writeCut(data, c.cut, path);
        EXPECT_EQ(FragmentTrim::holdsPictures(path), c.pictures);
        EXPECT_EQ(FragmentTrim::toWholeFragments(path), c.kept >= 0);
        EXPECT_EQ(QFile(path).size(), c.kept >= 0 ? c.kept : c.cut);
        if (c.frames >= 0) {
            EXPECT_EQ(enctest::decodedFrames(path), c.frames);
        }
    }
}
