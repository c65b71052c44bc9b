// An NDI camera in a CAM slot's input dialog, in the running program, against senders of our
// NDI runtime in processes of their own under two machine names (STUDIO with a steerable
// camera, TRUCK with a replay feed): the operator searches the network, picks the camera and
// sees its picture upright on PROGRAM, which shows CAM 3; takes a multichannel audio input with
// its channel entries beside it; then stores and recalls presets in the PTZ tab, which the
// camera's call log shows arriving (and the other sender's log never).
#include "app/config/pages/AudioCaptureConfig.h"
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/NetworkConfig.h"
#include "app/config/pages/PtzConfig.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/tests/ConfigDialogFixture.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>

using apptest::waitUntil;

namespace {

// One sender of our runtime in its own process, announced under a machine name.
class NdiSender {
public:
    bool start(const QString& folder, const QString& machine, const QString& name, const QString& log, bool ptz)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_NDI_DIRECTORY", folder);
        env.insert("TQ_NDI_MACHINE", machine);
        env.insert("TQ_NDI_LOG", log);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{name};
        if (ptz)
            args << "--ptz";
        process.start(TQ_NDI_SEND_PATH, args);
        return process.waitForStarted(5000) && process.waitForReadyRead(10000) &&
               process.readLine().startsWith("SENDING ");
    }
    ~NdiSender()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QProcess process;
};

MediaModel::AudioDevice multichannelInterface()
{
    MediaModel::AudioDevice device;
    device.name = "Stage Interface 8x8";
    device.id = device.name;
    device.api = AudioCaptureConfig::kMultichannelApi;
    for (const char* pair : {"1-2", "3-4", "5-6", "7-8"})
        device.formats << MediaModel::AudioDeviceFormat{pair, 2, 48000, 16};
    return device;
}

void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

int rowOf(const QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text)
            return i;
    return -1;
}

class NdiCameraTest : public configtest::ConfigDialogTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(announcements.isValid());
        // The program's finder reads the same announcement folder as the senders'.
        setenv("TQ_NDI_DIRECTORY", qPrintable(announcements.path()), 1);
        ConfigDialogTest::SetUp();
        log = folder.filePath("camera.log");
    }
    void TearDown() override
    {
        ConfigDialogTest::TearDown();
        unsetenv("TQ_NDI_DIRECTORY");
    }

    QString readLog() const
    {
        QFile file(log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir announcements;
    QString log;
};

} // namespace

