/*
 * Pins down the default values, reset rules and copy behaviour of the project and media presets. A
 * media preset is a project preset with a media record added, and both hand out pointers into
 * their records, so the tests write through the accessors and read back through the same accessors
 * or the record itself. The two reset() methods restore different sets of fields, which is why the
 * tests first move fields away from their defaults. The last test carries presets and device
 * records through QVariant after registering their types.
 */
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/PresetMetaTypes.h"
#include "libcommon/presets/ProjectPreset.h"

#include <gtest/gtest.h>

#include <QVariant>

namespace {

// Fills every field of a project preset with a value other than its default.
void fillProject(ProjectPreset& p)
{
    *p.projectInfo() = {1, "show"};
    *p.deviceInfo() = {1, "AMD", "Radeon", 8, 16384};
    // The values are assigned by position, so the order of the fields in Processing matters. None
    // of the fourteen equals its default (4 becomes 7, 10000 becomes 1000), so a field that
    // reset() misses is noticed.
    ProjectModel::Processing& pr = *p.processing();
    pr = {7, 99, 0, 0, 4, 3, 5, 20, 42, 1, 1, 0, 0, 1000};
    *p.audioOutput() = {6, 44100, 32, 6400};
    // These values differ from the defaults too, the flags included: interlaced starts false and
    // encoderSync starts true.
    ProjectModel::VideoOutput& v = *p.videoOutput();
    v.width = 1280;
    v.height = 720;
    v.pixelFormat = EnumType::RGBA;
    v.frameRate = 25.0;
    v.interlaced = true;
    v.scalingMode = 3;
    v.encoderSync = false;
    v.definition = "720p";
}

} // namespace

TEST(ProjectPreset, Defaults)
{
    // Const, so the read-only accessors are the ones used here.
    const ProjectPreset p;
    EXPECT_EQ(p.projectInfo()->mode, 0);
    EXPECT_TRUE(p.projectInfo()->name.isEmpty());
    EXPECT_EQ(p.deviceInfo()->gpuVendor, 0);
    EXPECT_TRUE(p.deviceInfo()->vendor.isEmpty());
    EXPECT_TRUE(p.deviceInfo()->renderer.isEmpty());
    EXPECT_EQ(p.deviceInfo()->maxSamples, 0);
    EXPECT_EQ(p.deviceInfo()->maxTextureSize, 0);

    const ProjectModel::Processing& pr = *p.processing();
    // Position i here belongs to position i of the list below: meCount 4, reserved1 0, enableVsync
    // 1 and so on to streamTimeout 10000. Change both lists together.
    const int expected[14] = {4, 0, 1, 1, 0, 0, 2, 10, 0, 0, 0, 1, 1, 10000};
    const int actual[14] = {pr.meCount, pr.reserved1, pr.enableVsync, pr.enableEffect, pr.multiSamples,
                            pr.deinterlaceUsage, pr.uploadQueueSize, pr.outputVideoQueueSize, pr.reserved8,
                            pr.downloadUsage, pr.uploadUsage, pr.decoderUsage, pr.encoderUsage,
                            pr.streamTimeout};
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(actual[i], expected[i]) << "processing int " << i;
    // A field added to or removed from Processing stops the build here, as a reminder to extend
    // the lists. It also rules out padding, which the byte comparison in the reset test relies on.
    static_assert(sizeof(ProjectModel::Processing) == 14 * sizeof(qint32), "fourteen 32-bit ints");

    EXPECT_EQ(p.audioOutput()->channels, 2);
    EXPECT_EQ(p.audioOutput()->sampleRate, 48000);
    EXPECT_EQ(p.audioOutput()->bitsPerSample, 16);
    EXPECT_EQ(p.audioOutput()->samplesPerBuffer, 4096);

    const ProjectModel::VideoOutput& v = *p.videoOutput();
    EXPECT_EQ(v.width, 1920);
    EXPECT_EQ(v.height, 1080);
    EXPECT_EQ(v.pixelFormat, EnumType::YUV420P);
    EXPECT_DOUBLE_EQ(v.frameRate, 60.0);
    EXPECT_FALSE(v.interlaced);
    EXPECT_EQ(v.scalingMode, 1);
    EXPECT_TRUE(v.encoderSync);
    EXPECT_TRUE(v.definition.isEmpty());
}

