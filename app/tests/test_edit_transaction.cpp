// How a property page writes an edit, worked with the mouse and keys on a small page in the
// standalone studio: a drag is one undo step however many values it sends, typed values are one
// step each, nothing selected writes nothing, a selection of differing values shows "--" and
// moves every object by the same amount, a reset of several objects is one "Reset Object" step,
// keys are written only where the channel has keys or automatic keyframing is on, and the panel
// is kept from reloading only while an edit is written.
#include "app/studio/propertypages/EditTransaction.h"
#include "app/studio/properties/KeyframeKinds.h"
#include "app/tests/PropertyPanelFixture.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QVBoxLayout>

using namespace KStudio;

namespace {

// A page of one box, the turn about the screen's axis as stored, written as the panel's pages write.
class TurnPage : public QWidget {
public:
    // Builds the box by hand with the object name, range and signal hookup the tests rely on. The
    // view is kept as a plain pointer and isn't owned, while the layout and the box are children
    // of the page and go with it.
    TurnPage(PropertyView* view, QWidget* parent) : QWidget(parent), m_view(view)
    {
        auto* layout = new QVBoxLayout(this);
        box = new SpinBox(this);
        box->setObjectName(QStringLiteral("rotateZ"));
        box->setRange(-360, 360);
        // Without this a typed number is sent digit by digit: 25 would arrive as 2 and then 25,
        // two values where the tests expect one step.
        box->setKeyboardTracking(false);
        layout->addWidget(box);
        // The two-argument signal is picked by QOverload because the flag is needed: it tells the
        // first value of a gesture from those that follow, and changed() hands it to the
        // transaction. The value itself is ignored here, since changed() reads it from the box
        // through applied().
        connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), this,
                [this](double, bool first) { changed(first); });
    }
    // Shows an object's turn, or that of a selection, without writing anything. Returns early when
    // the object has no members, which also keeps objects.first() below from running on an empty
    // list.
    void load(BaseEditor* object)
    {
        const QList<BaseEditor*> objects = EditTransaction::members(object);
        if (objects.isEmpty())
            return;
        // Held to the end of the function, so it covers both the new minimum and the shown value.
        // Either may alter the box's value, and an unblocked signal would run changed() and write
        // an edit just because something was shown.
        const QSignalBlocker quiet(box);
        const bool same = EditTransaction::same(objects, [](BaseEditor* o) { return turn(o); });
        if (EditTransaction::isSelection(object)) {
            // With several objects the box may hold a difference instead of a turn, and going from
            // 360 down to -360 is a difference of -720. The single-object branch sets the limit
            // back to -360, because the same box serves both cases in turn.
            box->setMinimum(-720);
            EditTransaction::show(box, same, turn(objects.first()));
        } else {
            box->setMinimum(-360);
            EditTransaction::show(box, true, turn(object));
        }
    }
    // Gives 0 for null and for an object that is not a NodeEditor, so load() can compare mixed
    // members without checking their kind first.
    static double turn(BaseEditor* object)
    {
        auto* node = dynamic_cast<NodeEditor*>(object);
        return node ? node->rotate().z() : 0;
    }
    // Runs for each value the box sends and builds a new transaction each time. A drag from 10 to
    // 40 passes here repeatedly, and the first flag is what lets those calls end up as a single
    // undo step.
    void changed(bool first)
    {
        // The filter admits NodeEditor objects alone, which is what makes the unchecked
        // static_cast in the loop below valid. Loosen one and the other must change too.
        EditTransaction edit(m_view, first, EditTransaction::SelectedObjects,
                             [](BaseEditor* o) { return dynamic_cast<NodeEditor*>(o) != nullptr; });
        if (edit.isEmpty())
            return;
        // Comes after the empty check, so an edit without objects opens no step, and before the
        // first write, so the writes belong to the step. The name ends up in the undo text as
        // "Ten's transform change".
        edit.begin(QStringLiteral("transform"));
        // Sampled while the transaction is still alive. It ends when this function returns, and
        // the tests then expect the panel's signals to be free again.
        blockedDuringEdit = m_view->isSignalBlocked();
        for (BaseEditor* object : edit.objects()) {
            auto* node = static_cast<NodeEditor*>(object);
            QVector3D r = node->rotate();
            // Worked out from each object's own old turn. In relative mode a step of 5 makes 10
            // into 15 and 30 into 35; with a plain value of 45 both become 45. The x and y turns
            // are carried over unchanged in r.
            r.setZ(float(EditTransaction::applied(box, r.z())));
            node->setRotate(r);
            EditTransaction::keyframe(node, KeyframeRotate);
        }
        // A relative box has to return to 0 after a step, or the next value would include the
        // distance already applied. The signal blocker in load() stops this from calling changed()
        // again.
        if (edit.needsReload())
            load(edit.shown());
    }

    SpinBox* box = nullptr;
    bool blockedDuringEdit = false;

