// The capture device page of a CAM slot's input dialog in the running program, over an injected
// camera whose pictures come from a generated source: switching the slot to "Video Capture
// Device" starts the first device with the camera's rows, its pictures reach the slot, and
// "None" empties the slot and removes its "CAMERA" entry. Format clamping and the matching of an
// audio input to a device by the words of their names.
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/VideoCaptureConfig.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libingest/decklink/DecklinkApi.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "runtimes/aja/ntv2.h"

#include <QComboBox>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

using apptest::waitUntil;

namespace {

// Drives the capture device page with real keys and clicks and checks, after each choice, the
// slot's media, the rows the page shows and the "CAMERA" entry of the project's JSON. The fixtures
// inject the devices before the base set-up runs and then replace the creators of the capture
// kinds, so a chosen device delivers generated pictures. The dialog is modal, so the page checks
// sit in a lambda registered before the click on the tile's gear, and the test then waits until
// that lambda has run and the dialog is hidden. The first test needs none of this: it calls two
// static functions of the page.
MediaModel::AudioDevice input(const QString& name)
{
    MediaModel::AudioDevice d;
    d.name = name;
    return d;
}

// The camera lister is set through a static call and so outlives the fixture object, which is why
// it is put in before the base set-up and taken out after the base tear-down.
class CapturePageTest : public configtest::ConfigDialogTest {
protected:
    void SetUp() override
    {
        // Installed ahead of the base set-up, so a device list read during that set-up already has
        // the test camera.
        DeviceManager::setCameraLister([] {
            return QList<DeviceManager::CameraEntry>{{QByteArray("/dev/video-test"), QStringLiteral("Test Camera")}};
        });
        ConfigDialogTest::SetUp();
    }
    void TearDown() override
    {
        // The base goes first, while the injected lister still stands; resetting it afterwards
        // keeps the test camera out of later tests in the same process.
        ConfigDialogTest::TearDown();
        DeviceManager::setCameraLister(nullptr);
    }
};

} // namespace

TEST(CapturePageChoices, FormatIndexIsClampedAndAudioInputsMatchByWords)
{
    // Each row is {{stored index, number of formats}, expected index}. 7 of 3 gives the last index
    // 2, -1 gives 0, 1 is in range and stays, and a device with no formats gives 0, not -1.
    const QVector<QPair<QPair<int, int>, int>> clamps{{{7, 3}, 2}, {{-1, 3}, 0}, {{1, 3}, 1}, {{4, 0}, 0}};
    for (const auto& c : clamps)
        EXPECT_EQ(VideoCaptureConfig::clampedFormat(c.first.first, c.first.second), c.second)
            << c.first.first << " of " << c.first.second;
    // "Capture Card Audio" shares two words with the device and the microphone none, so index 1
    // wins.
    EXPECT_EQ(VideoCaptureConfig::matchingAudio("Capture Card HD", {input("Built-in Microphone"), input("Capture Card Audio")}), 1);
    EXPECT_EQ(VideoCaptureConfig::matchingAudio("Capture Card HD", {input("Card One"), input("Card Two")}), 0)
        << "a tie picks the earlier";
    // With no word in common the result is -1, which is no index into the list.
    EXPECT_EQ(VideoCaptureConfig::matchingAudio("Capture Card HD", {input("Built-in Microphone")}), -1);
}

