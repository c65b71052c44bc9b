// The track area's keyframe menu as the operator opens it with a right click on a key (the easing
// curves in their submenus, the window's Cut, Copy, Paste and Delete, Select All), and a whole
// editing road on one object: its key dragged, Alt-copied, deleted and eased, its bar dragged and
// its track stretched, each one undo step, the scene saved and read back by kstudio-tool.
#include "app/tests/StudioTimelineFixture.h"

#include "app/studio/timeline/TimeLineRows.h"
#include "app/studio/timeline/TimeStretch.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace timelinetest;
using namespace KStudio;

namespace {

constexpr int kOutBounce = 38;

// What the keyframe menu showed, and the entry chosen in it.
struct MenuSeen {
    bool shown = false;
    QStringList submenus;        // "Easing" and its submenus, each with its entry count
    QStringList checked;         // the checked curves
    QStringList entries;         // the top level's entries
    bool sineOffered = true;
    QList<QAction*> topActions;
};

// Opens the menu by a right click at p, reads it and chooses the curve named (or nothing).
MenuSeen rightClickMenu(QWidget* tracks, const QPoint& p, const QString& choose)
{
    MenuSeen seen;
    QTimer::singleShot(200, [&seen, choose] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        seen.shown = true;
        seen.topActions = popup->actions();
        for (QAction* action : popup->actions())
            if (!action->isSeparator())
                seen.entries << action->text();
        seen.sineOffered = false;
        QAction* chosen = nullptr;
        for (QMenu* part : popup->findChildren<QMenu*>()) {
            seen.submenus << QString("%1 %2").arg(part->title()).arg(part->actions().size());
            for (QAction* action : part->actions()) {
                if (action->isChecked())
                    seen.checked << action->text();
                if (action->text().contains("Sine") && !action->text().contains("In") && !action->text().contains("Out"))
                    seen.sineOffered = true;
                if (action->text() == choose)
                    chosen = action;
            }
        }
        if (chosen)
            chosen->trigger();
        popup->close();
    });
    // The press opens the menu, which takes the release, as a real pointer's release goes to it.
    QTest::mousePress(tracks, Qt::RightButton, Qt::NoModifier, p);
    return seen;
}

class StudioKeyframeMenu : public StudioTimeline {
protected:
    UndoManager* undo() const { return UndoManager::instance(); }
    QPoint at(const QString& alias, int frame)
    {
        tracks->repaint();
        for (const TimeLineTrack::DrawTrack& r : tracks->drawTracks())
            if (r.layer->aliasName() == alias && r.kind == TimeLineRows::ObjectRow)
                return QPoint(tracks->getFrameX(frame), r.barRect.top() + 1 + tracks->rowHeight() / 2);
        ADD_FAILURE() << "no row " << alias.toStdString();
        return QPoint();
    }
    void press(const QPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier) { send(tracks, QEvent::MouseButtonPress, p, Qt::LeftButton, m); }
    void moveTo(const QPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier) { send(tracks, QEvent::MouseMove, p, Qt::LeftButton, m); }
    void release(const QPoint& p, Qt::KeyboardModifiers m = Qt::NoModifier) { send(tracks, QEvent::MouseButtonRelease, p, Qt::NoButton, m); }
    void dragFromTo(const QString& alias, int from, int to, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        press(at(alias, from), m);
        moveTo(at(alias, (from + to) / 2), m);
        moveTo(at(alias, to), m);
        release(at(alias, to), m);
    }
    QMap<int, int> keys(const QString& alias) const
    {
        QMap<int, int> easing;
        for (BaseLayer* key : object(alias)->keyframes(kPosition, false)) {
            auto* k = static_cast<BaseKeyframeEditor*>(key);
            easing.insert(k->keyframe(), k->easing());
        }
        return easing;
    }
    // One more undo step, of that name.
    void expectStep(int& steps, const QString& name)
    {
        ++steps;
        EXPECT_EQ(undo()->position(), steps) << name.toStdString();
        EXPECT_EQ(undo()->getUndoString(), name);
    }
};

} // namespace

