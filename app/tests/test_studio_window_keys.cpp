// The embedded studio's editing keys work on its window itself, which has no menu bar: Delete,
// Ctrl+Z, F2 (also a hotkey of the program's main window) and Backspace typed into the studio
// as its active window. Typed keys go to whichever window is active, so these run on a display
// of their own, where no other test's window takes the focus.
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioEmbeddedSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <gtest/gtest.h>

using namespace KStudio;
using embeddedtest::StudioEmbedded;

TEST_F(StudioEmbedded, TheEditingKeysWorkOnTheWindowWithoutAMenuBar)
{
    SceneManager* document = openEditDocument();
    SceneEditor* scene = document->currentScene();
    BaseEditor* box = studiotest::addRectangle(document, scene, QRectF(-20, -10, 40, 20), QPointF(100, 90));
    ASSERT_NE(box, nullptr);
    const QString name = box->name();
    const auto present = [&] { return document->findObjectName(name, 0) != nullptr; };
    ASSERT_TRUE(activate());

    scene->getSelection()->setSelection(box);
    press(Qt::Key_Delete);
    EXPECT_FALSE(present()) << "Delete";
    press(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(present()) << "Ctrl+Z";

    box = document->findObjectName(name, 0);
    scene->getSelection()->setSelection(box);
    // F2 is also a hotkey of the program's main window: in the studio it renames.
    QString seen;
    studiotest::answerName("Logo", &seen);
    press(Qt::Key_F2);
    EXPECT_TRUE(seen.startsWith("Rename|")) << seen.toStdString();
    EXPECT_EQ(box->aliasName(), "Logo") << "F2";
    EXPECT_EQ(UndoManager::instance()->getUndoString(), "Rename");

    press(Qt::Key_Backspace);
    EXPECT_FALSE(present()) << "Backspace";
}