TEST_F(CapturePageTest, TheFirstDeviceStartsWithTheKindAndNoneEmptiesTheSlot)
{
    // The media is made when the dialog's choice starts the device, so the creator has to be in
    // place before the gear is clicked.
    engine->registry()->setCreator(EnumType::MediaCapture, [](MediaPreset& p) -> Media* {
        auto* source = new tqtest::GeneratedSource(p);
        source->setSize(configtest::kW, configtest::kH);
        return source;
    });
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CAM 2"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 1);
    ASSERT_NE(tile, nullptr);
    // The gear's rectangle is empty until the tile is laid out, and its centre is where the mouse
    // is pressed below.
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    // Reads the JSON anew on each call. A key that is absent gives an empty object, so isEmpty()
    // also holds once the slot's entry has been removed.
    auto entry = [&] { return manager.jsonObject().value("CAMERA").toObject().value("CAM 2").toObject(); };

    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        // A failed ASSERT returns from this lambda alone. The guard closes the modal on each way
        // out, so a failure does not leave the dialog open with the test waiting behind it.
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        CameraConfig* camera = dialog->form()->cameraConfig;
        Ui_VideoCaptureConfig* ui = camera->form()->videoCaptureConfig->form();
        // Row 0 is "None", so two rows mean that at least one device is listed.
        ASSERT_GE(ui->videoList->count(), 2);
        EXPECT_EQ(ui->videoList->currentIndex(), 1) << "an empty slot offers the first device";
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        // One Down is enough only while "Video Capture Device" is the entry right below the
        // current one; the next line checks that before anything else is judged.
        QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Video Capture Device");
        ASSERT_TRUE(waitUntil([&] { return slot(LayoutType::Cam, 1)->media() != nullptr; }, 10000))
            << "the device starts with the kind";
        EXPECT_EQ(ui->videoList->currentText(), "Test Camera");
        // isHidden() looks at the widget's own flag and not at its parents, so it tells what the
        // page decided for this row even if a parent is not shown.
        EXPECT_TRUE(ui->videoConnection->isHidden()) << "a camera has no connections";
        EXPECT_TRUE(ui->videoFormat->isHidden());
        EXPECT_FALSE(ui->audioList->isHidden());
        EXPECT_TRUE(ui->useAlpha->isHidden());
        EXPECT_EQ(entry().value("TYPE").toString(), "CAPTURE");
        // Media in the slot proves only that the device was started. A texture with a frame buffer
        // shows that a picture has come through, which takes longer and so has its own wait.
        EXPECT_TRUE(waitUntil([&] {
            GLTexture* texture = slot(LayoutType::Cam, 1)->texture();
            return texture && texture->textureFbo();
        }, 15000)) << "the device's pictures reach the slot";

        ui->videoList->setFocus();
        // One Up from row 1 lands on "None". The checks after it do not wait: the slot and its
        // entry must be empty by the time the key event returns.
        QTest::keyClick(ui->videoList, Qt::Key_Up);
        EXPECT_EQ(ui->videoList->currentText(), "None");
        EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), nullptr);
        EXPECT_TRUE(entry().isEmpty());
        EXPECT_TRUE(ui->audioList->isHidden());
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    // Both halves are needed: the dialog is also invisible before it opens, so its state alone
    // would not prove that the lambda ran. The lambda holds references to locals of this function,
    // so the function has to stay until it is done.
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));
}