TEST(ProjectPreset, AccessorsPointIntoTheRecord)
{
    ProjectPreset p;
    // Equal addresses mean that projectInfo must remain the first member of the project record.
    // The casts are needed because the two pointers have different types.
    EXPECT_EQ(static_cast<void*>(p.getProjectModel()), static_cast<void*>(p.projectInfo()));
    p.videoOutput()->width = 640;
    p.processing()->meCount = 2;
    // Written through one accessor and read through the whole record: the accessors must not
    // return copies.
    EXPECT_EQ(p.getProjectModel()->videoOutput.width, 640);
    EXPECT_EQ(p.projectModel.processing.meCount, 2);
}

// Fills the preset with non-default values, resets it, and checks both groups: the fields that
// must survive and those that must return to their defaults. A new field belongs in one of the two
// groups.
TEST(ProjectPreset, ResetKeepsTextsVendorAndTextureSize)
{
    ProjectPreset p;
    fillProject(p);
    p.reset();

    // An untouched preset serves as the reference for the processing defaults.
    const ProjectPreset d;
    // Kept values.
    EXPECT_EQ(p.projectInfo()->name, "show");
    EXPECT_EQ(p.deviceInfo()->gpuVendor, 1);
    EXPECT_EQ(p.deviceInfo()->vendor, "AMD");
    EXPECT_EQ(p.deviceInfo()->renderer, "Radeon");
    EXPECT_EQ(p.deviceInfo()->maxTextureSize, 16384);
    EXPECT_EQ(p.processing()->reserved1, 99);
    EXPECT_EQ(p.videoOutput()->definition, "720p");
    // Restored values.
    EXPECT_EQ(p.projectInfo()->mode, 0);
    // Goes from 8 back to 0, while maxTextureSize in the same record keeps its 16384.
    EXPECT_EQ(p.deviceInfo()->maxSamples, 0);
    ProjectModel::Processing expected = *d.processing();
    // reset() leaves this field alone, so the expected record takes over the filled-in 99 before
    // the bytes are compared. With the default 0 the comparison would fail.
    expected.reserved1 = 99;
    // Compares the fourteen integers in one go; this works because the record has no padding bytes
    // whose content could differ.
    EXPECT_EQ(0, memcmp(&expected, p.processing(), sizeof expected));
    EXPECT_EQ(p.audioOutput()->channels, 2);
    EXPECT_EQ(p.audioOutput()->sampleRate, 48000);
    EXPECT_EQ(p.audioOutput()->bitsPerSample, 16);
    EXPECT_EQ(p.audioOutput()->samplesPerBuffer, 4096);
    EXPECT_EQ(p.videoOutput()->width, 1920);
    EXPECT_EQ(p.videoOutput()->height, 1080);
    EXPECT_EQ(p.videoOutput()->pixelFormat, EnumType::YUV420P);
    EXPECT_DOUBLE_EQ(p.videoOutput()->frameRate, 60.0);
    EXPECT_FALSE(p.videoOutput()->interlaced);
    EXPECT_EQ(p.videoOutput()->scalingMode, 1);
    EXPECT_TRUE(p.videoOutput()->encoderSync);
}