TEST_F(StudioKeyframeMenu, TwoKeysShowNoCheckAndOneCurveEasesBoth)
{
    startWithScene();
    send(tracks, QEvent::MouseButtonPress, at("Box", 0), Qt::LeftButton);
    send(tracks, QEvent::MouseButtonRelease, at("Box", 0), Qt::NoButton);
    send(tracks, QEvent::MouseButtonPress, at("Box", 60), Qt::LeftButton, Qt::ShiftModifier);
    send(tracks, QEvent::MouseButtonRelease, at("Box", 60), Qt::NoButton, Qt::ShiftModifier);
    const int steps = undo()->position();

    const MenuSeen seen = rightClickMenu(tracks, at("Box", 60), "OutBounce");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.entries, (QStringList{"Easing", studio->actionCut->text(), studio->actionCopy->text(),
                                         studio->actionPaste->text(), studio->actionDelete->text(), "Select All"}));
    EXPECT_TRUE(seen.topActions.contains(studio->actionDelete)) << "the window's own action";
    EXPECT_EQ(seen.submenus, (QStringList{"Easing 4", "Ease In 11", "Ease Out 11", "Ease In Out 10"}));
    EXPECT_TRUE(seen.checked.isEmpty()) << "two keys: no curve checked";
    EXPECT_FALSE(seen.sineOffered);
    EXPECT_EQ(keys("Box"), (QMap<int, int>{{0, kOutBounce}, {60, kOutBounce}}));
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), "Keyframes easing");

    // One key: its curve checked. (A click on a selected key keeps the others: first a click
    // beside every row.)
    const QPoint empty(tracks->getFrameX(30), tracks->drawTracks().last().rowRect.bottom() + 20);
    send(tracks, QEvent::MouseButtonPress, empty, Qt::LeftButton);
    send(tracks, QEvent::MouseButtonRelease, empty, Qt::NoButton);
    send(tracks, QEvent::MouseButtonPress, at("Box", 0), Qt::LeftButton);
    send(tracks, QEvent::MouseButtonRelease, at("Box", 0), Qt::NoButton);
    const MenuSeen one = rightClickMenu(tracks, at("Box", 0), QString());
    EXPECT_EQ(one.checked, QStringList{"OutBounce"});
    EXPECT_EQ(undo()->position(), steps + 1) << "closed without a choice";

    // Select All in the menu selects every key of every row's object.
    QTimer::singleShot(200, [] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : popup->actions())
                if (action->text() == "Select All")
                    action->trigger();
            popup->close();
        }
    });
    QTest::mousePress(tracks, Qt::RightButton, Qt::NoModifier, at("Box", 0));
    for (BaseLayer* key : object("Box")->keyframes(TimeLineRows::AllChannels, false))
        EXPECT_TRUE(key->isSelected());
}

TEST_F(StudioKeyframeMenu, AKeyAndATrackEditedStepByStepAreSavedAndUndoneOneByOne)
{
    const QString path = makeScene(home.path() + "/road.ksprj");
    start(path);
    BaseEditor* box = object("Box");
    const int end = box->endFrame();
    int steps = undo()->position();

    dragFromTo("Box", 60, 90);
    expectStep(steps, "Keyframes move");
    EXPECT_EQ(keys("Box").keys(), (QList<int>{0, 90}));
    EXPECT_EQ(studio->actionUndo->toolTip(), "Undo Keyframes move");

    dragFromTo("Box", 90, 120, Qt::AltModifier);
    expectStep(steps, "Keyframes copy");
    EXPECT_EQ(keys("Box").keys(), (QList<int>{0, 90, 120}));

    press(at("Box", 120));
    release(at("Box", 120));
    tracks->setFocus();
    QTest::keyClick(tracks, Qt::Key_Delete);
    expectStep(steps, "Keyframes delete");
    EXPECT_EQ(keys("Box").keys(), (QList<int>{0, 90}));

    press(at("Box", 90));
    release(at("Box", 90));
    const MenuSeen seen = rightClickMenu(tracks, at("Box", 90), "OutBounce");
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.checked, QStringList{"Linear"}) << "a new key's curve";
    expectStep(steps, "Keyframes easing");
    EXPECT_EQ(keys("Box"), (QMap<int, int>{{0, 0}, {90, kOutBounce}}));

    dragFromTo("Box", 30, 60);
    expectStep(steps, "track move");
    EXPECT_EQ(studio->actionUndo->toolTip(), "Undo track move");
    EXPECT_EQ(box->startFrame(), 30);
    EXPECT_EQ(keys("Box").keys(), (QList<int>{30, 120}));

    bool answered = false;
    apptest::answerNext<TimeStretch>(
        [&](TimeStretch* dialog) {
            dialog->stretchFactor()->setValue(200.0);
            QTest::mouseClick(dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            answered = true;
        },
        20000);
    studio->actionTimeStretch->trigger();
    ASSERT_TRUE(answered);
    expectStep(steps, "Time Stretch");
    EXPECT_EQ(keys("Box"), (QMap<int, int>{{60, 0}, {240, kOutBounce}}));
    EXPECT_EQ(box->endFrame(), (end + 30) * 2);

    studio->saveScene();
    const QString name = box->name();
    const studiotest::ToolResult read = studiotest::runTool(
        QStringLiteral("load %1\nkeys @Box Position\nkey-get @Box Position 240 easing\nget @Box startFrame\n").arg(path),
        kCanvas);
    ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
    const QStringList lines = read.out.trimmed().split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{"60 240", QString::number(kOutBounce), "30"}));

    // Six steps back: the key and the track as they were.
    for (int i = 0; i < 6; ++i)
        studio->actionUndo->trigger();
    EXPECT_EQ(keys("Box"), (QMap<int, int>{{0, 0}, {60, 0}}));
    EXPECT_EQ(box->startFrame(), 0);
    EXPECT_EQ(box->endFrame(), end);
}