private:
    PropertyView* m_view;
};

class EditTransactionPage : public PanelStudio {
protected:
    // The turns 10, 30 and 30 are chosen for the selections: Ten with Thirty differ, Thirty with
    // Third agree.
    QString documentScript() const override
    {
        return "new\n"
               "create RectangleShape - Ten {\"displayType\":true,\"size\":[-100,-50,200,100],\"position\":[60,60],"
               "\"rotate\":[0,0,10]}\n"
               "create RectangleShape - Thirty {\"displayType\":true,\"size\":[-50,-50,100,100],\"position\":[300,60],"
               "\"rotate\":[0,0,30]}\n"
               "create RectangleShape - Third {\"displayType\":true,\"size\":[-50,-50,100,100],\"position\":[500,60],"
               "\"rotate\":[0,0,30]}\n";
    }
    void SetUp() override
    {
        PanelStudio::SetUp();
        // The base SetUp has to run first because it provides the panel passed here. Without a
        // parent the page is a window of its own, which is why it is shown and waited for
        // separately.
        page = new TurnPage(panel, nullptr);
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->resize(200, 40);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    }
    void TearDown() override
    {
        // The page goes before the base class tears down, since it holds a pointer to the panel.
        delete page;
        PanelStudio::TearDown();
    }
    // Selects and then loads the page by hand. The page is a separate window outside the panel, so
    // a plain select() leaves its box showing the former object.
    void choose(const QList<BaseEditor*>& objects)
    {
        select(objects);
        page->load(panel->lastObject());
    }
    static double z(NodeEditor* node) { return node->rotate().z(); }

    TurnPage* page = nullptr;
};

} // namespace

TEST_F(EditTransactionPage, ADragIsOneStepThatUndoesToWhereItStarted)
{
    auto* ten = object<NodeEditor>("Ten");
    choose({ten});
    ASSERT_EQ(page->box->value(), 10);
    UndoManager* undo = UndoManager::instance();
    // Taken after the selection, so the difference counted later comes from the drag alone.
    const int steps = undo->position();
    drag(page->box, {10, 10, 10}); // 10 -> 40 through 20 and 30
    EXPECT_EQ(z(ten), 40);
    EXPECT_EQ(undo->position(), steps + 1);
    EXPECT_EQ(undo->getUndoString(), ten->name() + "'s transform change");
    EXPECT_TRUE(page->blockedDuringEdit);
    EXPECT_FALSE(panel->isSignalBlocked()) << "the panel reloads again after the edit";
    undo->undo();
    EXPECT_EQ(z(ten), 10);
    undo->redo();
    EXPECT_EQ(z(ten), 40);
    // Read from the saved document rather than the live object; entry 2 of the stored array is the
    // z turn.
    EXPECT_EQ(saved("Ten", "rotate").toArray().at(2).toDouble(), 40);
}

TEST_F(EditTransactionPage, TypedValuesAreAStepEach)
{
    auto* ten = object<NodeEditor>("Ten");
    choose({ten});
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    for (int value : {20, 25, -90})
        type(page->box, value);
    EXPECT_EQ(z(ten), -90);
    EXPECT_EQ(undo->position(), steps + 3);
    // Three undos walk back through 25 and 20 to 10, the turn the document was created with.
    for (double before : {25.0, 20.0, 10.0}) {
        undo->undo();
        EXPECT_EQ(z(ten), before);
    }
}

