/*
 * Checks that a CodecPreset starts from fixed defaults, that reset() restores them but keeps
 * certain names and presets, and that values survive construction from a ProjectPreset, copying
 * and a trip through QVariant. expectCodecDefaults holds the shared expected values and runs on a
 * new preset, after a reset and after construction from a project. Fields that reset() keeps must
 * stay out of that helper, because the reset test gives them other values first.
 */
#include "libcommon/presets/CodecPreset.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

// EXPECT rather than ASSERT lets the checks go on after a mismatch, so one run reports each field
// that differs. The accessors must return non-null pointers, as they are dereferenced directly.
void expectCodecDefaults(const CodecPreset& c)
{
    EXPECT_EQ(*c.container(), "mov");

    const CodecModel::VideoCodec& v = *c.videoCodec();
    EXPECT_TRUE(v.enabled);
    EXPECT_EQ(v.codec, "H264");
    EXPECT_EQ(v.bitRate, 1200);
    EXPECT_DOUBLE_EQ(v.frameRate, 29.97);
    EXPECT_EQ(v.field, 0);
    EXPECT_EQ(v.reservedWidth, 1280);
    EXPECT_EQ(v.width, 1280);
    EXPECT_EQ(v.height, 720);
    EXPECT_TRUE(v.reservedFlag);
    EXPECT_EQ(v.scalingMode, 1);
    EXPECT_EQ(v.quality, 0);
    EXPECT_EQ(v.keyFrame, 1);
    EXPECT_EQ(v.encoderSlot, 0);
    EXPECT_EQ(v.profile, 77);
    EXPECT_EQ(v.bFrames, 0);

    const CodecModel::AudioCodec& a = *c.audioCodec();
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.codec, "AAC");
    EXPECT_EQ(a.sampleRate, 44100);
    EXPECT_EQ(a.bitRate, 128);
    EXPECT_EQ(a.bitsPerSample, 16);
    EXPECT_EQ(a.channels, 2);

    const CodecModel::Streaming& s = *c.streaming();
    EXPECT_FALSE(s.enabled);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.outputType, 0);
    EXPECT_TRUE(s.url.isEmpty() && s.key.isEmpty() && s.username.isEmpty() && s.password.isEmpty());
    EXPECT_EQ(s.reserved1, 80);
    EXPECT_EQ(s.reserved2, 255);
    EXPECT_FALSE(s.authorized);

    const CodecModel::Local& l = *c.local();
    EXPECT_FALSE(l.enabled);
    EXPECT_TRUE(l.path.isEmpty());
    EXPECT_EQ(l.fileTag, "%P %Y-%M-%D %h-%m-%s %C_%B_%R");
    EXPECT_TRUE(l.outputFile.isEmpty());
    EXPECT_EQ(l.splitTime, 0);

    EXPECT_FALSE(*c.transcoding());
    EXPECT_EQ(c.videoSource, 0);
}

} // namespace

TEST(CodecPreset, Defaults)
{
    const CodecPreset c;
    expectCodecDefaults(c);
    // preset, tune and provider are checked here and not in the helper, because after a reset they
    // may still hold values such as veryfast.
    EXPECT_TRUE(c.videoCodec()->preset.isEmpty());
    EXPECT_TRUE(c.videoCodec()->tune.isEmpty());
    EXPECT_TRUE(c.streaming()->provider.isEmpty());
    EXPECT_TRUE(c.presetName.isEmpty());
    EXPECT_EQ(c.audioDevice.api, -1);
    EXPECT_TRUE(c.audioDevice.input);
    // Project part at its defaults.
    EXPECT_EQ(c.videoOutput()->width, 1920);
    EXPECT_EQ(c.processing()->outputVideoQueueSize, 10);
}

