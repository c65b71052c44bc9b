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
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QScopeGuard>
#include <QTest>

using apptest::waitUntil;

namespace {

MediaModel::AudioDevice input(const QString& name)
{
    MediaModel::AudioDevice d;
    d.name = name;
    return d;
}

class CapturePageTest : public configtest::ConfigDialogTest {
protected:
    void SetUp() override
    {
        DeviceManager::setCameraLister([] {
            return QList<DeviceManager::CameraEntry>{{QByteArray("/dev/video-test"), QStringLiteral("Test Camera")}};
        });
        ConfigDialogTest::SetUp();
    }
    void TearDown() override
    {
        ConfigDialogTest::TearDown();
        DeviceManager::setCameraLister(nullptr);
    }
};

} // namespace

TEST(CapturePageChoices, FormatIndexIsClampedAndAudioInputsMatchByWords)
{
    const QVector<QPair<QPair<int, int>, int>> clamps{{{7, 3}, 2}, {{-1, 3}, 0}, {{1, 3}, 1}, {{4, 0}, 0}};
    for (const auto& c : clamps)
        EXPECT_EQ(VideoCaptureConfig::clampedFormat(c.first.first, c.first.second), c.second)
            << c.first.first << " of " << c.first.second;
    EXPECT_EQ(VideoCaptureConfig::matchingAudio("Capture Card HD", {input("Built-in Microphone"), input("Capture Card Audio")}), 1);
    EXPECT_EQ(VideoCaptureConfig::matchingAudio("Capture Card HD", {input("Card One"), input("Card Two")}), 0)
        << "a tie picks the earlier";
    EXPECT_EQ(VideoCaptureConfig::matchingAudio("Capture Card HD", {input("Built-in Microphone")}), -1);
}

TEST_F(CapturePageTest, TheFirstDeviceStartsWithTheKindAndNoneEmptiesTheSlot)
{
    engine->registry()->setCreator(EnumType::MediaCapture, [](MediaPreset& p) -> Media* {
        auto* source = new tqtest::GeneratedSource(p);
        source->setSize(configtest::kW, configtest::kH);
        return source;
    });
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CAM 2"));
    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(waitUntil([&] { return view->composedPictures() > 3 && view->width() > 1500; }, 10000));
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
        ASSERT_GE(ui->videoList->count(), 2);
        EXPECT_EQ(ui->videoList->currentIndex(), 1) << "an empty slot offers the first device";
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Video Capture Device");
        ASSERT_TRUE(waitUntil([&] { return slot(LayoutType::Cam, 1)->media() != nullptr; }, 10000))
            << "the device starts with the kind";
        EXPECT_EQ(ui->videoList->currentText(), "Test Camera");
        EXPECT_TRUE(ui->videoConnection->isHidden()) << "a camera has no connections";
        EXPECT_TRUE(ui->videoFormat->isHidden());
        EXPECT_FALSE(ui->audioList->isHidden());
        EXPECT_TRUE(ui->useAlpha->isHidden());
        EXPECT_EQ(entry().value("TYPE").toString(), "CAPTURE");
        EXPECT_TRUE(waitUntil([&] {
            GLTexture* texture = slot(LayoutType::Cam, 1)->texture();
            return texture && texture->textureFbo();
        }, 15000)) << "the device's pictures reach the slot";

        ui->videoList->setFocus();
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
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 30000));
}
