// The keyframe panel as a widget of its own: the 47 easing curves with their drawn graphs, the
// foldable "Animation" section, the easing chosen by keys written to its keyframe as one undo
// step, "trail" applying it again, and the panel loaded back from a keyframe.
#include "app/studio/timeline/KeyframeView.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace KStudio;

namespace {
constexpr int kRotateChannel = 306;
constexpr int kOutBounce = 38;

// A check box clicked on its indicator.
void clickBox(QCheckBox* box)
{
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

class KeyframePanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.reset(studiotest::editDocument());
        box = studiotest::addRectangle(document.get(), document->currentScene(), QRectF(0, 0, 40, 30), QPointF(50, 50));
        ASSERT_NE(box, nullptr);
        box->setStartFrame(5);
        box->setEndFrame(80);
        document->currentScene()->setCurrentSceneFrame(20);
        box->addKeyframe(kRotateChannel, true);
        for (BaseLayer* layer : box->keyframes(kRotateChannel))
            key = dynamic_cast<BaseKeyframeEditor*>(layer);
        ASSERT_NE(key, nullptr);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        // Key and mouse events go to the widgets themselves: the window need not be active.
        view.activateWindow();
    }
    // The easing list moved by keys from its first curve down to index.
    void chooseByKeys(int index)
    {
        view.easing()->setFocus();
        QTest::keyClick(view.easing(), Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(view.easing(), Qt::Key_Down);
    }
    // The history the studio's library keeps, made before the objects it records.
    UndoManager history;
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> document{nullptr, SceneManager::destorySceneManager};
    BaseEditor* box = nullptr;
    BaseKeyframeEditor* key = nullptr;
    KeyframeView view;
};

} // namespace

TEST_F(KeyframePanel, ListsEveryCurveOnceWithItsTypeAndAGraph)
{
    QComboBox* easing = view.easing();
    ASSERT_EQ(easing->count(), 47);
    EXPECT_EQ(easing->itemText(0), "Linear");
    EXPECT_EQ(easing->itemText(kOutBounce), "OutBounce");
    EXPECT_EQ(easing->itemText(46), "TCBSpline");
    for (int i = 0; i < easing->count(); ++i)
        EXPECT_EQ(easing->itemData(i).toInt(), i);
    EXPECT_EQ(easing->iconSize(), QSize(32, 24));
    // Linear's graph: its start marker red at the left of the base line, its end blue above it.
    const QImage linear = easing->itemIcon(0).pixmap(32, 24).toImage();
    EXPECT_EQ(QColor(linear.pixel(10, 16)), QColor(Qt::red));
    EXPECT_EQ(QColor(linear.pixel(22, 4)), QColor(Qt::blue));
    EXPECT_NE(easing->itemIcon(0).pixmap(32, 24).toImage(), easing->itemIcon(kOutBounce).pixmap(32, 24).toImage());

    // Initializing again rebuilds the list; a change then applies once.
    view.initialize();
    EXPECT_EQ(easing->count(), 47);
    view.setKeyframe(key);
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    chooseByKeys(1);
    EXPECT_EQ(key->easing(), 1);
    EXPECT_EQ(undo->position(), steps + 1);
}

TEST_F(KeyframePanel, TheAnimationButtonFoldsItsSection)
{
    QToolButton* button = view.animationButton();
    EXPECT_EQ(button->text(), "Animation");
    EXPECT_TRUE(button->isChecked());
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_NE(button->icon().pixmap(16, QIcon::Normal, QIcon::On).toImage(),
              button->icon().pixmap(16, QIcon::Normal, QIcon::Off).toImage());
    EXPECT_TRUE(view.animationFrame()->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(view.animationFrame()->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(view.animationFrame()->isVisible());
}

TEST_F(KeyframePanel, WithoutAKeyframeAChoiceChangesNothing)
{
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    chooseByKeys(kOutBounce);
    EXPECT_EQ(view.easing()->currentIndex(), kOutBounce);
    EXPECT_EQ(key->easing(), 0);
    EXPECT_EQ(undo->position(), steps);
}

TEST_F(KeyframePanel, AChoiceIsOneStepAndTrailAppliesItAgain)
{
    view.setKeyframe(key);
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    chooseByKeys(kOutBounce);
    EXPECT_EQ(key->easing(), kOutBounce);
    // Each key press moved the list one curve on: one step per applied curve, the last named
    // after the keyframe.
    EXPECT_EQ(undo->position(), steps + kOutBounce);
    EXPECT_EQ(undo->getUndoString(), key->name() + "'s  change");

    key->setEasing(3);
    clickBox(view.trail());
    EXPECT_TRUE(view.trail()->isChecked());
    EXPECT_EQ(key->easing(), kOutBounce) << "trail applies the listed curve again";
    // Closed and Section are tied to nothing.
    key->setEasing(3);
    clickBox(view.closedCurve());
    clickBox(view.section());
    EXPECT_TRUE(view.closedCurve()->isChecked() && view.section()->isChecked());
    EXPECT_EQ(key->easing(), 3);
}

TEST_F(KeyframePanel, LoadsTheCurveAndTheObjectsFramesFromAKeyframe)
{
    key->setEasing(kOutBounce);
    BaseEditor* owner = key->parentEditor();
    ASSERT_NE(owner, nullptr);
    owner->setStartFrame(5);
    owner->setEndFrame(80);
    UndoManager* undo = UndoManager::instance();
    const int steps = undo->position();
    view.setKeyframe(key);
    view.onPropertyChanged(key->getProperties(), nullptr);
    EXPECT_EQ(view.easing()->currentIndex(), kOutBounce);
    EXPECT_EQ(view.startFrame()->value(), 5);
    EXPECT_EQ(view.endFrame()->value(), 80);
    EXPECT_EQ(undo->position(), steps) << "loading is no edit";
    EXPECT_FALSE(view.easing()->signalsBlocked());
}