TEST_F(EditTransactionPage, NothingSelectedWritesNothing)
{
    auto* ten = object<NodeEditor>("Ten");
    choose({ten});
    // Cleared with select() and not choose(), so the box still shows Ten's value and still sends
    // signals. The empty transaction in changed() is then what has to stop the write.
    select({});
    ASSERT_EQ(panel->lastObject(), nullptr);
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    type(page->box, 77);
    drag(page->box, {5, 5});
    EXPECT_EQ(z(ten), 10);
    EXPECT_EQ(undo->position(), steps);
    // An edit given up early must not leave a step open or the panel blocked, as later edits would
    // be caught up in either.
    EXPECT_FALSE(undo->isCollecting());
    EXPECT_FALSE(panel->isSignalBlocked());
}

TEST_F(EditTransactionPage, DifferingValuesShowDashesAndMoveTogether)
{
    auto* ten = object<NodeEditor>("Ten");
    auto* thirty = object<NodeEditor>("Thirty");
    choose({ten, thirty});
    ASSERT_TRUE(page->box->relative());
    EXPECT_EQ(page->box->text().toStdString(), "--");
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    drag(page->box, {2, 3}); // +5 in two values of one gesture
    EXPECT_EQ(z(ten), 15);
    EXPECT_EQ(z(thirty), 35);
    EXPECT_TRUE(page->box->relative());
    EXPECT_EQ(page->box->value(), 0) << "back at its base after each step";
    EXPECT_EQ(undo->position(), steps + 1);
    undo->undo();
    EXPECT_EQ(z(ten), 10);
    EXPECT_EQ(z(thirty), 30);

    // Equal values show the value, and a typed one sets both.
    auto* third = object<NodeEditor>("Third");
    choose({thirty, third});
    EXPECT_FALSE(page->box->relative());
    EXPECT_EQ(page->box->value(), 30);
    type(page->box, 45);
    EXPECT_EQ(z(thirty), 45);
    EXPECT_EQ(z(third), 45);
}

TEST_F(EditTransactionPage, AResetOfThreeObjectsIsOneStep)
{
    auto* ten = object<NodeEditor>("Ten");
    auto* thirty = object<NodeEditor>("Thirty");
    auto* third = object<NodeEditor>("Third");
    select({ten, thirty, third});
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    // The return value is the number of objects reset. The page's box takes no part: the objects
    // come from the panel's selection.
    EXPECT_EQ(EditTransaction::reset(panel, AnimationRotate), 3);
    for (NodeEditor* node : {ten, thirty, third})
        EXPECT_EQ(z(node), 0);
    EXPECT_EQ(undo->position(), steps + 1);
    EXPECT_EQ(undo->getUndoString().toStdString(), "Reset Object");
    undo->undo();
    EXPECT_EQ(z(ten), 10);
    EXPECT_EQ(z(third), 30);

    select({});
    EXPECT_EQ(EditTransaction::reset(panel, AnimationRotate), 0);
    // The three-object reset added one step and the undo took it back, so the position is at its
    // starting value again and the empty reset added nothing.
    EXPECT_EQ(undo->position(), steps + 1 - 1);
}

TEST_F(EditTransactionPage, KeysOnlyWhereTheChannelHasKeysOrAutomaticKeyframingIsOn)
{
    auto* ten = object<NodeEditor>("Ten");
    choose({ten});
    type(page->box, 20);
    // No key on the channel and automatic keyframing not yet switched on: the value is stored
    // without a key.
    EXPECT_TRUE(ten->keyframes(KeyframeRotate).isEmpty());
    scene->setAutoKeyframe(true);
    type(page->box, 25);
    EXPECT_EQ(ten->keyframes(KeyframeRotate).size(), 1);
    scene->setAutoKeyframe(false);
    type(page->box, 30); // the channel has a key now: it is written at the current frame
    // Still one key, because the frame has not moved and the new value lands on the key already
    // there.
    EXPECT_EQ(ten->keyframes(KeyframeRotate).size(), 1);
    EXPECT_EQ(z(ten), 30);
}