namespace {

// The boards of our DeckLink runtime (its shipped model: one loopback board) and of our AJA
// layer (a model of the test's own: one channel with SDI and HDMI and three formats) beside the
// injected camera. Their pictures come from generated sources: the boards' own captures are
// the device library's tests.
class BoardCapturePageTest : public CapturePageTest {
protected:
    void SetUp() override
    {
        const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
        // The folder is worked out from the test binary's own path, so the runtime is found from
        // any working directory.
        DecklinkApi::setLibraryFolder(QFileInfo(exe).dir().absoluteFilePath("../runtimes/decklink"));
        ASSERT_EQ(ntv2sim::loadModel(R"({"boards":[{"displayName":"Studio AJA","sdiInputs":1,"hdmiInputs":1,)"
                                     R"("videoChannels":1,"sdiOutputs":1,"hdmiOutputs":0,"formats":[8,10,14]}]})"),
                  0);
        // Both boards are set up by now, so a device list read during the base set-up can include
        // them beside the camera.
        CapturePageTest::SetUp();
        // This has to follow the base set-up, which provides the engine. One creator body serves
        // the three kinds, so a test tells them apart by the preset's kind and not by the media.
        for (int kind : {EnumType::MediaDeckLink, EnumType::MediaAja, EnumType::MediaCapture})
            engine->registry()->setCreator(kind, [](MediaPreset& p) -> Media* {
                auto* source = new tqtest::GeneratedSource(p);
                source->setSize(configtest::kW, configtest::kH);
                return source;
            });
    }
    void TearDown() override
    {
        CapturePageTest::TearDown();
        // The board model is set through a free function and not held by the fixture, so an empty
        // board list is loaded to take the test's board away from later tests.
        ntv2sim::loadModel(R"({"boards":[]})");
        DecklinkApi::setLibraryFolder(QString());
    }
};

// Gives the texts in row order, so one comparison with an expected list also catches an extra or a
// misplaced row.
QStringList itemTexts(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

} // namespace

TEST_F(BoardCapturePageTest, DeckLinkAndAjaBoardsAreListedWithTheirConnectionsFormatsAndAlpha)
{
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
        ASSERT_EQ(modal, dialog);
        CameraConfig* camera = dialog->form()->cameraConfig;
        Ui_VideoCaptureConfig* ui = camera->form()->videoCaptureConfig->form();
        const QStringList rows = itemTexts(ui->videoList);
        // The count is exact because the row numbers used below (1 DeckLink, 2 AJA, 3 camera)
        // depend on it. A failure prints the rows found.
        ASSERT_EQ(rows.size(), 4) << qPrintable(rows.join(", "));
        EXPECT_EQ(rows.at(0), "None");
        EXPECT_TRUE(rows.at(1).startsWith("DeckLink")) << qPrintable(rows.join(", "));
        EXPECT_EQ(rows.at(2), "Studio AJA Input 1");
        EXPECT_EQ(rows.at(3), "Test Camera");
        // Walks to a row one key at a time, as an operator would, so each row passed on the way
        // becomes current too. The moves below go from 1 to 2 and from 2 to 3, one key each.
        auto pick = [&](int row) {
            ui->videoList->setFocus();
            while (ui->videoList->currentIndex() < row)
                QTest::keyClick(ui->videoList, Qt::Key_Down);
            while (ui->videoList->currentIndex() > row)
                QTest::keyClick(ui->videoList, Qt::Key_Up);
            ASSERT_EQ(ui->videoList->currentIndex(), row);
        };

        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Video Capture Device");
        EXPECT_EQ(ui->videoList->currentIndex(), 1) << "the first device starts with the kind";
        ASSERT_TRUE(waitUntil([&] { return slot(LayoutType::Cam, 1)->media() != nullptr; }, 10000));

        // DeckLink: connections, the board's modes, its own audio connections and alpha.
        EXPECT_EQ(entry().value("TYPE").toString(), "DECKLINK");
        EXPECT_FALSE(ui->videoConnection->isHidden());
        EXPECT_GT(ui->videoConnection->count(), 0);
        EXPECT_FALSE(ui->videoFormat->isHidden());
        EXPECT_EQ(ui->videoFormat->itemText(0), "NTSC");
        EXPECT_FALSE(ui->audioConnection->isHidden());
        EXPECT_EQ(ui->audioConnection->itemText(0), "None");
        EXPECT_FALSE(ui->useAlpha->isHidden());
        // The click goes 8 pixels from the left edge at half height, onto the box itself and not
        // the middle of a wide widget.
        QTest::mouseClick(ui->useAlpha, Qt::LeftButton, Qt::NoModifier, QPoint(8, ui->useAlpha->height() / 2));
        EXPECT_TRUE(entry().value("USE_ALPHA").toBool());

        // AJA: its two connections and three formats, no alpha; a stored format index past the
        // board's list shows its last format.
        auto* aja = static_cast<MediaPreset*>(ui->videoList->itemData(2).value<void*>());
        ASSERT_NE(aja, nullptr);
        // Set on the preset held in the row's item data before the row is picked, so the page
        // meets the out-of-range index when it fills the format list: 7 with three formats becomes
        // row 2.
        aja->videoDevice()->format = 7;
        pick(2);
        // The DeckLink media already fills the slot, so waiting for any media would succeed at
        // once. The preset's kind tells that the AJA one has taken over, and the null check covers
        // a moment without a preset.
        ASSERT_TRUE(waitUntil([&] {
            return slot(LayoutType::Cam, 1)->mediaPreset() &&
                   slot(LayoutType::Cam, 1)->mediaPreset()->mediaInfo()->kind == EnumType::MediaAja;
        }, 10000));
        EXPECT_EQ(entry().value("TYPE").toString(), "AJA");
        EXPECT_EQ(itemTexts(ui->videoConnection), (QStringList{"SDI", "HDMI"}));
        EXPECT_EQ(itemTexts(ui->videoFormat), (QStringList{"1080p25", "720p50", "1080p50"}));
        EXPECT_EQ(ui->videoFormat->currentIndex(), 2) << "format 7 of 3 is the third";
        EXPECT_TRUE(ui->useAlpha->isHidden());
        ui->videoFormat->setFocus();
        QTest::keyClick(ui->videoFormat, Qt::Key_Up);
        // Up moves from row 2 to row 1, and the entry stores that row, not the 10 that stands
        // second in the board model's format list.
        EXPECT_EQ(entry().value("VIDEO_FORMAT").toInt(), 1);

        // The camera: no connections or formats, a system audio input instead.
        pick(3);
        ASSERT_TRUE(waitUntil([&] {
            return slot(LayoutType::Cam, 1)->mediaPreset() &&
                   slot(LayoutType::Cam, 1)->mediaPreset()->mediaInfo()->kind == EnumType::MediaCapture;
        }, 10000));
        EXPECT_TRUE(ui->videoConnection->isHidden());
        EXPECT_TRUE(ui->videoFormat->isHidden());
        EXPECT_TRUE(ui->audioConnection->isHidden());
        EXPECT_FALSE(ui->audioList->isHidden());
        EXPECT_EQ(ui->audioList->itemText(0), "None");
        EXPECT_TRUE(ui->useAlpha->isHidden());
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));
    // Read after the dialog is gone: the last choice, the camera, stays in the project when the
    // dialog is closed with its button.
    EXPECT_EQ(entry().value("TYPE").toString(), "CAPTURE");
}
