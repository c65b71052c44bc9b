// The codec preset store: the shipped presets of a fresh account under their display names,
// the display-name and sample-rate texts, reading files as stored (missing keys, wrong types,
// extension case, links and sub-folders), the file a preset is written to made safe, removal
// of the file a preset came from, and writes that never lose a preset.

#include "app/outputs/CodecManager.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/StreamingManager.h"
#include "app/tests/CodecPresetSupport.h"
#include "app/tests/FileSizeLimit.h"

#include <QFileInfo>
#include <QJsonArray>

using namespace presettest;

namespace {

// Checks the preset store against real files: presets are written through the store or as raw
// JSON, reloaded, and compared by list, display name and file content. The display name also names
// the file, so two presets that differ only in a value the name omits, such as the tune, share one
// file. A reload is needed before the store's list reflects files changed behind its back. The
// helper fills the values that the name is made from and leaves the rest, such as channels,
// profile and field, at the record's defaults.
CodecPreset preset(const QString& codec, int width, int height, double rate, int kbps, const QString& audio, int audioKbps)
{
    CodecPreset p;
    p.videoCodec()->codec = codec;
    p.videoCodec()->width = width;
    p.videoCodec()->height = height;
    p.videoCodec()->frameRate = rate;
    p.videoCodec()->bitRate = kbps;
    p.videoCodec()->keyFrame = 2;
    p.audioCodec()->codec = audio;
    p.audioCodec()->sampleRate = 48000;
    p.audioCodec()->bitRate = audioKbps;
    return p;
}

using apptest::FileSizeLimit;

// GoogleTest makes a new fixture for each test, so each starts again from the shipped presets, and
// those that need an empty folder clear it themselves.
class CodecPresetStore : public PresetHome {};

} // namespace

TEST_F(CodecPresetStore, AFreshAccountListsTheShippedPresetsTheEncoderHasUnderTheirDisplayNames)
{
    // The removal test counts down from this number, so adding or dropping a shipped preset
    // changes the totals there as well.
    ASSERT_EQ(store->codecPresets().size(), 11);
    EXPECT_EQ(presetFiles().size(), 11);
    EXPECT_TRUE(presetFiles().contains("Apple ProRes 1080p30, PCM Stereo 48kHz.json"));

    EncoderListWidget picker;
    picker.initialize(PresetMode::Recording, ~0u, ~0u);
    // Set before buildCodecs, which puts the project's rate into the names it lists.
    manager->projectPreset()->videoOutput()->frameRate = 30;
    picker.buildCodecs(~0u, ~0u);
    // No shipped H.264 preset suits an encoder of this computer: the software encoders' presets
    // are offered in the shipped sizes and bit rates, at the project's rate (30 fps here).
    EXPECT_EQ(comboTexts(picker.form()->presetList),
              QStringList({"X264 1080p30 2s 4Mbps, AAC Stereo 48kHz 128kbps", "X264 720p30 2s 2Mbps, AAC Stereo 48kHz 128kbps",
                           "X264 540p30 2s 1Mbps, AAC Stereo 48kHz 128kbps", "", "MJPEG 1080p30, PCM Stereo 48kHz", "",
                           "Apple ProRes 1080p30 PROXY, PCM Stereo 48kHz", "",
                           "H264 1080p30 2s 4Mbps, AAC Stereo 48kHz 128kbps", "H264 720p30 2s 2Mbps, AAC Stereo 48kHz 128kbps",
                           "H264 540p30 2s 1Mbps, AAC Stereo 48kHz 128kbps"}));
    EXPECT_EQ(picker.codecPreset().videoCodec()->codec, "H264") << "the last listed is current";
    // A stored x264 preset is an H.264 preset that applies: the built-in ones are not added.
    CodecPreset own = picker.codecPreset();
    own.videoCodec()->codec = "X264";
    // The copy comes from the current 540p entry. The new bit rate gives it the name part "6Mbps",
    // which no built-in entry has.
    own.videoCodec()->bitRate = 6000;
    ASSERT_TRUE(store->write(own));
    picker.buildCodecs(~0u, ~0u);
    // There were three X264 entries before; now the stored one stands alone.
    EXPECT_EQ(comboTexts(picker.form()->presetList).filter("X264").size(), 1);
    // The space in the pattern matters: it matches the plain H264 entries but not names such as
    // "H264(Nvidia)".
    EXPECT_TRUE(comboTexts(picker.form()->presetList).filter(QRegularExpression("^H264 ")).isEmpty());

    // The shipped H.264 presets of other vendors' encoders are read but never offered.
    const QList<CodecPreset> nvidia = store->codecPresetFromName("H264(Nvidia)");
    ASSERT_EQ(nvidia.size(), 3);
    QStringList names;
    for (const CodecPreset& p : nvidia)
        names << CodecManager::namingFromPreset(&p);
    EXPECT_TRUE(names.contains("H264(Nvidia) 1080p30 2s 4Mbps, AAC Stereo 48kHz 128kbps")) << names.join("|").toStdString();
    // The table depends on the machine, so this loop expects one without a graphics card's
    // encoder.
    for (const QString& codec : StreamingManager::videoCodecTable())
        EXPECT_FALSE(codec.startsWith("H264(")) << "no table offers " << codec.toStdString() << " here";
    EXPECT_EQ(StreamingManager::recordingAudioMask(), 1u | 2u | 16u);
    // The audio mask is compared whole, the video mask only in part: these six bits have to be set
    // and the five below clear, while others, such as 1 and 8, are left open.
    EXPECT_EQ(StreamingManager::recordingVideoMask() & (64u | 128u | 512u | 2048u | 4096u | 8192u),
              64u | 128u | 512u | 2048u | 4096u | 8192u);
    EXPECT_EQ(StreamingManager::recordingVideoMask() & (2u | 4u | 16u | 32u | 16384u), 0u);
}

