// The audio input page of a CAM slot's input dialog in the running program, over a real sound
// server (a PulseAudio null sink whose monitor is an audio input): the operator switches the
// slot to "Audio Capture Device", picks the input with the keys, and the slot runs an audio
// source of it with its "CAMERA" entry; "None" empties the slot and removes the entry.
#include "app/config/pages/AudioCaptureConfig.h"
#include "app/config/pages/CameraConfig.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "testsupport/LiveServers.h"

#include <QScopeGuard>
#include <QTest>

using apptest::waitUntil;

namespace {
// The initialiser runs before main(), so the sound server is asked for before gtest runs any test.
// The name in the list is that of the fixture class below; keep the two the same.
const bool kPulseFirst = tqtest::PulseServer::startFirstFor({"AudioPageTest"});
}

class AudioPageTest : public configtest::ConfigDialogTest {};

TEST_F(AudioPageTest, PickingAnInputOpensItInTheSlotAndNoneEmptiesIt)
{
    // No test is running yet when the constant is initialised, so its result is asserted here,
    // where a failure can be reported.
    ASSERT_TRUE(kPulseFirst);
    ASSERT_TRUE(tqtest::PulseServer::shared().running());
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    // The click that opens the dialog goes to the centre of this rectangle, so the test waits
    // until the tile has laid one out.
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));

    // Reads the model anew at each call, so the same lambda serves checks made before and after a
    // change. A missing "CAMERA" or "CAM 2" key gives an empty object, which the check after
    // "None" relies on. Slot index 1 is "CAM 2" because the names count from 1.
    auto entry = [&] { return manager.jsonObject().value("CAMERA").toObject().value("CAM 2").toObject(); };
    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        // A failed ASSERT in here returns from the lambda alone, not from the test. The guard
        // closes the dialog on that path too, so the wait at the end of the test does not run out
        // on a dialog left open.
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        CameraConfig* camera = dialog->form()->cameraConfig;
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        while (kinds->currentIndex() < CameraConfig::AudioCapture)
            QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Audio Capture Device");
        Ui_AudioCaptureConfig* ui = camera->form()->audioCaptureConfig->form();
        EXPECT_EQ(ui->audioList->currentText(), "None");
        EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), nullptr) << "empty until an input is picked";
        // isHidden() reads the widget's own hidden flag, while !isVisible() would also hold merely
        // because some parent is hidden.
        EXPECT_TRUE(ui->channels->isHidden());
        ASSERT_GT(ui->audioList->count(), 1) << "the sound server's inputs are listed";
        // Entry 0 is "None", so the search starts at 1 and stops at the first match. If there is
        // none the index stays -1, which the assert after the loop catches before the key loop
        // uses it.
        int monitor = -1;
        for (int i = 1; i < ui->audioList->count() && monitor < 0; ++i)
            if (ui->audioList->itemData(i).value<MediaModel::AudioDevice>().id.startsWith("null"))
                monitor = i;
        ASSERT_GT(monitor, 0) << "the null sink's monitor";
        ui->audioList->setFocus();
        while (ui->audioList->currentIndex() < monitor)
            QTest::keyClick(ui->audioList, Qt::Key_Down);
        EXPECT_TRUE(ui->channels->isHidden()) << "a PulseAudio input has no channel entries";
        // Opening the input is given time, so the slot is polled. The preset is fetched after
        // that, when the slot has a source.
        ASSERT_TRUE(waitUntil([&] { return slot(LayoutType::Cam, 1)->media() != nullptr; }, 10000));
        MediaPreset* running = slot(LayoutType::Cam, 1)->mediaPreset();
        ASSERT_NE(running, nullptr);
        EXPECT_EQ(running->mediaInfo()->kind, EnumType::MediaAudioInput);
        // Compared with the entry now selected rather than with a fixed id, so the check holds
        // whatever else the machine lists.
        EXPECT_EQ(running->audioDevice()->id, ui->audioList->currentData().value<MediaModel::AudioDevice>().id);
        EXPECT_EQ(entry().value("TYPE").toString(), "AUDIO");
        EXPECT_EQ(entry().value("AUDIO_DEVICE").toString(), ui->audioList->currentText());

        // The dialog shown again for the slot keeps the running input current.
        camera->form()->audioCaptureConfig->setLayoutType(LayoutType::Cam, 1);
        // The page is given the same slot a second time without being closed. A reload that fell
        // back to "None" would show here as index 0.
        EXPECT_EQ(ui->audioList->currentIndex(), monitor);

        while (ui->audioList->currentIndex() > 0)
            QTest::keyClick(ui->audioList, Qt::Key_Up);
        // Unlike the opening, the emptying is checked without a wait: the slot has to be empty by
        // the time the key press that reaches "None" returns.
        EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), nullptr);
        EXPECT_TRUE(entry().isEmpty()) << "None removes the entry";
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    // Both conditions are needed: the dialog is also invisible before it opens, and ran turns true
    // as soon as the lambda starts, with the dialog still up.
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));
}

