#pragma once
// What the studio window's tests share: kstudio-tool runs that read a saved scene back, the
// next name dialog or message box answered, and scene objects made as the canvas makes them.

#include "app/common/InputDialog.h"
#include "app/tests/AppTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"
#include "testsupport/StudioToolProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QAbstractButton>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace studiotest {

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs kstudio-tool's edit script on a canvas of the size given. A tool that does not end
// within the bound for a hung one, or crashes, fails the test, saying so (an exit code of its
// own is the caller's to judge: the tool exits 1 for a script it refuses).
inline ToolResult runTool(const QString& script, const QString& canvas = QStringLiteral("320x180"))
{
    const studiotool::ToolRun run = studiotool::runTool({"edit", "--canvas", canvas}, script);
    return ToolResult{run.exitCode, run.out, run.err};
}

// One property of an object of a saved scene file, as kstudio-tool prints it (JSON).
inline QJsonValue savedValue(const QString& path, const QString& object, const QString& id,
                             const QString& canvas = QStringLiteral("320x180"))
{
    const ToolResult run = runTool(QStringLiteral("load %1\nget %2 %3\n").arg(path, object, id), canvas);
    const QString line = run.out.trimmed().section(QLatin1Char('\n'), -1);
    const QJsonDocument doc = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(line).toUtf8());
    return run.exitCode == 0 && doc.isArray() ? doc.array().at(0) : QJsonValue();
}

// The next name dialog gets name typed and Return (its title and proposal kept in *seen).
inline void answerName(const QString& name, QString* seen = nullptr)
{
    apptest::answerNext<InputDialog>(
        [name, seen](InputDialog* dialog) {
            if (seen)
                *seen = dialog->windowTitle() + "|" + dialog->field()->text();
            dialog->field()->selectAll();
            QTest::keyClicks(dialog->field(), name);
            QTest::keyClick(dialog->field(), Qt::Key_Return);
        },
        30000);
}

// The next name dialog is cancelled with Escape.
inline void cancelName()
{
    apptest::answerNext<InputDialog>([](InputDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); }, 30000);
}

// The next message box: its title and text kept in *seen, then OK.
inline void answerBox(QString* seen)
{
    apptest::answerNext<QMessageBox>(
        [seen](QMessageBox* box) {
            if (seen)
                *seen = box->windowTitle() + "|" + box->text();
            QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
        },
        30000);
}

// A rectangle with its keyframe container in the scene, as one undo step "Create Object" when
// the document records undo.
// Types a value into a field of the property panel and presses Return, as the user does.
inline void typeValue(SpinBox* box, int value)
{
    ASSERT_TRUE(apptest::waitUntil([box] { return box->isVisible() && box->width() > 0; }));
    QTest::qWait(20); // a group just shown gets its place
    QTest::mouseClick(box, Qt::LeftButton);
    auto* edit = box->findChild<QLineEdit*>();
    edit->selectAll();
    QTest::keyClicks(edit, QString::number(value));
    QTest::keyClick(edit, Qt::Key_Return);
}

inline KStudio::BaseEditor* addRectangle(KStudio::SceneManager* document, KStudio::SceneEditor* scene,
                                         const QRectF& size, const QPointF& position)
{
    using KStudio::PropertyValue;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Create Object"));
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
    map.insert("displayType", PropertyValue{KStudio::PT_BOOL, true, QString()});
    map.insert("size", PropertyValue{KStudio::PT_RECT, size, QString()});
    map.insert("position", PropertyValue{KStudio::PT_POINT, position, QString()});
    KStudio::BaseEditor* object = document->createEditorObject(scene, "RectangleShape", map, true, true, true);
    if (object) {
        QMap<QString, PropertyValue> keys;
        keys.insert("init", PropertyValue{KStudio::PT_STRING, QString(), QString()});
        document->createEditorObject(object, "KeyframeManager", keys, false, true, true);
    }
    if (undo)
        undo->endCollection(true, false);
    return object;
}

// An edit-mode document of one current scene of the length given.
inline KStudio::SceneManager* editDocument(int duration = 150, const QSizeF& canvas = QSizeF(320, 180))
{
    KStudio::SceneManager* document = KStudio::SceneManager::createSceneManager(true);
    KStudio::SceneEditor* scene = document->createScene(false, true, canvas);
    document->setCurrentScene(scene);
    document->afterLoadScene();
    scene->setDuration(duration);
    return document;
}

} // namespace studiotest