TEST(CodecPresetNames, DisplayNamesAndSampleRates)
{
    CodecPreset standard;
    // A record nobody has touched, so this fixes the default values as well as the form of the
    // text.
    EXPECT_EQ(CodecManager::namingFromPreset(&standard), "H264 720p29.97 1s 1.2Mbps, AAC Stereo 44.1kHz 128kbps");

    // The unit changes at each factor of 1000: 999 stays "999kbps", 2500 becomes "2.5Mbps" and
    // 1000000 becomes "1Gbps". A key frame or bit rate of 0 is left out of the name. The ProRes
    // rows show that quality picks a word, and that -1 still gives "PROXY".
    struct Case {
        const char* codec;
        int height, field, keyFrame, kbps, quality;
        bool audio;
        int channels;
        const char* name;
    } cases[] = {
        {"X264", 1080, 0, 2, 2500, 0, true, 2, "X264 1080p30 2s 2.5Mbps, AAC Stereo 48kHz 192kbps"},
        {"X264", 1080, 1, 0, 999, 0, true, 1, "X264 1080i30 999kbps, AAC Mono 48kHz 192kbps"},
        {"VP8", 720, 0, 1, 1000000, 0, false, 2, "VP8 720p30 1s 1Gbps"},
        {"Apple ProRes", 1080, 0, 0, 0, 9, false, 2, "Apple ProRes 1080p30 XQ"},
        {"Apple ProRes", 1080, 0, 0, 0, -1, false, 2, "Apple ProRes 1080p30 PROXY"},
    };
    for (const Case& c : cases) {
        CodecPreset p;
        p.videoCodec()->codec = c.codec;
        p.videoCodec()->height = c.height;
        p.videoCodec()->field = c.field;
        p.videoCodec()->frameRate = 30;
        p.videoCodec()->keyFrame = c.keyFrame;
        p.videoCodec()->bitRate = c.kbps;
        p.videoCodec()->quality = c.quality;
        p.audioCodec()->enabled = c.audio;
        p.audioCodec()->channels = c.channels;
        p.audioCodec()->sampleRate = 48000;
        p.audioCodec()->bitRate = 192;
        EXPECT_EQ(CodecManager::namingFromPreset(&p), c.name);
    }
    CodecPreset audioOnly;
    audioOnly.videoCodec()->enabled = false;
    // The comma belongs to the sound part, so it stays even when no picture part comes before it.
    EXPECT_TRUE(CodecManager::namingFromPreset(&audioOnly).startsWith(", AAC"));
    audioOnly.audioCodec()->enabled = false;
    EXPECT_EQ(CodecManager::namingFromPreset(&audioOnly), "");

    // 11025 reads "11.0" while 22050 keeps both decimals, so the text follows no single plain
    // rounding. It is part of the file names, so a change here would also change where presets are
    // written.
    const std::pair<int, const char*> rates[] = {{48000, "48"},  {44100, "44.1"}, {22050, "22.05"}, {32000, "32"},
                                                 {16000, "16"},  {11025, "11.0"}, {88200, "88.2"},  {0, "0"}};
    for (const auto& r : rates)
        EXPECT_EQ(CodecManager::sampleRateTokHz(r.first), r.second) << r.first;
}