namespace {

// A multichannel interface (audio API 2) as the system would list it: its channel entries are
// its formats. Its source is a generated one that takes the channel entry it is given.
MediaModel::AudioDevice multichannelInterface()
{
    MediaModel::AudioDevice device;
    device.name = "Stage Interface 8x8";
    device.id = "Stage Interface 8x8";
    device.api = AudioCaptureConfig::kMultichannelApi;
    // The order counts: a pair's position here is the format number the slot is expected to get,
    // so "5-6" is format 2. The id starts out equal to the name and gives way to the pair's text
    // once a pair is chosen.
    for (const char* pair : {"1-2", "3-4", "5-6", "7-8"})
        device.formats << MediaModel::AudioDeviceFormat{pair, 2, 48000, 16};
    return device;
}

class ChannelSource : public tqtest::GeneratedSource {
public:
    using GeneratedSource::GeneratedSource;
    // Writes the device into the preset in place, which lets the test read the choice back through
    // mediaPreset()->audioDevice(). The video device plays no part.
    void formatChange(const MediaModel::VideoDevice&, const MediaModel::AudioDevice& audio) override
    {
        *mediaPreset()->audioDevice() = audio;
    }
};

} // namespace

TEST_F(AudioPageTest, AMultichannelInputOffersItsChannelEntriesAndTheChosenPairIsKept)
{
    // Registered before the dialog opens, so that picking an audio input creates the generated
    // source and needs no such interface on the machine. The creator hands over a raw pointer that
    // the test does not delete.
    engine->registry()->setCreator(EnumType::MediaAudioInput, [](MediaPreset& p) -> Media* {
        auto* source = new ChannelSource(p);
        source->setSize(configtest::kW, configtest::kH);
        return source;
    });
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    auto entry = [&] { return manager.jsonObject().value("CAMERA").toObject().value("CAM 2").toObject(); };

    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        auto finish = qScopeGuard([&] { modal->close(); });
        CameraConfig* camera = dialog->form()->cameraConfig;
        Ui_AudioCaptureConfig* ui = camera->form()->audioCaptureConfig->form();
        // Appended after the inputs really found, which is why the key loop below runs to count()
        // - 1. The assert on the current text would fail if choosing the input kind had refilled
        // the list and dropped this entry.
        ui->audioList->addItem(multichannelInterface().name, QVariant::fromValue(multichannelInterface()));
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        while (kinds->currentIndex() < CameraConfig::AudioCapture)
            QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Audio Capture Device");
        ui->audioList->setFocus();
        while (ui->audioList->currentIndex() < ui->audioList->count() - 1)
            QTest::keyClick(ui->audioList, Qt::Key_Down);
        ASSERT_EQ(ui->audioList->currentText(), "Stage Interface 8x8");
        EXPECT_FALSE(ui->channels->isHidden()) << "a multichannel input shows its channel entries";
        QStringList pairs;
        for (int i = 0; i < ui->channels->count(); ++i)
            pairs << ui->channels->itemText(i);
        EXPECT_EQ(pairs, (QStringList{"1-2", "3-4", "5-6", "7-8"}));
        ASSERT_TRUE(waitUntil([&] { return slot(LayoutType::Cam, 1)->media() != nullptr; }, 10000));
        EXPECT_EQ(slot(LayoutType::Cam, 1)->mediaPreset()->audioDevice()->api, AudioCaptureConfig::kMultichannelApi);

        ui->channels->setFocus();
        // Two steps down from the first entry: "1-2", "3-4", "5-6". The assert that follows
        // confirms the start was the first entry.
        QTest::keyClick(ui->channels, Qt::Key_Down);
        QTest::keyClick(ui->channels, Qt::Key_Down);
        ASSERT_EQ(ui->channels->currentText(), "5-6");
        const MediaModel::AudioDevice* running = slot(LayoutType::Cam, 1)->mediaPreset()->audioDevice();
        EXPECT_EQ(running->id, "5-6") << "the slot's input takes the chosen pair";
        // The position of "5-6" in the device's formats, counted from 0.
        EXPECT_EQ(running->format, 2);
        EXPECT_EQ(entry().value("TYPE").toString(), "AUDIO");
        EXPECT_EQ(entry().value("AUDIO_DEVICE").toString(), "Stage Interface 8x8");
        // The entry keeps the interface's name and the pair under separate keys, because the name
        // alone would not tell which of the four pairs to select again.
        EXPECT_EQ(entry().value("AUDIO_DEVICE_ID").toString(), "5-6");
        EXPECT_EQ(entry().value("AUDIO_API").toInt(), AudioCaptureConfig::kMultichannelApi);

        // Shown again for the slot, the page keeps the input and its pair current.
        camera->form()->audioCaptureConfig->setLayoutType(LayoutType::Cam, 1);
        EXPECT_EQ(ui->audioList->currentText(), "Stage Interface 8x8");
        EXPECT_EQ(ui->channels->currentText(), "5-6");
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));
}