TEST(MediaPreset, Defaults)
{
    const MediaPreset m;
    const MediaModel::ScreenCaptureInfo& s = *m.screenCaptureInfo();
    EXPECT_TRUE(s.screenId.isEmpty());
    EXPECT_TRUE(s.rect.isNull());
    // A default QRect has its bottom right corner at (-1, -1), which gives width and height 0.
    // Corners of (0, 0) and (0, 0) would describe a rectangle of one pixel.
    EXPECT_EQ(s.rect, QRect(QPoint(0, 0), QPoint(-1, -1)));
    EXPECT_TRUE(s.className.isEmpty() && s.windowName.isEmpty() && s.exeName.isEmpty());
    EXPECT_TRUE(s.cursor);
    EXPECT_TRUE(s.lowLatency);
    EXPECT_EQ(s.windowHandle, 0);
    EXPECT_EQ(s.captureFlags, 0);

    const MediaModel::MediaInfo& i = *m.mediaInfo();
    // Walks over the text fields by pointer; a text field added to the record has to be added to
    // this list to be covered.
    for (const QString* t : {&i.id, &i.url, &i.transport, &i.remoteText1, &i.remoteText2, &i.display, &i.source,
                             &i.ndiUrl})
        EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(i.width, 0);
    EXPECT_EQ(i.height, 0);
    EXPECT_DOUBLE_EQ(i.duration, 10.0);
    EXPECT_EQ(i.deinterlace, 0);
    EXPECT_EQ(i.videoDelay, 0);
    EXPECT_EQ(i.audioDelay, 0);
    // These three start at -1 while neighbours such as deinterlace start at 0, so zero-filling the
    // record would not reproduce its defaults.
    EXPECT_EQ(i.playlist, -1);
    EXPECT_EQ(i.bandwidth, -1);
    EXPECT_EQ(i.kind, -1);
    EXPECT_EQ(i.remoteMode, 0);
    EXPECT_TRUE(i.connect);
    EXPECT_TRUE(i.premultipliedAlpha);
    // One flag that is set makes the whole condition true, so a failure does not tell which one it
    // was.
    EXPECT_FALSE(i.live || i.useAlpha || i.lowBandwidth || i.audioOnly);

    const MediaModel::VideoDevice& vd = *m.videoDevice();
    EXPECT_TRUE(vd.name.isEmpty());
    EXPECT_FALSE(vd.formatDetection || vd.internalKeying || vd.externalKeying || vd.hdKeying);
    EXPECT_EQ(vd.connection, 0);
    EXPECT_EQ(vd.format, 0);
    EXPECT_TRUE(vd.connections.isEmpty());
    EXPECT_TRUE(vd.formats.isEmpty());
    EXPECT_EQ(vd.deviceIndex, -1);

    const MediaModel::VideoDeviceFormat f;
    EXPECT_TRUE(f.name.isEmpty());
    // The bitwise OR is 0 only if all five values are 0.
    EXPECT_EQ(f.pixelFormat | f.width | f.height | f.fieldOrder | f.colorimetry, 0);
    EXPECT_DOUBLE_EQ(f.frameRate, 0.0);
    EXPECT_FALSE(f.driverMode);
    EXPECT_EQ(f.modeId, 0);

    const MediaModel::AudioDevice& ad = *m.audioDevice();
    EXPECT_TRUE(ad.id.isEmpty() && ad.name.isEmpty());
    EXPECT_EQ(ad.connection, 0);
    EXPECT_EQ(ad.format, 0);
    EXPECT_TRUE(ad.connections.isEmpty() && ad.formats.isEmpty());
    EXPECT_EQ(ad.api, -1);
    EXPECT_TRUE(ad.input);

    // The accessor returns a pointer to the first of two values, so the indexes 0 and 1 are the
    // valid ones.
    EXPECT_EQ(m.colorSpace()[0], 1);
    EXPECT_EQ(m.colorSpace()[1], 1);
    EXPECT_DOUBLE_EQ(m.positionMark()[0], -1.0);
    EXPECT_DOUBLE_EQ(m.positionMark()[1], -1.0);
    EXPECT_EQ(m.updateRequest()[0], 0);
    EXPECT_EQ(m.updateRequest()[1], 0);
    EXPECT_EQ(*m.faceTracking(), 0);
    EXPECT_EQ(*m.faceDetector(), 0);
    // Fixes the width of the two flags at four and two bytes while compiling; a change of either
    // type stops the build.
    static_assert(sizeof(*m.faceTracking()) == 4 && sizeof(*m.faceDetector()) == 2, "flag widths");

    // The project part is at the project defaults.
    EXPECT_EQ(m.videoOutput()->width, 1920);
    // Spot checks: the full list of project defaults is covered by the project preset test.
    EXPECT_EQ(m.processing()->meCount, 4);
}

