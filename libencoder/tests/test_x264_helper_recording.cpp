// Recordings through the encoding facade with the x264 helper: the files carry the helper's
// H.264, and a helper killed in the middle of a recording ends the output with its error result.

#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace {

// Helper processes that are children of this test program.
std::vector<pid_t> helperChildren()
{
    std::vector<pid_t> found;
    const QStringList entries = QDir("/proc").entryList(QDir::Dirs);
    for (const QString& e : entries) {
        bool isPid = false;
        const pid_t pid = pid_t(e.toInt(&isPid));
        if (!isPid)
            continue;
        QFile stat("/proc/" + e + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const int open = line.indexOf('('), close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QByteArray name = line.mid(open + 1, close - open - 1);
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (name == "x264encoder" && rest.size() > 1 && rest.at(0) != "Z" && rest.at(1).toInt() == getpid())
            found.push_back(pid);
    }
    return found;
}

} // namespace

// "X264" profiles record H.264 from the helper into the containers that carry it.
TEST(X264HelperRecording, RecordsThroughTheFacade)
{
    struct Case {
        const char* container;
        int profile;
        const char* ffprobeProfile;
    };
    // a preset without a profile (0) records with the encoder's own, High for these settings
    const Case cases[] = {
        {"mp4", 100, "High"}, {"mkv", 77, "Main"}, {"ts", 66, "Constrained Baseline"}, {"mp4", 0, "High"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.container) + " profile " + std::to_string(c.profile));
        auto dir = tqtest::scratchDir();
        CodecPreset* preset = enctest::makePreset(c.container, "X264", "AAC", 320, 180, 25, dir->path());
        preset->videoCodec()->profile = c.profile;
        auto r = enctest::runEncoder({preset}, 50);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.laterFailures, 0);
        ASSERT_EQ(r.files.size(), 1);
        auto p = enctest::probe(r.files[0]);
        EXPECT_EQ(p.value("stream.0.codec_name"), "h264");
        EXPECT_EQ(p.value("stream.0.profile"), c.ffprobeProfile);
        EXPECT_EQ(p.value("stream.0.width"), "320");
        EXPECT_EQ(p.value("stream.0.height"), "180");
        EXPECT_EQ(p.value("stream.0.nb_read_frames"), "50");
        EXPECT_EQ(p.value("stream.1.codec_name"), "aac");
        EXPECT_TRUE(helperChildren().empty());
    }
}

// The helper killed in the middle of a recording: the output reports encoderResult(-1), the
// run ends (no hang at stop) and the file written so far stays readable.
TEST(X264HelperRecording, KilledHelperEndsTheOutput)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* preset = enctest::makePreset("mkv", "X264", "AAC", 320, 180, 25, dir->path());
    bool killed = false;
    auto r = enctest::runEncoder({preset}, 60, 1, [&killed](int frame) {
        if (frame == 20) {
            const auto helpers = helperChildren();
            if (helpers.size() == 1)
                killed = kill(helpers.front(), SIGKILL) == 0;
        }
        return true;
    });
    ASSERT_EQ(r.result, 0);
    EXPECT_TRUE(killed);
    EXPECT_GE(r.laterFailures, 1);
    EXPECT_TRUE(helperChildren().empty());
    ASSERT_EQ(r.files.size(), 1);
    auto p = enctest::probe(r.files[0]);
    EXPECT_EQ(p.value("stream.0.codec_name"), "h264");
    EXPECT_GE(p.value("stream.0.nb_read_frames").toInt(), 15);
}
