// The switcher panel's parts as the operator works them, without an engine: the strips' buttons
// and the T-bar move their control values and follow them back without loops, the enabled
// states the dispatcher relies on, the T-bar's first-value rule, where it was grabbed, forced end
// value and wheel, and the keyers' media lists with their untranslated values.
#include "app/control/Model.h"
#include "app/switcher/DskWidget.h"
#include "app/switcher/SwitcherButton.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/TransitionWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/ControlFixture.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPushButton>
#include <QSignalSpy>
#include <QListWidgetItem>
#include <QTest>
#include <QWheelEvent>

#include <tuple>
#include <vector>

using apptest::RecordingDelegate;

namespace {

// Shows a real VideoMixerWidget bound to the control model and records what the dispatcher passes
// to its network delegates. The tests work from either end: they click a widget and read the value
// through v(), or set the value and look at the widget. In both directions the number of entries
// in heard shows whether one action caused one command or an echo.
class SwitcherPanelTest : public apptest::ControlTest {
protected:
    void SetUp() override
    {
        apptest::ControlTest::SetUp();
        panel = std::make_unique<VideoMixerWidget>();
        panel->initModelBinding();
        panel->resize(440, 560);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // Registered after the panel is bound and shown, so the records start with the test's own
        // actions.
        dispatcher->addNetworkDelegate(&heard);
    }
    // Undoes SetUp in reverse: the dispatcher drops its pointer to heard first, then the panel
    // goes while the base fixture's objects still stand.
    void TearDown() override
    {
        dispatcher->removeNetworkDelegate(&heard);
        panel.reset();
        apptest::ControlTest::TearDown();
    }
    template <typename T> T* find(const char* name) const
    {
        T* widget = panel->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    SwitcherMixerWidget* strip() const { return panel->switcherMixerWidget(); }

    std::unique_ptr<VideoMixerWidget> panel;
    // Handed to the dispatcher by address, so it must stay registered no longer than the fixture
    // lives. Tests clear its records before an action to count that action alone.
    RecordingDelegate heard;
};

// Sends a real press and release to the middle of the button, so the widget's own mouse handling
// and its enabled state decide the outcome. Calling setChecked would bypass both.
void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

} // namespace

// Runs each kind of control in both directions and counts the commands, since a widget and a value
// that follow each other could easily loop. The last column of the table says whether the
// dispatcher lets the new value stand.
TEST_F(SwitcherPanelTest, ButtonsSetTheirValuesOnceAndFollowThemBack)
{
    using namespace CommandType;
    SwitcherMixerWidget* s = strip();
    // Without an engine the dispatcher refuses AUTO and the keyers (no source) and puts the
    // value back: the button follows it back.
    const std::vector<std::tuple<QPushButton*, int, int, int, bool>> toggles = {
        {s->findChild<QPushButton*>("switcher_bkgd_btn"), SwitcherBkgd, LayoutType::Switcher, 0, true},
        {s->findChild<QPushButton*>("switcher_ftb_btn"), SwitcherFtb, LayoutType::Switcher, 0, true},
        {s->findChild<QPushButton*>("switcher_auto_btn"), SwitcherAuto, LayoutType::Switcher, 0, false},
        {s->findChild<QPushButton*>("bkgd_auto_btn"), DskAuto, LayoutType::Switcher, 0, false},
        {panel->dskWidgets()[0]->ui.dskPreview, DskSelectPreview, LayoutType::Dsk, 0, false},
        {panel->dskWidgets()[1]->ui.dskTake, DskTake, LayoutType::Dsk, 1, false},
        {panel->dskWidgets()[3]->ui.dskAuto, DskAuto, LayoutType::Dsk, 3, false},
    };
    for (const auto& [button, command, layout, index, accepted] : toggles) {
        ASSERT_NE(button, nullptr);
        SCOPED_TRACE(qPrintable(button->objectName()));
        Variant* value = v(command, layout, index);
        ASSERT_NE(value, nullptr);
        // Read rather than assumed, so the expectations hold whichever state a button starts in.
        const bool before = button->isChecked();
        EXPECT_EQ(value->strValue.toInt() != 0, before) << "the button mirrors its value from the start";
        heard.records.clear();
        click(button);
        // An accepted button that starts unchecked ends checked with the value "1" and one record.
        // A refused one ends unchecked with "0" and two records, the change and its reversal.
        const bool after = accepted ? !before : before;
        EXPECT_EQ(button->isChecked(), after);
        EXPECT_EQ(value->strValue, after ? "1" : "0");
        EXPECT_EQ(heard.of(command).size(), accepted ? 1u : 2u) << "the change (and the refusal), no echo";
        // A refused value already stands at its old state, so the way back below would have no
        // change to show.
        if (!accepted)
            continue;
        // The value set from outside (a macro, a remote client) moves the button, once.
        heard.records.clear();
        value->setValue(before);
        EXPECT_EQ(button->isChecked(), before);
        EXPECT_EQ(heard.of(command).size(), 1u);
    }

    // The TAKE buttons send triggers; a trigger set from outside clicks the button on screen.
    QPushButton* take = s->takeBtn();
    heard.records.clear();
    click(take);
    EXPECT_EQ(heard.of(SwitcherTake).size(), 1u);
    // Created after the first click, so it sees just the click that the model's trigger causes.
    QSignalSpy clicked(take, &QPushButton::clicked);
    heard.records.clear();
    emit v(SwitcherTake)->clicked();
    // The button's clicked signal comes later, from the event loop, once the animated press is let
    // go. Checking straight after the emit would find nothing.
    ASSERT_TRUE(clicked.wait(1000));
    EXPECT_EQ(heard.of(SwitcherTake).size(), 1u) << "the animated click sends the trigger once";
    heard.records.clear();
    click(s->bkgdTakeBtn());
    EXPECT_EQ(heard.of(DskTake).size(), 1u);
    // The background strip shares the DskTake command with the keyers, and the layout type tells
    // them apart.
    EXPECT_EQ(heard.of(DskTake).front().layoutType, LayoutType::Switcher);

    // The T-bar follows its value and a value set from the model comes back to nobody.
    ::SwitcherSlider* tbar = s->switcherSlider();
    heard.records.clear();
    // CommandType is spelled out because the using directive makes the bare name ambiguous between
    // the command and the widget class. The class is reached with a leading :: for the same
    // reason.
    v(CommandType::SwitcherSlider)->setValue(40);
    EXPECT_EQ(tbar->value(), 40);
    EXPECT_EQ(heard.of(CommandType::SwitcherSlider).size(), 1u);
    EXPECT_FALSE(tbar->isFirstValue());

    // Transition choice and duration of a keyer follow values 30 and 31.
    TransitionWidget* keyer = panel->dskWidgets()[2]->ui.dskTransitionList;
    // The rows must exist before the value is set, as a list widget cannot select row 1 while it
    // is empty.
    keyer->appendItem(new QListWidgetItem("one"));
    keyer->appendItem(new QListWidgetItem("two"));
    v(DskSelectTransition, LayoutType::Dsk, 2)->setValue(1);
    EXPECT_EQ(keyer->form()->listWidget->currentRow(), 1);
    heard.records.clear();
    // Now the other direction: choosing row 0 in the widget must write "0" to the value and send a
    // single command.
    keyer->form()->listWidget->setCurrentRow(0);
    EXPECT_EQ(v(DskSelectTransition, LayoutType::Dsk, 2)->strValue, "0");
    EXPECT_EQ(heard.of(DskSelectTransition).size(), 1u);
    v(DskDuration, LayoutType::Dsk, 2)->setValue(14);
    EXPECT_EQ(keyer->form()->durationSlider->value(), 14);
}

// A false answer from isEnabled has two meanings here: the control is disabled, or the command is
// not one the panel guards. The test therefore asks both with everything off and with everything
// on.
TEST_F(SwitcherPanelTest, EnabledStatesAnswerTheDispatcher)
{
    using namespace CommandType;
    const QList<DskWidget*>& dsk = panel->dskWidgets();
    ASSERT_EQ(dsk.size(), 4);
    panel->setEnabledAll(false);
    EXPECT_FALSE(strip()->switcherContainer()->isEnabled());
    EXPECT_FALSE(strip()->dskContainer()->isEnabled());
    for (DskWidget* d : dsk)
        EXPECT_FALSE(d->isEnabled());
    EXPECT_FALSE(panel->isEnabled(SwitcherTake, LayoutType::Switcher, 0));
    EXPECT_FALSE(panel->isEnabled(DskAuto, LayoutType::Switcher, 0));
    // A disabled button refuses the operator's click.
    QSignalSpy nothing(strip()->takeBtn(), &QPushButton::clicked);
    click(strip()->takeBtn());
    EXPECT_EQ(nothing.count(), 0);

    panel->setEnabledAll(true);
    // Everything was just enabled, so false here can come only from the command not being guarded.
    EXPECT_FALSE(panel->isEnabled(CommandType::SwitcherSlider, LayoutType::Switcher, 0)) << "the T-bar is never guarded";
    EXPECT_FALSE(panel->isEnabled(DskSelectMedia, LayoutType::Dsk, 0)) << "the media choice is not guarded";
    EXPECT_FALSE(panel->isEnabled(34, LayoutType::Dsk, 0));
    EXPECT_TRUE(panel->isEnabled(SwitcherBkgd, LayoutType::Switcher, 0));
    EXPECT_FALSE(panel->isEnabled(DskTake, LayoutType::Cam, 0)) << "other layouts";

    // The four keyers have list indexes 0 to 3, so a bus of 7 ends at dsk[3] instead of running
    // past the list.
    panel->setEnabled(LayoutType::Dsk, 7, false);
    EXPECT_FALSE(dsk[3]->isEnabled()) << "bus 7 clamps to DSK 4";
    EXPECT_FALSE(panel->isEnabled(DskTake, LayoutType::Dsk, 9));
    // Shows that the clamped call left another keyer alone.
    EXPECT_TRUE(panel->isEnabled(DskTake, LayoutType::Dsk, 2));
    // Index 0 of the Dsk layout reaches the background strip's container, while 7 above reached a
    // keyer widget.
    panel->setEnabled(LayoutType::Dsk, 0, false);
    EXPECT_FALSE(strip()->dskContainer()->isEnabled());
    EXPECT_TRUE(strip()->switcherContainer()->isEnabled()) << "the background transition strip alone";
    panel->setEnabled(LayoutType::Switcher, 0, false);
    EXPECT_FALSE(panel->isEnabled(SwitcherFtb, LayoutType::Switcher, 0));
    // Tries to enable while the switcher strip is off, so a call that wrongly reached the strip
    // would turn the next answer to true.
    panel->setEnabled(LayoutType::Cam, 1, true);
    EXPECT_FALSE(panel->isEnabled(SwitcherFtb, LayoutType::Switcher, 0)) << "other layouts change nothing";
}

// Checks that the list's text is for display while the model keeps the plain slot name, and that
// choosing in the list and setting the value keep the two in step.
TEST_F(SwitcherPanelTest, KeyerMediaListsShowTranslatedNamesAndHoldUntranslatedValues)
{
    DskWidget* first = panel->dskWidgets()[0];
    EXPECT_EQ(first->ui.dskPreview->text(), "DSK 1");
    EXPECT_EQ(panel->dskWidgets()[3]->ui.dskPreview->text(), "DSK 4");
    ComboBox* list = first->ui.dskMediaList;
    // The sum leaves out the audio slots, which a keyer's list does not offer.
    ASSERT_EQ(list->count(), SlotCount::Cam + SlotCount::Clip + SlotCount::Still + SlotCount::Me);
    EXPECT_EQ(list->count(), 36);
    EXPECT_EQ(list->itemText(0), "CAM 1");
    // CLIP 1 at row 24 means the cameras fill rows 0 to 23, which makes row 25 CLIP 2 for the
    // choice below.
    EXPECT_EQ(list->itemText(24), "CLIP 1");
    EXPECT_EQ(list->itemText(35), "M/E 8");
    for (int i = 0; i < list->count(); ++i) {
        EXPECT_FALSE(list->itemText(i).startsWith("AUDIO"));
        // The item data is the row number and so does not depend on the displayed text.
        EXPECT_EQ(list->itemData(i).toInt(), i);
    }
    EXPECT_TRUE(heard.of(CommandType::DskSelectMedia).empty()) << "filling the list sent nothing";

    // The operator picks CLIP 2 in the list: the value holds the untranslated name.
    list->setCurrentIndex(25);
    EXPECT_EQ(v(CommandType::DskSelectMedia, LayoutType::Dsk, 0)->strValue, "CLIP 2");
    // A value the list does not hold leaves it; the value shown already sends nothing back.
    v(CommandType::DskSelectMedia, LayoutType::Dsk, 0)->setValue(QString("AUDIO 1"));
    EXPECT_EQ(list->currentText(), "CLIP 2");
    // A name the list does hold is followed again, so the unknown one before it did not break the
    // binding.
    v(CommandType::DskSelectMedia, LayoutType::Dsk, 0)->setValue(QString("STILL 2"));
    EXPECT_EQ(list->currentText(), "STILL 2");
    heard.records.clear();
    v(CommandType::DskSelectMedia, LayoutType::Dsk, 0)->setValue(QString("STILL 2"));
    EXPECT_TRUE(heard.of(CommandType::DskSelectMedia).empty());
}

// Follows the T-bar through a grab at one end, a drag to the middle, a press beside the handle,
// the painted fill and the wheel. Values run from 0 at the bottom to 100 at the top, and lastEnd
// is 0 or 1 for the end last reached.
TEST_F(SwitcherPanelTest, TBarSendsTheForcedEndValueFlagsTheFirstChangeAndIgnoresTheWheel)
{
    SwitcherSlider* tbar = strip()->switcherSlider();
    ASSERT_GT(tbar->height(), 60);
    std::vector<std::tuple<int, bool, bool>> sent; // value, forced, first
    // The first-value flag is read inside the slot because it holds for the change being reported;
    // after the drag it is already false again.
    QObject::connect(tbar, &SwitcherSlider::valueChanged2, tbar,
                     [&](int value, bool force) { sent.emplace_back(value, force, tbar->isFirstValue()); });
    v(CommandType::SwitcherSlider)->setValue(100);
    ASSERT_EQ(tbar->value(), 100);
    EXPECT_EQ(tbar->lastEnd(), 1);
    // Drops whatever setting the start value sent, so the counts below belong to the grab.
    sent.clear();

    // The operator grabs the handle at the top and draws it down.
    const QPoint grip = tbar->handleRect().center();
    EXPECT_EQ(tbar->handleRect().width(), 90);
    EXPECT_EQ(tbar->handleRect().height(), 18);
    // Pressing the handle at an end sends that end value before any movement.
    QTest::mousePress(tbar, Qt::LeftButton, Qt::NoModifier, grip);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], std::make_tuple(100, true, true)) << "the end value once more, forced, at once";
    EXPECT_EQ(tbar->pressedAt(), 100);
    EXPECT_EQ(v(CommandType::SwitcherSlider)->strValue, "100");
    // A quarter of the handle's travel, which is the groove height less the 18 pixels of the
    // handle. With a groove of 418 pixels a step is 100, so two steps down from 100 land near 50.
    const int step = (tbar->grooveRect().height() - 18) / 4;
    for (int i = 1; i <= 2; ++i) {
        // The event names the left button as held, which makes the movement a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(grip.x(), grip.y() + i * step), tbar->mapToGlobal(grip),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tbar, &move);
    }
    // Released where the last move ended, so the total stays at three: the press and two moves.
    QTest::mouseRelease(tbar, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), grip.y() + 2 * step));
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_LT(std::get<0>(sent[1]), 100);
    EXPECT_FALSE(std::get<1>(sent[1]));
    EXPECT_TRUE(std::get<2>(sent[1])) << "the first change of the grab";
    EXPECT_LT(std::get<0>(sent[2]), std::get<0>(sent[1]));
    EXPECT_FALSE(std::get<2>(sent[2])) << "the second is not";
    // The tolerance absorbs the rounding between pixels and values.
    EXPECT_NEAR(v(CommandType::SwitcherSlider)->strValue.toInt(), 50, 8);
    EXPECT_EQ(tbar->lastEnd(), 1) << "between the ends the last end stays";
    EXPECT_FALSE(tbar->isFirstValue());

    // Pressing the groove away from the handle sends nothing until the value changes.
    v(CommandType::SwitcherSlider)->setValue(0);
    EXPECT_EQ(tbar->lastEnd(), 0);
    sent.clear();
    // At value 0 the handle rests at the bottom, so 20 pixels above it is bare groove.
    const QPoint away(tbar->width() / 2, tbar->handleRect().top() - 20);
    QMouseEvent press(QEvent::MouseButtonPress, away, tbar->mapToGlobal(away), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // With a page step of 0, a press on the groove cannot page the slider to another value. It has
    // to be set before the press is sent.
    tbar->setPageStep(0);
    QApplication::sendEvent(tbar, &press);
    EXPECT_EQ(tbar->pressedAt(), 0) << "where the lever stood when it was pressed";
    QMouseEvent release(QEvent::MouseButtonRelease, away, tbar->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(tbar, &release);
    for (const auto& [value, forced, first] : sent)
        EXPECT_FALSE(forced) << value;
    v(CommandType::SwitcherSlider)->setValue(0);
    sent.clear();

    // The travel fill: from the end last reached to the handle.
    auto blueAt = [tbar](int y) {
        // Renders the widget afresh and samples the middle of the groove at the given height; the
        // limits accept a range of blues rather than one exact colour.
        const QColor c = tbar->grab().toImage().pixelColor(tbar->grooveRect().center().x(), y);
        return c.blue() > 200 && c.red() < 120;
    };
    for (int end : {100, 0}) {
        // The end must be set before 50, because passing through it is what fixes lastEnd and so
        // the side the fill starts from.
        v(CommandType::SwitcherSlider)->setValue(end);
        v(CommandType::SwitcherSlider)->setValue(50);
        const QRect g = tbar->grooveRect(), h = tbar->handleRect();
        // Points halfway between the handle and each groove end, kept 5 pixels inside the edge.
        // With the groove top at 10 and the handle top at 200, above is 107.
        const int above = (g.top() + 5 + h.top()) / 2, below = (h.bottom() + g.bottom() - 5) / 2;
        EXPECT_EQ(blueAt(above), end == 100) << end;
        EXPECT_EQ(blueAt(below), end == 0) << end;
    }
    v(CommandType::SwitcherSlider)->setValue(0);
    sent.clear();

    // The wheel moves nothing, enabled or not.
    for (bool enabled : {true, false}) {
        tbar->setEnabled(enabled);
        const QPointF at = tbar->rect().center();
        // One notch upwards. From 0 this is the direction that could raise the value, whereas a
        // downward turn would look ignored anyway.
        QWheelEvent wheel(at, tbar->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(tbar, &wheel);
        EXPECT_EQ(tbar->value(), 0);
    }
    EXPECT_TRUE(sent.empty());
}

// Compares rendered pixels of small buttons, which need neither the panel nor the control model,
// hence a plain TEST without the fixture.
TEST(SwitcherButtonLooks, CheckedButtonsShowTheirLookAndShareCachedPictures)
{
    // The pixmap cache is shared by the whole process, so pictures left by earlier tests could
    // otherwise be drawn here.
    QPixmapCache::clear();
    QWidget holder;
    holder.resize(200, 60);
    SwitcherButton preview(QStringLiteral("CAM 1"), &holder);
    preview.setObjectName("cam");
    preview.setGeometry(0, 0, 64, 34);
    preview.setCheckable(true);
    preview.setSwitcherType(SwitcherButton::Preview);
    SwitcherButton plain(QStringLiteral("CAM 1"), &holder);
    plain.setObjectName("plain");
    plain.setGeometry(100, 0, 64, 34);
    plain.setCheckable(true);
    holder.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&holder));
    EXPECT_EQ(preview.sizeHint(), QSize(64, 34));

    const QImage normal = preview.grab().toImage();
    preview.setChecked(true);
    const QImage green = preview.grab().toImage();
    // Sampled above the middle of the 34 pixel high button, to read the button's face rather than
    // its text. The margin of 10 asks for a clear tint, not an exact shade.
    const QColor c = green.pixelColor(32, 12);
    EXPECT_GT(c.green(), c.red() + 10) << "the preview look is green";
    EXPECT_NE(normal.pixelColor(32, 12), c);
    // The button stays checked, so changing the type alone must switch the look.
    preview.setSwitcherType(SwitcherButton::Program);
    const QColor r = preview.grab().toImage().pixelColor(32, 12);
    EXPECT_GT(r.red(), r.green() + 10) << "the program look is red";

    plain.setChecked(true);
    const QImage none = plain.grab().toImage();
    EXPECT_EQ(none.pixelColor(32, 17), plain.palette().color(QPalette::Window)) << "a checked button of type 0 draws nothing";

    // A second button of the same name reuses the first one's pictures, text and all.
    SwitcherButton twin(QStringLiteral("OTHER"), &holder);
    // The object name takes part in finding the cached picture and the text does not. Buttons with
    // different texts therefore need different object names.
    twin.setObjectName("cam");
    // The same size as the first button, as the images are compared whole.
    twin.setGeometry(0, 0, 64, 34);
    twin.setCheckable(true);
    twin.setChecked(true);
    twin.setSwitcherType(SwitcherButton::Program);
    // A child created after its parent was shown stays hidden until it is shown itself.
    twin.show();
    // The texts differ, so equal images are possible only if the twin drew the stored picture.
    EXPECT_EQ(twin.grab().toImage(), preview.grab().toImage());
}
