// The transition panels and the transition browser over a running engine (frames by hand under
// Xvfb): the built-in rows and the stored lists, a chosen row handed to its bus, stingers locking
// the duration to their clip, the remembered duration, rebuilding for a new format, the browser's
// lists, filter, tabs and OK/Cancel with the stinger clip; the PTZ panel recalling presets on a
// camera served on 127.0.0.1; the usage gauges and the connection count.
#include "app/contents/ContentsListSetting.h"
#include "app/control/Model.h"
#include "app/inputs/MediaGroup.h"
#include "app/studio/library/MovieItem.h"
#include "app/switcher/PTZWidget.h"
#include "app/switcher/StingerEditor.h"
#include "app/switcher/SystemUsageWidget.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/TransitionWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/EngineWindowFixture.h"
#include "app/tests/PanelTestSupport.h"
#include "libcamctl/link/PtzControl.h"
#include "libcamctl/ptz/PtzCommand.h"
#include "libcamctl/registry/PtzManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/progress/RoundProgressBar.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <atomic>

using apptest::waitUntil;
using paneltest::TestTransition;

namespace {

QStringList rowNames(QListWidget* list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->text();
    return names;
}

QStringList visibleNames(QListWidget* list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        if (!list->item(row)->isHidden())
            names << list->item(row)->text();
    return names;
}

// A copy of a built-in scene under name in dir (a file of the user's own).
QString userScene(const QTemporaryDir& dir, const QString& name, const char* builtIn = "CubeUp")
{
    const QString path = dir.filePath(name + ".ksprj");
    QFile::remove(path);
    QFile::copy(QStringLiteral(":/resources/contents/transitions/%1.ksprj").arg(QLatin1String(builtIn)), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// A source that steers its own camera, as an NDI source with PTZ does; it keeps the commands.
class SteeredSource : public enginetest::SolidSource {
public:
    SteeredSource(MediaPreset& preset, std::vector<PtzCommand>* heard) : SolidSource(preset, Qt::green, 160, 90), m_heard(heard) {}
    bool isSupportPtz() const override { return true; }
    void ptzCommand(const PtzCommand& command) override { m_heard->push_back(command); }

private:
    std::vector<PtzCommand>* m_heard;
};

void setContents(const QString& key, const QStringList& files)
{
    ContentsListSetting::store(key, files);
}

} // namespace

class TransitionPanelTest : public apptest::EngineWindowTest {
protected:
    void SetUp() override
    {
        apptest::EngineWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(files.isValid());
    }
    void quiet() override
    {
        for (GfxTransition* bus : engine->transitions())
            bus->setTransition(nullptr);
    }
    Variant* v(int commandType, int layoutType = LayoutType::Switcher, int index = 0) const
    {
        return model->variant(commandType, layoutType, index);
    }
    std::unique_ptr<TransitionWidget> panel(int layer)
    {
        auto p = std::make_unique<TransitionWidget>();
        p->setTransitionLayer(layer);
        return p;
    }
    // Drags the duration slider with the mouse until it shows ticks.
    bool dragDuration(TransitionWidget* p, int ticks)
    {
        Slider* slider = p->form()->durationSlider;
        p->resize(400, 110);
        p->show();
        if (!QTest::qWaitForWindowExposed(p))
            return false;
        const int y = slider->height() / 2;
        const QPoint start(2, y);
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, start);
        for (int x = 0; x < slider->width() && slider->value() != ticks; ++x) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider->mapToGlobal(QPoint(x, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, y));
        return slider->value() == ticks;
    }

    QTemporaryDir files;
};

TEST_F(TransitionPanelTest, BuiltInRowsStoredListsAndTheChosenRowOnItsBus)
{
    auto background = panel(0);
    EXPECT_EQ(background->itemCount(), 6);
    QSignalSpy loaded(background.get(), &TransitionWidget::loaded);
    background->loadItems();
    EXPECT_EQ(rowNames(background->form()->listWidget),
              QStringList({"Fade", "BounceRight", "SlideRight", "CubeRight", "SwingdoorRight", "InsideRight"}));
    EXPECT_EQ(loaded.count(), 6);
    auto keyer = panel(1);
    EXPECT_EQ(keyer->itemCount(), 2);
    keyer->loadItems();
    EXPECT_EQ(rowNames(keyer->form()->listWidget), QStringList({"Fade", "BounceRight"}));

    // The control model's row: the row count selects row 0; the row's transition goes to the bus.
    background->currentRowChange(6);
    ASSERT_EQ(background->form()->listWidget->currentRow(), 0);
    ITransition* fade = TransitionItems::transitionOf(background->currentItem());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(engine->transition(0)->transition(), fade);
    background->currentRowChange(3);
    EXPECT_EQ(engine->transition(0)->transition(), TransitionItems::transitionOf(background->currentItem()));
    keyer->currentRowChange(1);
    EXPECT_EQ(engine->transition(1)->transition(), TransitionItems::transitionOf(keyer->currentItem()));
    background->currentRowChange(9);
    EXPECT_EQ(background->currentItem(), nullptr) << "a row outside the list selects none";

    // Stored lists: a keyer shows the first two of three; a missing first path is skipped and
    // the defaults fill up.
    const QString one = userScene(files, "One"), two = userScene(files, "Two"), three = userScene(files, "Three");
    setContents("Transition_2", {one, two, three});
    setContents("Transition_0", {files.filePath("gone.ksprj"), two});
    auto stored = panel(2);
    stored->loadItems();
    EXPECT_EQ(rowNames(stored->form()->listWidget), QStringList({"One", "Two"}));
    EXPECT_EQ(stored->contentsFiles().size(), 3) << "the third stays in the setting";
    auto again = panel(0);
    again->loadItems();
    EXPECT_EQ(rowNames(again->form()->listWidget),
              QStringList({"Two", "Fade", "BounceRight", "SlideRight", "CubeRight", "SwingdoorRight"}));

    // Taking a panel's transitions down leaves no bus holding them.
    background->clearItems();
    EXPECT_NE(engine->transition(0)->transition(), fade);
    EXPECT_EQ(background->form()->listWidget->count(), 0);
}

TEST_F(TransitionPanelTest, StingersLockTheDurationToTheirClipAndOrdinaryOnesRememberIt)
{
    QSettings().setValue("tq.sting.mediapath", "/clips/sting.mp4");
    QSettings().setValue("tq.long.mediapath", "/clips/long.mp4");
    auto background = panel(0);
    auto* fade = new TestTransition(10);
    auto* sting = new TestTransition(10, 2.35);
    auto* longer = new TestTransition(10, 12.0);
    auto* bare = new TestTransition(10, 1.0);
    background->appendItem(paneltest::itemWith("Fade", fade));
    background->appendItem(paneltest::itemWith("Sting", sting));
    background->appendItem(paneltest::itemWith("Long", longer));
    background->appendItem(paneltest::itemWith("Bare", bare));
    Slider* slider = background->form()->durationSlider;
    QLabel* label = background->form()->durationLabel;

    background->currentRowChange(0);
    EXPECT_EQ(slider->value(), 8) << "the remembered duration's default";
    EXPECT_TRUE(slider->isEnabled());

    background->currentRowChange(1);
    EXPECT_EQ(sting->stingerPath, "/clips/sting.mp4");
    EXPECT_EQ(engine->transition(0)->transition(), sting);
    EXPECT_EQ(slider->maximum(), 23);
    EXPECT_EQ(slider->value(), 23);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(label->text(), "2.3 sec");
    EXPECT_DOUBLE_EQ(engine->transition(0)->timeScale(), 2.3);

    // A duration from the control model cannot move a stinger: the slider's value goes back.
    v(CommandType::DskDuration)->setValue(5);
    background->durationChange(5); // as the switcher panel binds it
    EXPECT_EQ(slider->value(), 23);
    EXPECT_EQ(v(CommandType::DskDuration)->strValue, "23");

    background->currentRowChange(2);
    EXPECT_EQ(sting->stingerPath, "") << "the stinger left gives up its clip";
    EXPECT_EQ(slider->value(), 100);
    EXPECT_EQ(label->text(), "10.0 sec");
    background->currentRowChange(3);
    EXPECT_EQ(slider->value(), 8) << "no clip: the remembered duration";

    // Back to an ordinary transition: range 1-20, enabled, remembered duration; a drag stores it.
    background->currentRowChange(0);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(slider->maximum(), 20);
    ASSERT_TRUE(dragDuration(background.get(), 15));
    EXPECT_EQ(QSettings().value("tq.transition.duration").toInt(), 15);
    EXPECT_EQ(label->text(), "1.5 sec");
    auto next = panel(1);
    next->appendItem(paneltest::itemWith("Fade", new TestTransition(10)));
    next->currentRowChange(0);
    EXPECT_EQ(next->form()->durationSlider->value(), 15) << "read back by the next panel";

    // A keyer follows a duration from the control model without storing it.
    next->durationChange(4);
    EXPECT_EQ(next->form()->durationSlider->value(), 4);
    EXPECT_EQ(QSettings().value("tq.transition.duration").toInt(), 15);
}

// A duration from the control model (a remote line, a macro, a project file) moves the
// background's slider as it moves a keyer's, and sets the bus's take to it; one beyond what the
// slider can set is held to it, and the control value then holds the slider's.
TEST_F(TransitionPanelTest, ADurationFromTheControlModelDoesWhatItNamesOnEveryPanel)
{
    for (int layer : {0, 1}) {
        SCOPED_TRACE(layer);
        auto p = panel(layer);
        p->appendItem(paneltest::itemWith("Fade", new TestTransition(10)));
        p->currentRowChange(0);
        const int layout = layer == 0 ? LayoutType::Switcher : LayoutType::Dsk;
        const int index = layer == 0 ? 0 : layer - 1;
        Variant* duration = v(CommandType::DskDuration, layout, index);
        ASSERT_NE(duration, nullptr);
        // As the switcher panel and the keyer strips bind it.
        QObject::connect(duration, qOverload<int>(&Variant::valueChanged), p.get(), &TransitionWidget::durationChange);
        duration->setValue(15);
        EXPECT_EQ(p->form()->durationSlider->value(), 15);
        EXPECT_EQ(p->form()->durationLabel->text(), "1.5 sec");
        EXPECT_DOUBLE_EQ(engine->transition(layer)->timeScale(), 1.5);
        duration->setValue(2147483647);
        EXPECT_EQ(p->form()->durationSlider->value(), 20) << "held to the slider's range";
        EXPECT_EQ(duration->strValue, "20");
        EXPECT_DOUBLE_EQ(engine->transition(layer)->timeScale(), 2.0);
        QObject::disconnect(duration, nullptr, p.get(), nullptr);
        engine->transition(layer)->setTransition(nullptr);
    }
}

// The panel follows its bus from before it asks: a take that ends just as the bus refuses the
// row chosen during it (its end told while the bus refuses) still hands the row over.
TEST_F(TransitionPanelTest, ATakeEndingAsTheBusRefusesTheRowStillHandsItOver)
{
    // A take that ends as the bus asks whether it plays.
    class EndingTake : public TestTransition {
    public:
        explicit EndingTake(GfxTransition* bus) : m_bus(bus) {}
        int playState() const override
        {
            const int state = TestTransition::playState();
            if (state == Playing && endWhenAsked.exchange(false)) {
                const_cast<EndingTake*>(this)->setPlayState(Stopped);
                m_bus->emitState(GfxTransition::Idle, false, 0.0);
            }
            return state;
        }
        mutable std::atomic<bool> endWhenAsked{false};

    private:
        GfxTransition* m_bus;
    };
    GfxTransition* bus = engine->transition(0);
    auto background = panel(0);
    auto* take = new EndingTake(bus);
    auto* next = new TestTransition(10);
    background->appendItem(paneltest::itemWith("Take", take));
    background->appendItem(paneltest::itemWith("Next", next));
    background->currentRowChange(0);
    ASSERT_EQ(bus->transition(), take);
    take->setPlayState(ITransition::Playing);
    take->endWhenAsked = true;
    background->currentRowChange(1);
    EXPECT_FALSE(take->endWhenAsked) << "the bus asked while the take played";
    EXPECT_TRUE(waitUntil([&] { return bus->transition() == next; })) << "the row handed over after the take";
    bus->setTransition(nullptr);
}

TEST_F(TransitionPanelTest, ReplacingAndRebuildingNeverKeepADestroyedTransition)
{
    auto background = panel(0);
    background->loadItems();
    background->currentRowChange(1);
    int deaths = 0;
    auto* test = new TestTransition(10, -1.0, &deaths);
    background->appendItem(paneltest::itemWith("Test", test));
    ASSERT_EQ(background->form()->listWidget->count(), 7);

    // The browser's replacement takes the current row; the old one is destroyed after its bus
    // holds the new one, and the panel's list is stored.
    MovieItem* cube = TransitionItems::loadItem(":/resources/contents/transitions/CubeLeft.ksprj", {64, 36},
                                                background->listWidgetFont());
    ASSERT_NE(cube, nullptr);
    ITransition* cubeTransition = TransitionItems::createTransition(cube->mediaPath());
    ASSERT_NE(cubeTransition, nullptr);
    TransitionItems::setTransition(cube, cubeTransition);
    background->replaceItem(cube, background->currentItem());
    EXPECT_EQ(background->form()->listWidget->currentRow(), 1);
    EXPECT_EQ(background->currentItem()->text(), "CubeLeft");
    EXPECT_EQ(engine->transition(0)->transition(), cubeTransition);
    const QStringList stored = background->contentsFiles();
    ASSERT_EQ(stored.size(), 6);
    EXPECT_EQ(stored[1], ":/resources/contents/transitions/CubeLeft.ksprj");
    EXPECT_EQ(stored[2], ":/resources/contents/transitions/SlideRight.ksprj");

    // A rebuild for a new format: scene rows get new transitions, the test row (no scene file
    // to rebuild from) is dropped instead of keeping the destroyed object.
    background->form()->listWidget->setCurrentRow(6);
    background->resetItems();
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(background->form()->listWidget->count(), 6);
    for (int row = 0; row < 6; ++row)
        EXPECT_NE(TransitionItems::transitionOf(background->form()->listWidget->item(row)), nullptr);
    EXPECT_EQ(engine->transition(0)->transition(), TransitionItems::transitionOf(background->currentItem()));
}

TEST_F(TransitionPanelTest, BrowserListsFiltersServesItsPanelAndStoresStingerClipsOnOk)
{
    const QString mine = userScene(files, "Mine"), yours = userScene(files, "Yours");
    setContents("Transition", {mine, files.filePath("gone.ksprj"), yours});
    auto* browser = window->findChild<TransitionListWidget*>("transitionList");
    ASSERT_NE(browser, nullptr);
    auto* ui = browser->form();
    EXPECT_EQ(browser->itemCount(), 38);
    browser->loadItems();
    EXPECT_EQ(ui->listWidget->count() + ui->stingerList->count(), 37);
    const QStringList names = rowNames(ui->listWidget);
    ASSERT_EQ(names.size(), 31);
    EXPECT_EQ(names.first(), "BelowLeft");
    EXPECT_EQ(names[28], "UpperRight");
    EXPECT_EQ(names.mid(29), QStringList({"Mine", "Yours"}));
    EXPECT_EQ(rowNames(ui->stingerList),
              QStringList({"Stinger1", "Stinger2", "Stinger3", "Stinger4", "Stinger5", "Stinger6"}));
    EXPECT_EQ(browser->contentsFiles(), QStringList({mine, yours})) << "the missing file dropped out";

    QTest::keyClicks(ui->transitionSearch, "cube");
    EXPECT_EQ(visibleNames(ui->listWidget), QStringList({"CubeDown", "CubeLeft", "CubeRight", "CubeUp"}));
    ui->transitionSearch->clear();
    QTest::keyClicks(ui->transitionSearch, "   ");
    EXPECT_EQ(visibleNames(ui->listWidget).size(), 31);

    // A keyer's panel gets the transitions alone; the background brings the stingers back.
    auto keyer = panel(2);
    keyer->loadItems();
    keyer->currentRowChange(1);
    browser->seCurrentItem(keyer.get(), true);
    EXPECT_EQ(ui->tabWidget->count(), 1);
    EXPECT_EQ(ui->name->text(), "DSK 2");
    ASSERT_NE(ui->listWidget->currentItem(), nullptr);
    EXPECT_EQ(ui->listWidget->currentItem()->text(), "BounceRight");
    // OK on the scene the panel shows already changes nothing.
    QListWidgetItem* before = keyer->currentItem();
    ui->okCancel->button(QDialogButtonBox::Ok)->click();
    EXPECT_FALSE(browser->isReading()) << "nothing to read";
    EXPECT_EQ(keyer->currentItem(), before);

    auto background = panel(0);
    background->loadItems();
    background->currentRowChange(0);
    browser->seCurrentItem(background.get(), true);
    EXPECT_EQ(ui->tabWidget->count(), 2);
    EXPECT_EQ(ui->name->text(), "BKGD");
    EXPECT_EQ(ui->stingerName->text(), "BKGD");

    // Stinger2 with a clip, OK: the clip is stored and the panel shows and applies Stinger2.
    ui->tabWidget->setCurrentIndex(1);
    ui->stingerList->setCurrentRow(1);
    StingerEditor* editor = ui->stingerEditor;
    EXPECT_EQ(editor->currentItem(), ui->stingerList->item(1));
    const QString clip = files.filePath("sting.mp4");
    editor->clipUrl->addItem(clip);
    editor->clipUrl->setFileName(clip);
    EXPECT_TRUE(editor->stingerClear->isVisibleTo(editor));
    ui->okCancel->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(QSettings().value("tq.stinger2.mediapath").toString(), clip);
    EXPECT_EQ(QSettings().value("tq.stinger.lastpath").toString(), files.path());
    EXPECT_EQ(ui->stingerList->item(1)->data(TransitionRole::StingerClip).toString(), clip);
    // The chosen file is read on a worker, then put into the panel.
    ASSERT_TRUE(apptest::waitUntil([&] { return !browser->isReading(); }, 20000));
    ASSERT_NE(background->currentItem(), nullptr);
    EXPECT_EQ(background->currentItem()->text(), "Stinger2");
    EXPECT_TRUE(TransitionItems::isStinger(background->currentItem()));
    ITransition* stinger = TransitionItems::transitionOf(background->currentItem());
    ASSERT_NE(stinger, nullptr);
    EXPECT_TRUE(stinger->isStinger());
    // On the bus once its clip's file has been tried, on a reader thread.
    EXPECT_TRUE(apptest::waitUntil([&] { return engine->transition(0)->transition() == stinger; }, 20000));

    // Reopened, the browser shows Stinger2 in its tab; another clip then Cancel stores nothing.
    browser->seCurrentItem(background.get(), false);
    EXPECT_EQ(ui->tabWidget->currentIndex(), 1);
    EXPECT_EQ(ui->stingerList->currentRow(), 1);
    EXPECT_EQ(editor->clipUrl->fileName(), clip);
    editor->clearUrl();
    editor->clipUrl->addItem(files.filePath("other.mp4"));
    editor->clipUrl->setFileName(files.filePath("other.mp4"));
    ui->okCancel->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(QSettings().value("tq.stinger2.mediapath").toString(), clip);
    browser->seCurrentItem(background.get(), false);
    EXPECT_EQ(editor->clipUrl->fileName(), clip) << "the previous clip shows again";

    browser->clearItems();
}

TEST_F(TransitionPanelTest, PresetsRecallOnTheCamerasLinkAndTheFirstLinkedCameraStarts)
{
    QTcpServer camera;
    ASSERT_TRUE(camera.listen(QHostAddress::LocalHost, 0));
    PtzManager registry;
    PtzSettings settings = PtzManager::defaultSetting();
    settings.type = PtzSettings::LINK_TCP;
    settings.portName = QStringLiteral("127.0.0.1");
    settings.port = camera.serverPort();
    settings.protocol = VISCA;
    settings.address = 1;
    settings.presets.insert(4, QStringLiteral("Wide"));
    settings.snapshots.insert(2, QPixmap(1920, 1080));
    auto* link = new PtzControl;
    ASSERT_TRUE(link->openSerialPort(settings));
    registry.addPtzControl(link);
    ASSERT_TRUE(camera.waitForNewConnection(2000));
    QTcpSocket* peer = camera.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    QByteArray received;
    auto readAll = [&](int bytes) {
        return waitUntil([&] {
            received += peer->readAll();
            return received.size() >= bytes;
        }, 3000);
    };

    MediaGroup* cam2 = inputs->itemOfType(LayoutType::Cam, 1);
    cam2->setPtzSetting(settings, false);
    // CAM 3 is an NDI source that steers its camera itself.
    std::vector<PtzCommand> steered;
    engine->registry()->setCreator(EnumType::MediaNdi,
                                   [&steered](MediaPreset& p) -> Media* { return new SteeredSource(p, &steered); });
    MediaPreset ndi(preset);
    ndi.mediaInfo()->kind = EnumType::MediaNdi;
    ndi.mediaInfo()->url = QStringLiteral("CAMERA (PTZ)");
    Media* steering = engine->createMedia(&owner, ndi, false);
    ASSERT_NE(steering, nullptr);
    sources.push_back(steering);
    MediaGroup* cam3 = inputs->itemOfType(LayoutType::Cam, 2);
    cam3->setMedia(steering);
    cam3->createMedia(steering); // as the engine's texture report does
    ASSERT_EQ(cam3->ptzSetting().type, PtzSettings::LINK_NDI);

    PTZWidget ptz;
    ptz.resize(800, 400);
    ptz.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ptz));
    EXPECT_EQ(ptz.cameraList()->count(), SlotCount::Cam);
    EXPECT_EQ(ptz.cameraList()->item(1)->text(), "Camera 2");

    // Only the second camera has a link: the first recall, a second after start, goes to it
    // alone.
    ptz.initialize();
    EXPECT_EQ(ptz.camera(), 0);
    ASSERT_TRUE(readAll(7));
    EXPECT_EQ(received.toHex(' '), "81 01 04 3f 02 00 ff");
    EXPECT_TRUE(steered.empty()) << "NDI sources get no first recall";
    received.clear();

    // CAM 2's presets: the named one, the stretched snapshot, the drawn numbers.
    ptz.cameraList()->setCurrentRow(1);
    ListWidget* presets = ptz.presetList();
    ASSERT_EQ(presets->count(), 16);
    EXPECT_EQ(presets->item(4)->text(), "5 - Wide");
    EXPECT_EQ(presets->item(4)->data(Qt::UserRole).toString(), "Wide");
    EXPECT_EQ(presets->item(6)->text(), "7");
    EXPECT_EQ(presets->item(2)->icon().availableSizes().value(0), QSize(140, 78));
    QTest::keyClicks(ptz.findChild<SearchLineEdit*>("lineEdit"), "wide");
    EXPECT_EQ(visibleNames(presets), QStringList({"5 - Wide"}));
    ptz.findChild<SearchLineEdit*>("lineEdit")->clear();

    // A double click on the preset captioned 4 recalls 3 (VISCA), then 4 (Pelco-D).
    auto doubleClick = [&](int row) {
        const QPoint at = presets->visualItemRect(presets->item(row)).center();
        QTest::mouseClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(presets->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(3);
    ASSERT_TRUE(readAll(7));
    EXPECT_EQ(received.toHex(' '), "81 01 04 3f 02 03 ff");
    EXPECT_EQ(cam2->ptzSetting().currentPreset, 3);
    received.clear();

    PtzSettings pelco = cam2->ptzSetting();
    pelco.protocol = PELCO_D;
    pelco.address = 2;
    cam2->setPtzSetting(pelco, false);
    ptz.cameraChange(1);
    doubleClick(3);
    ASSERT_TRUE(readAll(7));
    EXPECT_EQ(received.toHex(' '), "ff 02 00 07 00 04 0d");
    received.clear();

    // The NDI source gets the preset through itself, with address 0.
    ptz.cameraChange(2);
    doubleClick(3);
    ASSERT_EQ(steered.size(), 1u);
    EXPECT_EQ(steered[0].type, int(PtzCommand::PRESET_RECALL));
    EXPECT_EQ(steered[0].preset, 3);
    EXPECT_EQ(steered[0].address, 0);
    EXPECT_EQ(cam3->ptzSetting().currentPreset, 3);
    // Recalling the current preset again sends again.
    doubleClick(3);
    EXPECT_EQ(steered.size(), 2u);

    // A camera without a link and without an NDI source: nothing is sent.
    ptz.cameraChange(0);
    EXPECT_EQ(presets->item(4)->text(), "5");
    ptz.presetGo(3, 0);
    EXPECT_FALSE(readAll(1));
}

TEST_F(TransitionPanelTest, UsageGaugesFollowTheSamplersFlagsAndTheSlotsConnectionsAreCounted)
{
    SystemUsageWidget usage;
    usage.buildGauges(UsageCpu | UsageMemory | UsageNetwork | UsageNetworkDownload | UsageNetworkUpload |
                          UsageDiskRead | UsageDiskWrite,
                      nullptr, 1000000, QString());
    QStringList names;
    for (RoundProgressBar* gauge : usage.findChildren<RoundProgressBar*>())
        names << gauge->objectName();
    EXPECT_EQ(names, QStringList({"cpuUsage", "memUsage", "netConnections", "netRecvUsage", "netSendUsage",
                                  "diskReadUsage", "diskWriteUsage"}));

    // Remote streams, NDI sources and "rtmp://" movies count; "RTMP://" and empty slots do not.
    struct Case {
        int kind;
        const char* url;
    };
    const Case cases[] = {{EnumType::MediaRemote, "remote"},
                          {EnumType::MediaNdi, "ndi"},
                          {EnumType::MediaStream, "rtmp://127.0.0.1/live/a"},
                          {EnumType::MediaStream, "RTMP://127.0.0.1/live/b"},
                          {EnumType::MediaStream, "/clips/c.mp4"}};
    int index = 0;
    for (const Case& c : cases) {
        source(LayoutType::Cam, index, Qt::red);
        MediaPreset* p = inputs->itemOfType(LayoutType::Cam, index)->mediaPreset();
        ASSERT_NE(p, nullptr);
        p->mediaInfo()->kind = c.kind;
        p->mediaInfo()->url = QString::fromLatin1(c.url);
        ++index;
    }
    EXPECT_EQ(SystemUsageWidget::connectionCount(), 3);
    QSignalSpy counts(&usage, &SystemUsageWidget::connectionChanged);
    ASSERT_TRUE(counts.wait(2500)) << "every second, gauge or not";
    EXPECT_EQ(counts.first().first().toInt(), 3);

    // Twelve connections show as the gauge's maximum of ten.
    for (int i = index; i < index + 9; ++i) {
        source(LayoutType::Cam, i, Qt::blue);
        inputs->itemOfType(LayoutType::Cam, i)->mediaPreset()->mediaInfo()->kind = EnumType::MediaNdi;
    }
    EXPECT_EQ(SystemUsageWidget::connectionCount(), 12);
    auto* net = usage.findChild<RoundProgressBar*>("netConnections");
    ASSERT_NE(net, nullptr);
    usage.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&usage));
    usage.connectCheck();
    EXPECT_DOUBLE_EQ(net->value(), 10.0);

    // The real sampler: without a GPU sampler no GPU gauges.
    SystemUsageWidget real;
    real.initialize();
    ASSERT_NE(real.systemUsage(), nullptr);
    const bool gpu = real.systemUsage()->usageTypes() & UsageGpu;
    EXPECT_EQ(real.findChild<RoundProgressBar*>("gpuUsage") != nullptr, gpu);
    EXPECT_NE(real.findChild<RoundProgressBar*>("cpuUsage"), nullptr);
}
