// The recording and streaming switches driving a real engine (frames rendered by hand under
// Xvfb): the configured recording is written to its folder and decodes, its running time
// shows once the encoder reports the start; a recording folder that cannot be made puts the
// switch back with "Cannot start recording."; streaming reaches an RTMP server on 127.0.0.1.

#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingSetup.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/EngineWindowFixture.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "testsupport/MediaFixtures.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

using apptest::RecordingDelegate;
using namespace enginetest;

namespace {

class OutputEngineTest : public apptest::EngineWindowTest {
protected:
    void SetUp() override
    {
        apptest::EngineWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        window->initModelBinding();
        source(LayoutType::Cam, 0, Qt::red);
        v(CommandType::SwitcherSelectPgm, LayoutType::Switcher)->setValue(QString("CAM 1"));
        dispatcher->addNetworkDelegate(&heard);
    }

    void quiet() override
    {
        engine->stopRecording();
        engine->stopStreaming();
    }

    Variant* v(int commandType, int layoutType = LayoutType::System, int index = 0) const
    {
        return model->variant(commandType, layoutType, index);
    }
    bool tickUntil(const std::function<bool()>& cond, int maxFrames = 400)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (!tick())
                return false;
            if (cond())
                return true;
            QThread::msleep(5);
        }
        return cond();
    }
    // Answers the next message box with Ok and keeps its text.
    void answerMessage(QString* text)
    {
        apptest::answerNextModal([text](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                *text = box->text();
                box->accept();
            }
        });
    }
};

QJsonObject firstStream(const QString& file)
{
    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object();
    return probe.value("streams").toArray().at(0).toObject();
}

TEST_F(OutputEngineTest, RecordingWritesTheProgramAndAFolderThatCannotBeMadeIsTold)
{
    auto dir = tqtest::scratchDir();
    std::unique_ptr<CodecPreset> profile(mp4Profile(dir->path(), kW, kH, "rec %C"));
    window->recordingSetupDialog()->setCodecPresets({*profile});
    v(CommandType::Recording)->setValue(true);
    ASSERT_TRUE(tickUntil([this] { return !window->form()->recordingTime->isHidden(); }))
        << "the running time shows once the encoder has started";
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(tick());
    v(CommandType::Recording)->setValue(false);
    EXPECT_TRUE(window->form()->recordingTime->isHidden());
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QJsonObject video = firstStream(dir->path() + "/" + files.first());
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("width").toInt(), kW);
    EXPECT_GT(video.value("nb_frames").toString().toInt(), 10);

    // A folder below a plain file can never be made.
    QFile plain(dir->path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    std::unique_ptr<CodecPreset> blocked(mp4Profile(plain.fileName() + "/sub", kW, kH, "rec %C"));
    window->recordingSetupDialog()->setCodecPresets({*blocked});
    heard.records.clear();
    QString message;
    answerMessage(&message);
    v(CommandType::Recording)->setValue(true);
    ASSERT_TRUE(tickUntil([&message] { return !message.isEmpty(); }));
    EXPECT_EQ(message, "Cannot start recording.");
    EXPECT_EQ(v(CommandType::Recording)->strValue, "0");
    const auto records = heard.of(CommandType::Recording);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front().strValue, "1");
    EXPECT_EQ(records.back().strValue, "0");
    EXPECT_TRUE(window->form()->recordingTime->isHidden());
}

TEST_F(OutputEngineTest, StreamingReachesAnRtmpServerOnTheLoopback)
{
    auto dir = tqtest::scratchDir();
    RtmpReceiver receiver;
    ASSERT_TRUE(receiver.start(dir->path()));
    std::unique_ptr<CodecPreset> profile(mp4Profile(QString(), kW, kH, "s"));
    *profile->container() = "flv";
    profile->local()->enabled = false;
    profile->streaming()->enabled = true;
    profile->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(receiver.port);
    profile->streaming()->key = "remote";
    window->streamingSetupDialog()->setCodecPresets({*profile});
    v(CommandType::Streaming)->setValue(true);
    ASSERT_TRUE(tickUntil([this] { return !window->form()->streamingTime->isHidden(); }));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(tick());
    v(CommandType::Streaming)->setValue(false);
    EXPECT_TRUE(window->form()->streamingTime->isHidden());
    const QString file = dir->path() + "/rec/remote.flv";
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).size() > 0; }, 5000));
    QThread::msleep(300);
    const QJsonObject video = firstStream(file);
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("width").toInt(), kW);
}

} // namespace