// Sets fields in the media and project parts, then checks that reset() touches just the colour
// space, the position marks, the update request and the two face flags.
TEST(MediaPreset, ResetClearsOnlyTheNamedFields)
{
    MediaPreset m;
    m.mediaInfo()->url = "file:///clip.mov";
    m.mediaInfo()->kind = EnumType::MediaStream;
    m.mediaInfo()->videoDelay = 120;
    m.videoDevice()->deviceIndex = 2;
    m.audioDevice()->api = 1;
    m.videoOutput()->width = 1280;
    m.colorSpace()[0] = EnumType::UYVY;
    m.colorSpace()[1] = 4;
    m.positionMark()[0] = 2.5;
    m.positionMark()[1] = 9.0;
    m.updateRequest()[0] = 3;
    m.updateRequest()[1] = 1;
    *m.faceTracking() = 1;
    *m.faceDetector() = 1;

    // Called on a MediaPreset, so this is the media version, with a narrower effect than the
    // project one.
    m.reset();

    EXPECT_EQ(m.mediaInfo()->url, "file:///clip.mov");
    EXPECT_EQ(m.mediaInfo()->kind, EnumType::MediaStream);
    EXPECT_EQ(m.mediaInfo()->videoDelay, 120);
    EXPECT_EQ(m.videoDevice()->deviceIndex, 2);
    EXPECT_EQ(m.audioDevice()->api, 1);
    // The project version of reset() would have put 1920 here; the 1280 shows that the media
    // version leaves the project part as it is.
    EXPECT_EQ(m.videoOutput()->width, 1280);
    EXPECT_EQ(m.colorSpace()[0], 1);
    EXPECT_EQ(m.colorSpace()[1], 1);
    // Both marks return to -1.0 and not to 0.0, unlike the update request below.
    EXPECT_DOUBLE_EQ(m.positionMark()[0], -1.0);
    EXPECT_DOUBLE_EQ(m.positionMark()[1], -1.0);
    EXPECT_EQ(m.updateRequest()[0], 0);
    EXPECT_EQ(m.updateRequest()[1], 0);
    EXPECT_EQ(*m.faceTracking(), 0);
    EXPECT_EQ(*m.faceDetector(), 0);
}

TEST(MediaPreset, FromProjectTakesTheProjectAndMediaDefaults)
{
    ProjectPreset project;
    project.videoOutput()->width = 1280;
    project.videoOutput()->height = 720;
    project.videoOutput()->frameRate = 25.0;
    project.projectInfo()->mode = 1;

    // Builds the media preset from a project: the project part is taken over, mode included, and
    // the media part starts at its own defaults.
    const MediaPreset m(project);
    EXPECT_EQ(m.videoOutput()->width, 1280);
    EXPECT_EQ(m.videoOutput()->height, 720);
    EXPECT_DOUBLE_EQ(m.videoOutput()->frameRate, 25.0);
    EXPECT_EQ(m.projectInfo()->mode, 1);
    EXPECT_EQ(m.mediaInfo()->kind, -1);
    EXPECT_DOUBLE_EQ(m.mediaInfo()->duration, 10.0);
    EXPECT_EQ(m.colorSpace()[0], 1);
}

TEST(MediaPreset, AccessorsPointIntoTheRecord)
{
    MediaPreset m;
    // As in the project record, the first member must stay first for the addresses to agree.
    EXPECT_EQ(static_cast<void*>(m.getMediaModel()), static_cast<void*>(m.screenCaptureInfo()));
    // Writing the second element of each pair shows that the accessor points at the array inside
    // the record and not at a single value.
    m.colorSpace()[1] = 7;
    m.positionMark()[1] = 3.0;
    m.updateRequest()[1] = 1;
    EXPECT_EQ(m.mediaModel.colorSpace[1], 7);
    EXPECT_DOUBLE_EQ(m.mediaModel.positionMark[1], 3.0);
    EXPECT_EQ(m.mediaModel.updateRequest[1], 1);
}

