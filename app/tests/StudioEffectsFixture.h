/*
 * Drives the studio's effect panel two ways: through the panel's own drag handlers, and by
 * building effect objects straight in the document. openWith has to run first, because it fills
 * the panel, document and scene pointers that the other helpers dereference. From there a test
 * finds an object by alias, gives it an effect through dragTo or addEffect, reads the result back
 * with effectsOf, and reaches the matching editor widget with editorOf. The undo history is shared
 * through one global manager.
 */
#pragma once
// The standalone studio with its own engine and the real effect library, opened on a scene
// written by the test, with its Effect page shown: the objects, their effects and the effect
// editors on the page.

#include "app/config/effects/EffectRows.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/CollapsibleWidget.h"
#include "app/studio/properties/EffectStackView.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/small/TreeWidget.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QAction>
#include <QMutexLocker>
#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QMimeData>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidgetItem>

#include <atomic>
#include <chrono>
#include <thread>


using namespace canvastest;
using KStudio::BaseEditor;
using KStudio::PropertyValue;


namespace effectstest {


KStudio::UndoManager* undo()
{
    return KStudio::UndoManager::instance();
}

class StudioEffects : public StudioCanvas {
protected:
    // Writes the script's objects to a file in the test's temporary home, opens it, then picks up
    // the pointers the helpers use.
    void openWith(const QString& lines)
    {
        open(writeScene(home.path() + "/effects.ksprj", lines));
        panel = studio->effectView();
        ASSERT_NE(panel, nullptr);
        document = studio->sceneManager();
        scene = document->currentScene();
        ASSERT_NE(scene, nullptr);
        // Drops whatever opening the scene recorded, so that undo steps seen later come from the
        // test's own actions.
        undo()->clear();
    }
    // Searches the direct children of one category by exact text, hidden ones included. Null when
    // the category is not found or holds no such effect.
    QTreeWidgetItem* entry(const QString& category, const QString& effect) const
    {
        QTreeWidgetItem* root = panel->findTopLevelItem(category);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (root->child(i)->text(0) == effect)
                return root->child(i);
        return nullptr;
    }
    QStringList visibleEffects() const
    {
        QStringList names;
        for (int i = 0; i < panel->treeWidget->topLevelItemCount(); ++i) {
            QTreeWidgetItem* root = panel->treeWidget->topLevelItem(i);
            // Hiding a category does not set the hidden flag of its children, so both levels are
            // tested.
            for (int j = 0; j < root->childCount(); ++j)
                if (!root->isHidden() && !root->child(j)->isHidden())
                    names << root->child(j)->text(0);
        }
        return names;
    }
    QStringList visibleCategories() const
    {
        QStringList names;
        for (int i = 0; i < panel->treeWidget->topLevelItemCount(); ++i)
            if (!panel->treeWidget->topLevelItem(i)->isHidden())
                names << panel->treeWidget->topLevelItem(i)->text(0);
        return names;
    }
    BaseEditor* object(const QString& alias) const { return dynamic_cast<BaseEditor*>(scene->findChildAlias(alias)); }
    // Keeps the owner's order and length: a layer that is not a BaseEditor appears as a null entry
    // instead of being left out.
    QList<BaseEditor*> effectsOf(BaseEditor* owner) const
    {
        QList<BaseEditor*> list;
        for (KStudio::BaseLayer* layer : owner->effectEditors())
            list << dynamic_cast<BaseEditor*>(layer);
        return list;
    }
    // A drag of the entry as the canvas's registry hands it on: enter, moves to pos, then a drop
    // there (or a leave).
    bool dragTo(QTreeWidgetItem* item, const QPointF& pos, bool drop = true)
    {
        // Null is passed to onDragEnter as its first argument, so the dragged entry is conveyed
        // only by being the tree's current item.
        panel->treeWidget->setCurrentItem(item);
        QPointF p = pos;
        // A refused enter ends the drag with no move, drop or leave. A true result therefore means
        // the enter was accepted, not that an effect was added.
        if (!panel->onDragEnter(nullptr, p))
            return false;
        panel->onDragMove(KStudio::HandlerCanvas, 0, p);
        if (drop)
            panel->onDragDropped(KStudio::HandlerCanvas, p);
        else
            panel->onDragLeave();
        return true;
    }
    // Bypasses the panel and creates the effect under owner from a property map. An unknown name
    // fails the test and gives null, while a category mismatch fails it but still creates the
    // effect.
    BaseEditor* addEffect(BaseEditor* owner, const QString& name, const QString& category, int z)
    {
        LibEffect* lib = KinetEngine::instance()->libEffect();
        BaseEffect* effect = lib->findEffect(name);
        EXPECT_NE(effect, nullptr) << name.toStdString();
        if (!effect)
            return nullptr;
        EXPECT_EQ(effect->categoryName(), category);
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
        map.insert("name", PropertyValue{KStudio::PT_STRING, name, QString()});
        map.insert("effectType", PropertyValue{KStudio::PT_BOOL, true, QString()});
        map.insert("effect", PropertyValue{KStudio::PT_EFFECT, effect->effectModel(), QString()});
        map.insert("zindex", PropertyValue{KStudio::PT_INT, z, QString()});
        return document->createEditorObject(owner, "Effect", map, false, true, true);
    }
    // The side panel's "Effect" page made current, so the stack is laid out on screen.
    void showPanel()
    {
        // Climbs from the panel to the window, so with nested tab widgets each one is turned to
        // the page that contains the panel.
        for (QWidget* w = panel; w; w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i)
                    if (tabs->widget(i)->isAncestorOf(panel))
                        tabs->setCurrentIndex(i);
        EXPECT_TRUE(apptest::waitUntil([&] { return panel->effectStackView()->isVisible(); }));
        panel->splitter->setSizes({100, 800});
        // Delivers pending layout events before returning, so callers can use widget positions at
        // once.
        QApplication::processEvents();
    }
    // Matches by pointer, and gives null when the stack currently has no editor for that effect.
    CollapsibleWidget* editorOf(BaseEditor* effect) const
    {
        for (CollapsibleWidget* w : panel->effectStackView()->collapsibleWidgets())
            if (w->effectEditor() == effect)
                return w;
        return nullptr;
    }

    // Borrowed from the studio, so not to be used once TearDown has reset it. The scene is the one
    // current at opening and does not follow a later switch.
    EffectView* panel = nullptr;
    KStudio::SceneManager* document = nullptr;
    KStudio::SceneEditor* scene = nullptr;
};

// Two overlapping boxes: Low covers (300, 200)-(500, 300) and High covers (350, 220)-(550, 320),
// so (400, 250) lies in both, (320, 210) only in Low and (530, 310) only in High. The final
// newline matters, as writeScene appends its save command directly after this text.
const QString kTwoBoxes = QStringLiteral(
    "create RectangleShape - Low {\"size\": [0, 0, 200, 100], \"position\": [300, 200], "
    "\"fill\": {\"type\": 1, \"color\": \"#ffff0000\"}}\n"
    "create RectangleShape - High {\"size\": [0, 0, 200, 100], \"position\": [350, 220], "
    "\"fill\": {\"type\": 1, \"color\": \"#ff00ff00\"}}\n");


} // namespace effectstest