TEST_F(OutputEngineTest, ARecordingAndAGrabSetUpInTheirDialogsAreStartedByTheMainWindowsButtons)
{
    QTemporaryDir profiles;
    ContentsSettings folders;
    folders.codecProfilesPath = profiles.path();
    CodecManager store(folders);
    CodecPreset mjpeg;
    mjpeg.videoCodec()->codec = "MJPEG";
    mjpeg.videoCodec()->width = 320;
    mjpeg.videoCodec()->height = 180;
    mjpeg.videoCodec()->frameRate = 25.0;
    mjpeg.videoCodec()->bitRate = 25000;
    mjpeg.videoCodec()->keyFrame = 0;
    mjpeg.audioCodec()->codec = "PCM";
    mjpeg.audioCodec()->sampleRate = 48000;
    mjpeg.audioCodec()->bitRate = 0;
    ASSERT_TRUE(store.write(mjpeg));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto dir = tqtest::scratchDir();
    auto typeInto = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    };
    auto choose = [](QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < list->count() && list->currentIndex() < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        return index >= 0 && list->currentIndex() == index;
    };

    // "Recording": folder, MOV, the MJPEG preset, "Main", "+", Close.
    bool set = false;
    apptest::answerNextModal([&](QWidget* modal) {
        if (auto* setup = qobject_cast<RecordingSetup*>(modal)) {
            Ui_RecordingForm& ui = *setup->form();
            typeInto(ui.folder, dir->path() + "/rec");
            set = choose(ui.containerList, "MOV") &&
                  choose(ui.encoderList->form()->presetList, CodecManager::namingFromPreset(&mjpeg));
            typeInto(ui.fileTag, "%P %C_%R");
            typeInto(ui.presetName, "Main");
            QTest::mouseClick(ui.addPreset, Qt::LeftButton);
            QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        }
        if (modal->isVisible())
            modal->close();
    });
    QTest::mouseClick(window->form()->recordingConfig, Qt::LeftButton);
    ASSERT_TRUE(set);
    ASSERT_EQ(window->recordingSetupDialog()->codecPresets().size(), 1);

    QTest::mouseClick(window->form()->recording, Qt::LeftButton);
    ASSERT_TRUE(tickUntil([this] { return !window->form()->recordingTime->isHidden(); }));
    for (int i = 0; i < 75; ++i) // 3 s
        ASSERT_TRUE(tick());
    QTest::mouseClick(window->form()->recording, Qt::LeftButton);
    EXPECT_EQ(v(CommandType::Recording)->strValue, "0");
    const QStringList files = QDir(dir->path() + "/rec").entryList(QDir::Files);
    ASSERT_EQ(files, QStringList({"Main MJPEG_320x180.mov"}));
    const QString file = dir->path() + "/rec/" + files[0];
    const QJsonObject video = firstStream(file);
    EXPECT_EQ(video.value("codec_name").toString(), "mjpeg");
    EXPECT_EQ(video.value("width").toInt(), 320);
    EXPECT_EQ(video.value("height").toInt(), 180);
    EXPECT_TRUE(tqtest::ffmpeg({"-v", "error", "-i", file, "-f", "null", "-"})) << "the file decodes";

    // "Grab": png, "Cam", "%P %S", a folder one level below an existing one; the button twice.
    const QString grabs = dir->path() + "/grabs";
    apptest::answerNextModal([&](QWidget* modal) {
        if (auto* setup = qobject_cast<ImageSetup*>(modal)) {
            Ui_RecordingForm& ui = *setup->form();
            typeInto(ui.folder, grabs);
            choose(ui.containerList, "png");
            typeInto(ui.fileTag, "%P %S");
            typeInto(ui.presetName, "Cam");
            QTest::mouseClick(ui.addPreset, Qt::LeftButton);
            QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        }
        if (modal->isVisible())
            modal->close();
    });
    QTest::mouseClick(window->form()->grabConfig, Qt::LeftButton);
    ASSERT_EQ(window->imageSetupDialog()->presets().size(), 1);
    for (int grab = 1; grab <= 2; ++grab) {
        QTest::mouseClick(window->form()->grab, Qt::LeftButton);
        ASSERT_TRUE(tickUntil([&] { return QDir(grabs).entryList(QDir::Files).size() == grab; }, 100)) << grab;
    }
    EXPECT_EQ(QDir(grabs).entryList(QDir::Files, QDir::Name), QStringList({"Cam PROGRAM 2.png", "Cam PROGRAM.png"}));
    EXPECT_EQ(QImage(grabs + "/Cam PROGRAM.png").size(), QSize(kW, kH)) << "the program's size";
}