// Covers the copy constructor with b and the assignment with c, since either could miss a field on
// its own. Project fields, media fields and the nested format lists are all sampled.
TEST(MediaPreset, CopiesAreIndependent)
{
    MediaPreset a;
    fillProject(a);
    a.mediaInfo()->url = "rtsp://camera/stream";
    // The value needs 33 bits. A copy through a 32-bit integer would leave 0x23456789 and fail the
    // checks below.
    a.screenCaptureInfo()->windowHandle = 0x123456789LL;
    a.screenCaptureInfo()->captureFlags = 5;
    MediaModel::VideoDeviceFormat f;
    f.name = "1080i50";
    f.pixelFormat = EnumType::UYVY;
    f.driverMode = true;
    f.modeId = 0x48693530;
    a.videoDevice()->formats << f;
    // Filled by position: the third value is the sample rate, which is read back as 48000 from the
    // copies.
    a.audioDevice()->formats << MediaModel::AudioDeviceFormat{"48k stereo", 2, 48000, 16};

    MediaPreset b(a);
    MediaPreset c;
    c = a;
    for (const MediaPreset* copy : {&b, &c}) {
        EXPECT_EQ(copy->mediaInfo()->url, "rtsp://camera/stream");
        EXPECT_EQ(copy->screenCaptureInfo()->windowHandle, 0x123456789LL);
        EXPECT_EQ(copy->screenCaptureInfo()->captureFlags, 5);
        ASSERT_EQ(copy->videoDevice()->formats.size(), 1);
        EXPECT_TRUE(copy->videoDevice()->formats[0].driverMode);
        EXPECT_EQ(copy->videoDevice()->formats[0].modeId, 0x48693530);
        ASSERT_EQ(copy->audioDevice()->formats.size(), 1);
        EXPECT_EQ(copy->audioDevice()->formats[0].sampleRate, 48000);
        EXPECT_EQ(copy->deviceInfo()->renderer, "Radeon");
        EXPECT_EQ(copy->videoOutput()->definition, "720p");
    }

    b.mediaInfo()->url = "changed";
    // Qt containers share their data until one side writes. This write has to give b a list of its
    // own, otherwise the name in a would change as well.
    b.videoDevice()->formats[0].name = "changed";
    b.videoOutput()->width = 1;
    // The original must still hold its values after the copy has been changed in a text, in a list
    // element and in a plain number.
    EXPECT_EQ(a.mediaInfo()->url, "rtsp://camera/stream");
    EXPECT_EQ(a.videoDevice()->formats[0].name, "1080i50");
    EXPECT_EQ(a.videoOutput()->width, 1280);
}

TEST(PresetMetaTypes, RegisteredNamesAndVariantRoundTrip)
{
    PresetMetaTypes::registerAll();
    PresetMetaTypes::registerAll(); // a second call is harmless

    // Looks the types up by their text names, as code does that knows a type only at run time. An
    // unregistered name gives UnknownType.
    for (const char* name : {"MediaPreset", "MediaModel::AudioDevice", "MediaModel::VideoDeviceFormat", "CodecPreset"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    // Name and C++ type must lead to the same id; otherwise the name would stand for a second,
    // unrelated type.
    EXPECT_EQ(QMetaType::type("MediaPreset"), qMetaTypeId<MediaPreset>());

    MediaPreset m;
    m.mediaInfo()->url = "http://example.invalid/page";
    m.mediaInfo()->kind = EnumType::MediaBrowser;
    m.videoOutput()->height = 576;
    const QVariant v = QVariant::fromValue(m);
    ASSERT_TRUE(v.canConvert<MediaPreset>());
    // The variant holds its own copy, so the value that comes out is compared with m field by
    // field, in the media and the project part.
    const MediaPreset back = v.value<MediaPreset>();
    EXPECT_EQ(back.mediaInfo()->url, m.mediaInfo()->url);
    EXPECT_EQ(back.mediaInfo()->kind, EnumType::MediaBrowser);
    EXPECT_EQ(back.videoOutput()->height, 576);

    MediaModel::AudioDevice ad;
    ad.name = "Line In";
    ad.api = 2;
    // The device records must also work as variant values on their own, not just inside a preset.
    EXPECT_EQ(QVariant::fromValue(ad).value<MediaModel::AudioDevice>().name, "Line In");
    MediaModel::VideoDeviceFormat f;
    f.width = 720;
    EXPECT_EQ(QVariant::fromValue(f).value<MediaModel::VideoDeviceFormat>().width, 720);
}