// Moves fields off their defaults first, since a field left at its default would pass whether or
// not reset() touched it. For example, bitRate goes to 50000 and must come back as 1200, while
// presetName becomes Main and must stay so.
TEST(CodecPreset, ResetKeepsProviderNamesAndSpeedPreset)
{
    CodecPreset c;
    *c.container() = "mp4";
    CodecModel::VideoCodec& v = *c.videoCodec();
    v.enabled = false;
    v.codec = "MJPEG";
    v.bitRate = 50000;
    v.frameRate = 50.0;
    v.field = 1;
    v.reservedWidth = 1;
    v.width = 1920;
    v.height = 1080;
    v.reservedFlag = false;
    v.quality = 3;
    v.keyFrame = 60;
    v.encoderSlot = 4;
    v.preset = "veryfast";
    v.tune = "zerolatency";
    v.profile = 100;
    v.bFrames = 2;
    *c.audioCodec() = {false, "MP3", 48000, 320, 24, 6};
    CodecModel::Streaming& s = *c.streaming();
    s.enabled = true;
    s.type = CodecModel::Streaming::Rtsp;
    s.outputType = 3;
    s.url = "rtmp://live.example.invalid/app";
    s.key = "secret-key";
    s.reserved1 = 1;
    s.reserved2 = 2;
    s.authorized = true;
    s.username = "user";
    s.password = "pass";
    s.provider = "Custom";
    s.serverName = "Primary";
    s.pageName = "page";
    s.channelName = "channel";
    *c.local() = {true, "/recordings", "%Y", "/recordings/x.mov", 600};
    *c.transcoding() = true;
    c.videoSource = CodecPreset::CleanPreview;
    c.presetName = "Main";
    c.audioDevice.name = "Mic";
    // The project default is 1920, so a reset that reached the project part would show here.
    c.videoOutput()->width = 1280;

    c.reset();

    expectCodecDefaults(c);
    EXPECT_EQ(c.videoCodec()->preset, "veryfast");
    EXPECT_EQ(c.videoCodec()->tune, "zerolatency");
    EXPECT_EQ(c.streaming()->provider, "Custom");
    EXPECT_EQ(c.streaming()->serverName, "Primary");
    EXPECT_EQ(c.streaming()->pageName, "page");
    EXPECT_EQ(c.streaming()->channelName, "channel");
    EXPECT_EQ(c.presetName, "Main");
    EXPECT_EQ(c.audioDevice.name, "Mic");
    EXPECT_EQ(c.videoOutput()->width, 1280);
}

// Uses project values that differ from the defaults, such as a queue size of 5 against 10, so a
// constructor that ignored its argument would fail.
TEST(CodecPreset, FromProjectCopiesTheProjectPart)
{
    ProjectPreset project;
    project.videoOutput()->width = 1280;
    project.videoOutput()->height = 720;
    project.videoOutput()->frameRate = 25.0;
    project.processing()->outputVideoQueueSize = 5;

    const CodecPreset c(project);
    EXPECT_EQ(c.videoOutput()->width, 1280);
    EXPECT_EQ(c.videoOutput()->height, 720);
    EXPECT_DOUBLE_EQ(c.videoOutput()->frameRate, 25.0);
    EXPECT_EQ(c.processing()->outputVideoQueueSize, 5);
    expectCodecDefaults(c);
}

TEST(CodecPreset, AccessorsAndCopies)
{
    CodecPreset a;
    // Both pointers are cast to void so that bare addresses are compared. Equality means the
    // container string sits at the very start of the codec model.
    EXPECT_EQ(static_cast<void*>(a.getCodecModel()), static_cast<void*>(a.container()));
    a.local()->splitTime = 10;
    a.streaming()->key = "k";
    a.presetName = "ISO 1";
    a.videoSource = CodecPreset::Preview;
    a.videoOutput()->frameRate = 30.0;
    EXPECT_EQ(a.codecModel.local.splitTime, 10);

    // b uses the copy constructor and c uses assignment, so the loop below covers both.
    CodecPreset b(a);
    CodecPreset c;
    c = a;
    for (const CodecPreset* copy : {&b, &c}) {
        EXPECT_EQ(copy->local()->splitTime, 10);
        EXPECT_EQ(copy->streaming()->key, "k");
        EXPECT_EQ(copy->presetName, "ISO 1");
        EXPECT_EQ(copy->videoSource, CodecPreset::Preview);
        EXPECT_DOUBLE_EQ(copy->videoOutput()->frameRate, 30.0);
    }
    // Writing to the copy must not reach the source: b drops to 0 while a stays at 10.
    b.local()->splitTime = 0;
    EXPECT_EQ(a.local()->splitTime, 10);

    // Covers storing in a QVariant and reading back, for a field of the preset itself and one
    // inside the codec model.
    const QVariant v = QVariant::fromValue(a);
    EXPECT_EQ(v.value<CodecPreset>().presetName, "ISO 1");
    EXPECT_EQ(v.value<CodecPreset>().local()->splitTime, 10);
}