TEST_F(NdiCameraTest, TheStudioCameraShowsInCam3AndItsPresetsReachTheCamera)
{
    NdiSender studio, truck;
    ASSERT_TRUE(studio.start(announcements.path(), "STUDIO", "PTZ Cam", log, true));
    ASSERT_TRUE(truck.start(announcements.path(), "TRUCK", "Replay", folder.filePath("truck.log"), false));

    window->resize(1900, 1060);
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(apptest::viewLaidOut(view));
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    NormalItem* tile = renderer->item(LayoutType::Cam, 2);
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !tile->gearRect().isEmpty(); }));
    auto entry = [&](const char* section) {
        return manager.jsonObject().value(section).toObject().value("CAM 3").toObject();
    };
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CAM 3"));
    // CAM 3's picture, read back from PROGRAM (which shows CAM 3).
    auto tileUpright = [&](QString* why) {
        return waitUntil([&] {
            const QImage shot = view->grabPicture(2000);
            if (shot.isNull())
                return false;
            const double ratio = double(shot.width()) / view->width();
            const QRectF p = QRectF(renderer->programRect());
            const QRect area(int(p.x() * ratio) + 2, int(p.y() * ratio) + 2, int(p.width() * ratio) - 4,
                             int(p.height() * ratio) - 4);
            return enginetest::quadrantsUpright(shot.copy(area), why, 60);
        }, 20000);
    };

    bool ran = false;
    apptest::answerNextModal([&](QWidget* modal) {
        ran = true;
        auto finish = qScopeGuard([&] { modal->close(); });
        ASSERT_EQ(modal, dialog);
        EXPECT_EQ(dialog->windowTitle(), "CAM 3");
        CameraConfig* camera = dialog->form()->cameraConfig;
        ComboBox* kinds = camera->inputType();
        kinds->setFocus();
        while (kinds->currentIndex() < CameraConfig::Network)
            QTest::keyClick(kinds, Qt::Key_Down);
        ASSERT_EQ(kinds->currentText(), "Network Stream");
        NetworkConfig* page = camera->form()->networkConfig;
        Ui_NetworkConfig* ui = page->form();
        ui->networkList->setFocus();
        while (ui->networkList->currentIndex() < NetworkConfig::Ndi)
            QTest::keyClick(ui->networkList, Qt::Key_Down);
        ASSERT_EQ(ui->stackedWidget->currentWidget(), ui->ndi);

        // The search finds both senders. Machines are grouped by host, and both run on
        // 127.0.0.1: one row, named after the later of the two, lists both sources.
        QTest::mouseClick(ui->refresh, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
            if (ui->ndiNames->count() == 1 && !ui->ndiNames->currentItem())
                clickRow(ui->ndiNames, 0);
            return ui->ndiInputs->count() == 2;
        }, 15000)) << ui->ndiNames->count() << " machines, " << ui->ndiInputs->count() << " sources";
        ASSERT_EQ(ui->ndiNames->count(), 1);
        EXPECT_TRUE(ui->ndiNames->item(0)->text() == "STUDIO" || ui->ndiNames->item(0)->text() == "TRUCK")
            << qPrintable(ui->ndiNames->item(0)->text());
        const int camRow = rowOf(ui->ndiInputs, "PTZ Cam");
        ASSERT_GE(camRow, 0);
        EXPECT_GE(rowOf(ui->ndiInputs, "Replay"), 0);
        clickRow(ui->ndiInputs, camRow);
        EXPECT_EQ(entry("CAMERA").value("TYPE").toString(), "NDI");
        EXPECT_EQ(entry("CAMERA").value("SOURCE").toString(), "STUDIO (PTZ Cam)");
        QString why;
        EXPECT_TRUE(tileUpright(&why)) << "the camera's picture in CAM 3: " << qPrintable(why);

        // A multichannel input for its sound shows its channel entries.
        ui->audioList->addItem(multichannelInterface().name, QVariant::fromValue(multichannelInterface()));
        EXPECT_TRUE(ui->channels->isHidden());
        ui->audioList->setFocus();
        while (ui->audioList->currentIndex() < ui->audioList->count() - 1)
            QTest::keyClick(ui->audioList, Qt::Key_Down);
        ASSERT_EQ(ui->audioList->currentText(), "Stage Interface 8x8");
        EXPECT_FALSE(ui->channels->isHidden());
        EXPECT_EQ(ui->channels->count(), 4);
        EXPECT_EQ(ui->channels->itemText(1), "3-4");
        ui->channels->setFocus();
        QTest::keyClick(ui->channels, Qt::Key_Down);
        EXPECT_EQ(ui->channels->currentText(), "3-4");
        ui->audioList->setFocus();
        QTest::keyClick(ui->audioList, Qt::Key_Home);
        EXPECT_EQ(ui->audioList->currentText(), "NDI");
        EXPECT_TRUE(ui->channels->isHidden()) << "the source's own sound has no channel entries";
        EXPECT_TRUE(tileUpright(&why)) << "the picture stays: " << qPrintable(why);

        // PTZ: the slot steers the camera through its NDI source.
        MediaGroup* cam3 = slot(LayoutType::Cam, 2);
        ASSERT_TRUE(waitUntil([&] { return cam3->ptzSetting().type == PtzSettings::LINK_NDI; }, 20000))
            << "the camera said it can be steered";
        QTabWidget* tabs = camera->form()->tabWidget;
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(1).center());
        ASSERT_EQ(tabs->currentIndex(), 1);
        Ui_PtzConfig* ptz = camera->form()->ptzWidget->form();
        EXPECT_EQ(ptz->portList->currentText(), "NDI");
        ptz->presetList->setCurrentRow(1);
        ptz->presetName->setFocus();
        QTest::keyClicks(ptz->presetName, "Wide");
        QTest::mouseClick(ptz->presetSet, Qt::LeftButton);
        EXPECT_EQ(ptz->presetList->item(1)->text(), "2 - Wide");
        const QRegularExpression stored("ptz STUDIO \\(PTZ Cam\\) op=5 .*preset=1\\b");
        EXPECT_TRUE(waitUntil([&] { return stored.match(readLog()).hasMatch(); }, 10000)) << qPrintable(readLog());
        clickRow(ptz->presetList, 3);
        const QRegularExpression recalled("ptz STUDIO \\(PTZ Cam\\) op=6 .*preset=3\\b");
        EXPECT_TRUE(waitUntil([&] { return recalled.match(readLog()).hasMatch(); }, 10000)) << qPrintable(readLog());
        clickRow(ptz->presetList, 1);
        EXPECT_EQ(ptz->presetName->text(), "Wide");
        const QRegularExpression back("ptz STUDIO \\(PTZ Cam\\) op=6 .*preset=1\\b");
        EXPECT_TRUE(waitUntil([&] { return back.match(readLog()).hasMatch(); }, 10000)) << qPrintable(readLog());
        EXPECT_FALSE(QFile::exists(folder.filePath("truck.log"))) << "the other machine's sender got no call";
        QTest::mouseClick(dialog->form()->pushButton, Qt::LeftButton);
    });
    const QPoint gear = tile->gearRect().center();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, gear);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, gear);
    ASSERT_TRUE(waitUntil([&] { return ran && !dialog->isVisible(); }, 60000));

    EXPECT_EQ(entry("PTZ").value("PTZ_TYPE").toInt(), int(PtzSettings::LINK_NDI));
    EXPECT_EQ(entry("PTZ").value("PRESET").toObject().value("1").toString(), "Wide");
    media->clearItems();
}