TEST_F(CodecPresetStore, FilesAreReadAsStoredAndWrittenWithAllEighteenKeys)
{
    emptyFolder();
    writeJson(folder + "/partial.json",
              QJsonObject{{"VideoCodec", QJsonObject{{"Codec", "X264"}, {"Width", 1920.5}, {"Height", 1080}, {"FrameRate", 25}}},
                          {"AudioCodec", QJsonObject{{"Enabled", 1}, {"Codec", "AAC"}}}});
    // The upper-case extension is deliberate: this file has to be read like the others.
    writeJson(folder + "/noaudio.JSON", QJsonObject{{"VideoCodec", QJsonObject{{"Codec", "VP8"}, {"Height", 360}}}});
    writeJson(folder + "/empty.json", QJsonObject());
    QFile broken(folder + "/broken.json");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{ not json");
    broken.close();
    QDir(folder).mkpath("sub");
    writeJson(folder + "/sub/inner.json", QJsonObject{{"VideoCodec", QJsonObject{{"Codec", "MJPEG"}}}});
    const QString outside = home.path() + "/linked.json";
    // The link's target is a valid preset, so it can be missing from the list only because links
    // are not followed. The same goes for the file in the sub-folder.
    writeJson(outside, QJsonObject{{"VideoCodec", QJsonObject{{"Codec", "MJPEG"}}}});
    ASSERT_TRUE(QFile::link(outside, folder + "/link.json"));

    store->reloadPresets();
    // The two that remain are partial.json and noaudio.JSON.
    ASSERT_EQ(store->codecPresets().size(), 2) << "the broken, empty, linked and inner files are skipped";
    const CodecPreset partial = store->codecPresetFromName("X264").value(0);
    EXPECT_EQ(partial.videoCodec()->width, 0) << "1920.5 is no whole number";
    EXPECT_EQ(partial.videoCodec()->height, 1080);
    EXPECT_EQ(partial.videoCodec()->profile, 0) << "missing reads as 0, not the record's 77";
    EXPECT_TRUE(partial.audioCodec()->enabled) << "a number is no boolean: the default true";
    // The file names no container, so this value is supplied on reading.
    EXPECT_EQ(*partial.container(), "mov");
    const CodecPreset noAudio = store->codecPresetFromName("VP8").value(0);
    // Without an audio object the sound still counts as enabled, so its part of the name is
    // written from zeros: no codec text between the two spaces, 0 channels shown as "Mono", 0 Hz
    // as "0kHz", and no bit rate.
    EXPECT_TRUE(CodecManager::namingFromPreset(&noAudio).endsWith(",  Mono 0kHz"))
        << CodecManager::namingFromPreset(&noAudio).toStdString();

    CodecPreset written = preset("X264", 1920, 1080, 29.97, 2500, "AAC", 192);
    written.videoCodec()->preset = "veryfast";
    written.videoCodec()->tune = "film";
    written.videoCodec()->profile = 100;
    written.videoCodec()->field = 1;
    ASSERT_TRUE(store->write(written));
    // Spelled out by hand instead of asking filePath, so the naming is tested too: field 1 gives
    // "1080i" and 2500 gives "2.5Mbps".
    const QString path = folder + "/X264 1080i29.97 2s 2.5Mbps, AAC Stereo 48kHz 192kbps.json";
    const QJsonObject object = readJson(path);
    // QJsonObject returns its keys sorted, so the expected lists are alphabetical. Twelve here and
    // six for the sound make the eighteen; only the sound has an Enabled key.
    EXPECT_EQ(object.value("VideoCodec").toObject().keys(),
              QStringList({"Bframes", "BitRate", "Codec", "Field", "FrameRate", "Height", "KeyFrame", "Preset", "Profile",
                           "Quality", "Tune", "Width"}));
    EXPECT_EQ(object.value("AudioCodec").toObject().keys(),
              QStringList({"BitPerSamples", "BitRate", "Channels", "Codec", "Enabled", "SampleRate"}));
    QFile text(path);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("\n    \"AudioCodec\": {\n        \"BitPerSamples\": 16,")) << "indented";
    const CodecPreset back = CodecManager::codecPresetFromJson(object);
    // Comparing both sides as JSON covers all stored keys at once, but a field that has no key
    // would go unnoticed.
    EXPECT_EQ(CodecManager::jsonFromCodecPreset(back), CodecManager::jsonFromCodecPreset(written));
    EXPECT_DOUBLE_EQ(back.videoCodec()->frameRate, 29.97);

    // A missing folder is made by the first write.
    QDir(folder).removeRecursively();
    // A missing folder reads as an empty list, and the shipped presets are not put back.
    store->reloadPresets();
    EXPECT_TRUE(store->codecPresets().isEmpty());
    EXPECT_TRUE(store->write(written));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(CodecPresetStore, ACraftedCodecNameNeverReachesOutsideTheFolder)
{
    // Each replaced character becomes one underscore, the two leading dots included. Dots further
    // in have to survive, since rates such as 29.97 are part of file names.
    EXPECT_EQ(CodecManager::safeFileName("..a/b\\c:d*e?f\"g<h>i|j\tk"), "__a_b_c_d_e_f_g_h_i_j_k");
    const QString canary = home.path() + "/evil.json";
    writeJson(canary, QJsonObject{{"canary", true}});
    // A second marker three levels above the preset folder. Both markers have to keep their key
    // through the write and the removal; a preset written over one would leave it without the key,
    // which reads as false.
    const QString deeper = QFileInfo(folder + "/../../../evil.json").absoluteFilePath();
    writeJson(deeper, QJsonObject{{"canary", true}});

    emptyFolder();
    writeJson(folder + "/crafted.json",
              QJsonObject{{"VideoCodec", QJsonObject{{"Codec", "X264"}, {"Width", 1280}, {"Height", 720}, {"FrameRate", 30}}},
                          {"AudioCodec", QJsonObject{{"Codec", "x/../../../evil"}, {"Channels", 2}, {"SampleRate", 48000}}}});
    store->reloadPresets();
    ASSERT_EQ(store->codecPresets().size(), 1);
    const CodecPreset crafted = store->codecPresets().first();
    const QString target = store->filePath(crafted);
    // The parent has to be the preset folder itself, so a path into a sub-folder would fail as
    // well.
    EXPECT_EQ(QFileInfo(target).absolutePath(), QDir(folder).absolutePath());
    ASSERT_TRUE(store->write(crafted));
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_TRUE(readJson(canary).value("canary").toBool());
    EXPECT_TRUE(readJson(deeper).value("canary").toBool());

    // The folder now holds crafted.json and the file just written under the preset's own name.
    // Both have to be gone after the loop, each removed through the file it was read from.
    store->reloadPresets();
    for (const CodecPreset& p : store->codecPresets())
        store->remove(p);
    EXPECT_TRUE(presetFiles().isEmpty()) << presetFiles().join("|").toStdString();
    EXPECT_TRUE(readJson(canary).value("canary").toBool()) << "remove stays inside the folder";
    EXPECT_TRUE(readJson(deeper).value("canary").toBool());
}

TEST_F(CodecPresetStore, RemovingDeletesTheFileThePresetCameFrom)
{
    // The shipped files carry an older form of the display name.
    const QList<CodecPreset> proRes = store->codecPresetFromName("Apple ProRes");
    ASSERT_EQ(proRes.size(), 1);
    // The generated name says "1080p30 PROXY" and the shipped file does not, so a removal that
    // worked from the display name would miss the file.
    EXPECT_NE(CodecManager::namingFromPreset(&proRes[0]) + ".json", "Apple ProRes 1080p30, PCM Stereo 48kHz.json");
    store->remove(proRes[0]);
    EXPECT_FALSE(presetFiles().contains("Apple ProRes 1080p30, PCM Stereo 48kHz.json"));
    store->reloadPresets();
    EXPECT_TRUE(store->codecPresetFromName("Apple ProRes").isEmpty()) << "not listed again";
    EXPECT_EQ(presetFiles().size(), 10);

    // "128Kbps" files as shipped, on a case-sensitive file system.
    const QList<CodecPreset> intel = store->codecPresetFromName("H264(Intel)");
    ASSERT_EQ(intel.size(), 3);
    for (const CodecPreset& p : intel)
        store->remove(p);
    store->reloadPresets();
    EXPECT_TRUE(store->codecPresetFromName("H264(Intel)").isEmpty());
    // Eleven shipped files, less the ProRes one, less these three.
    EXPECT_EQ(presetFiles().size(), 7);
}

TEST_F(CodecPresetStore, AFailedWriteKeepsTheFileThatWasThere)
{
    emptyFolder();
    const CodecPreset old = preset("X264", 1280, 720, 30, 2000, "AAC", 128);
    ASSERT_TRUE(store->write(old));
    const QString oldPath = store->filePath(old);
    // The raw bytes are kept, so that the later comparisons notice a cut or rewritten file even if
    // it still parses.
    const QByteArray before = [&] {
        QFile f(oldPath);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    // The new preset's file cannot be made (its name is taken by a folder): the write fails,
    // leaves no half file, and an edit keeps the old preset.
    const CodecPreset updated = preset("X264", 1920, 1080, 30, 4000, "AAC", 128);
    // mkpath creates a folder with the very name the new file needs. It ends in .json too, yet the
    // reload below must not count it as a preset.
    ASSERT_TRUE(QDir().mkpath(store->filePath(updated)));
    EXPECT_FALSE(store->write(updated));
    store->reloadPresets();
    ASSERT_EQ(store->codecPresets().size(), 1);
    QFile f(oldPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Hidden files are included so that a leftover temporary file starting with a dot is found.
    // The blocking folder is not counted, because only files are listed.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";

    // A full disk: the rewrite of the same file fails and the old text stays whole.
    {
        CodecPreset longer = old;
        // The tune is not part of the display name, so this write aims at the existing file.
        longer.videoCodec()->tune = "film";
        // 64 is less than the preset's text needs, so the write fails partway. The limit lives in
        // this block because the successful write further down needs it lifted.
        FileSizeLimit full(64);
        EXPECT_FALSE(store->write(longer));
    }
    // Opened afresh because f has been read to its end and could still refer to the earlier file
    // if the path had been given a new one.
    QFile again(oldPath);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Rewriting the same preset replaces its file whole.
    CodecPreset same = old;
    same.videoCodec()->preset = "fast";
    EXPECT_TRUE(store->write(same));
    // Old and new preset share one file here. The second argument names the file just written, and
    // the removal has to spare it, or replacing a preset under the same name would delete the new
    // version.
    store->remove(old, store->filePath(same));
    EXPECT_EQ(readJson(oldPath).value("VideoCodec").toObject().value("Preset").toString(), "fast");
}
