// The studio window's scene file commands: the four new-scene commands, opening a scene file
// into the standalone studio's own scene player, Save, Save As and the clip and image exports.
// A scene is only ever saved to the file it was read from or one the operator named: new
// scenes and a file that could not be read (shown as an empty scene) have no file until Save As.
#include "app/studio/KinetStudio.h"

#include "app/common/Identity.h"
#include "app/inputs/SceneFiles.h"
#include "app/outputs/RecordingSetup.h"
#include "app/studio/library/KinetListView.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/canvas/ViewManager.h"
#include "app/studio/dialogs/ExportDialog.h"
#include "app/studio/dialogs/ProjectSelect.h"
#include "app/studio/dialogs/SaveDialog.h"
#include "app/studio/library/SceneListView.h"
#include "app/studio/strips/StatusBarWidget.h"
#include "app/common/TimecodeDisplay.h"
#include "app/studio/timeline/TimeLine.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/canvas/view/GuidesData.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/FillStyle.h"

#include <QAction>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMutexLocker>
#include <QStatusBar>

#include <memory>

namespace {
// Shared by the file dialogs: opening a scene stores its folder, a new scene stores the folder of
// its kind, and Open and Save As start from the stored value.
const QString kLastDirKey = QStringLiteral("lastSelectedDir");

QString sceneFilter()
{
    return QStringLiteral("title (*.%1)").arg(QStringLiteral("ksprj"));
}

// These values go to the root editor as plain integers and are compared with what it gives back,
// so renumbering them would change how a stored scene type is understood.
enum SceneType { TitleScene = 0, TransitionScene = 1, PipScene = 2, VirtualStudioScene = 3 };

// May be null when there is no engine. QMutexLocker takes a null mutex and then locks nothing, so
// callers need no check of their own.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

// Adds a solid rectangle the size of the frame, with its keyframe manager as a child. The caller
// holds the canvas lock. Null means the object could not be created, and then no keyframe manager
// is made either.
KStudio::BaseEditor* addWipe(KStudio::SceneManager* document, KStudio::SceneEditor* scene, const QString& name,
                             const QColor& colour, int width, int height, int startFrame, int endFrame)
{
    using KStudio::PropertyValue;
    QMap<QString, PropertyValue> map;
    map.insert(QStringLiteral("init"), PropertyValue{KStudio::PT_STRING, QString(), QString()});
    map.insert(QStringLiteral("name"), PropertyValue{KStudio::PT_STRING, name, QString()});
    map.insert(QStringLiteral("displayType"), PropertyValue{KStudio::PT_BOOL, true, QString()});
    KStudio::FillStyle fill(KStudio::FillStyle::Solid, colour);
    fill.alpha = 127;
    map.insert(QStringLiteral("fill"), PropertyValue{KStudio::PT_FILL, QVariant::fromValue(fill), QString()});
    // The rectangle is laid around its own origin and then moved to the middle of the frame. At
    // 1920 by 1080 it starts at -960, -540 and its position is 960, 540, so it covers the frame
    // exactly.
    map.insert(QStringLiteral("size"),
               PropertyValue{KStudio::PT_RECT, QRectF(-width / 2, -height / 2, width, height), QString()});
    map.insert(QStringLiteral("position"), PropertyValue{KStudio::PT_POINT, QPointF(width / 2, height / 2), QString()});
    // A negative start leaves the property out altogether, so the object keeps the start it is
    // created with.
    if (startFrame >= 0)
        map.insert(QStringLiteral("startFrame"), PropertyValue{KStudio::PT_INT, startFrame, QString()});
    map.insert(QStringLiteral("endFrame"), PropertyValue{KStudio::PT_INT, endFrame, QString()});
    KStudio::BaseEditor* wipe = document->createEditorObject(scene, QStringLiteral("Transition"), map, false, true, true);
    if (!wipe)
        return nullptr;
    // "init" gives every new object a fresh unique name; the wipe shows its letter as its alias.
    wipe->setAliasName(name);
    QMap<QString, PropertyValue> keys;
    keys.insert(QStringLiteral("init"), PropertyValue{KStudio::PT_STRING, QString(), QString()});
    // Created with the wipe as its parent, not the scene, so this has to come after the check for
    // null.
    document->createEditorObject(wipe, QStringLiteral("KeyframeManager"), keys, false, true, true);
    scene->zIndexing();
    return wipe;
}
} // namespace

// First half of the new-scene commands; endNewScene is the second. On false the caller has to
// stop, since endNewScene uses the document and its root editor unchecked. The file name is
// cleared only after the old scene is gone, so a refused termination keeps it.
bool KinetStudio::beginNewScene(const char* command)
{
    KStudio::SceneManager* document = sceneManager();
    if (!document)
        return false;
    qDebug() << command;
    if (KStudio::GuidesData* guides = m_viewManager->guidesData())
        guides->clear();
    actionPlay->setChecked(false);
    // The canvas lets go of the scenes before they go.
    m_ui->graphicsView->setGraphicsScene(nullptr);
    {
        // The scenes' files are closed once the canvas is let go.
        SourceSwap swap;
        // Taken after the swap is declared and so released before the swap ends, which puts the
        // closing of the files outside the lock.
        QMutexLocker lock(canvasMutex());
        if (!document->terminateScene())
            return false;
    }
    // The new scene has no file: Save waits for Save As.
    m_sceneUrl.clear();
    KStudio::SceneEditor* scene = m_ui->sceneListView->addScene();
    if (!scene)
        return false;
    // Marks the scene as the one open in the editor; openScene takes the mark off again before it
    // releases a scene.
    scene->editorOpen = true;
    m_ui->graphicsView->setGraphicsScene(scene->graphicsScene());
    return true;
}

// Runs after the scene has its first objects, as afterLoadScene is to find them in place:
// newTransition adds its wipes before calling this. It then sets up the view, records the scene
// type and brings the timeline to the scene's duration.
void KinetStudio::endNewScene(int sceneType)
{
    KStudio::SceneManager* document = sceneManager();
    document->afterLoadScene();
    m_ui->graphicsView->fitInWindow(true);
    m_ui->graphicsView->setSelectTool(ToolSelect);
    m_ui->graphicsView->invalidateBackgroundCache();
    document->rootEditor()->setSceneType(sceneType);
    document->rootEditor()->setInternalMode(internalMode() ? 1 : 0);
    m_ui->kinetListView->initialize();
    if (KStudio::SceneEditor* scene = document->currentScene())
        m_ui->timeline->durationChange(scene->duration());
    // Transitions and pips have folders of their own; titles and virtual studio scenes both fall
    // through to the titles folder. Stored as the last directory, it is where the first Save As of
    // the new scene starts.
    const QString folder = sceneType == TransitionScene ? m_folders.transitionsPath
                           : sceneType == PipScene      ? m_folders.pipsPath
                                                        : m_folders.titlesPath;
    m_settings.setValue(kLastDirKey, folder);
}

void KinetStudio::newKinet()
{
    if (!beginNewScene("newKinet"))
        return;
    endNewScene(TitleScene);
    if (internalMode())
        presentPropertiesView(nullptr);
}

void KinetStudio::newPip()
{
    if (beginNewScene("newPip"))
        endNewScene(PipScene);
}

void KinetStudio::newVirtualStudio()
{
    if (beginNewScene("newVirtualStudio"))
        endNewScene(VirtualStudioScene);
}

void KinetStudio::newTransition()
{
    if (!beginNewScene("newTransition"))
        return;
    KStudio::SceneManager* document = sceneManager();
    KStudio::SceneEditor* scene = document->currentScene();
    scene->setDuration(30);
    // Read back rather than assumed to be 30, so the timeline and the wipes follow the value the
    // scene actually holds.
    const int duration = scene->duration();
    m_ui->timeline->trackArea()->durationChanged(duration);
    m_ui->timeline->durationField()->setValue(duration);
    const int width = m_preset.videoOutput()->width;
    const int height = m_preset.videoOutput()->height;
    {
        QMutexLocker lock(canvasMutex());
        // The two wipes share the scene without overlapping. With 30 frames B runs from 15 to 29,
        // and A, given no start of its own, ends at 14. With an odd 31 the integer division still
        // gives B from 15 to 30 and A up to 14.
        addWipe(document, scene, QStringLiteral("B"), QColor(238, 238, 238), width, height, duration / 2, duration - 1);
        addWipe(document, scene, QStringLiteral("A"), QColor(127, 127, 127), width, height, -1, duration / 2 - 1);
    }
    endNewScene(TransitionScene);
}

void KinetStudio::openScene(QUrl url)
{
    qDebug().noquote() << "openScene : " + url.toString();
    if (KStudio::GuidesData* guides = m_viewManager ? m_viewManager->guidesData() : nullptr)
        guides->clear();
    // An empty address means the operator is asked for a file. If the dialog is called off the
    // address stays empty and the current scene is kept.
    if (url.isEmpty()) {
        const QString chosen = QFileDialog::getOpenFileName(nullptr, QString(), m_settings.value(kLastDirKey).toString(),
                                                            sceneFilter());
        if (!chosen.isEmpty())
            url = QUrl::fromLocalFile(chosen);
    }
    if (url.isEmpty())
        return;
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    m_settings.setValue(kLastDirKey, QFileInfo(path).absolutePath());
    QFile file(path);
    // A trial opening before anything is torn down: a file that is missing or not readable ends
    // the command with the current scene still in place. Whether the content is a scene only shows
    // later, in loadMedia.
    if (!file.open(QIODevice::ReadOnly)) {
        QMessageBox::warning(nullptr, QStringLiteral("error"), QStringLiteral("Cannot open to title"), QMessageBox::Ok);
        return;
    }
    file.close();
    // Only a studio with an engine of its own goes on from here; otherwise the scene on show is
    // not touched.
    KinetEngine* engine = m_ownEngine;
    if (!engine)
        return;

    // The old scene is withdrawn from use before it is released: playing stops, the engine's
    // program is emptied and the properties view lets go of its object. The history is cleared
    // too, as its steps belong to the old scene and cannot be replayed on the new one.
    actionPlay->setChecked(false);
    engine->setProgram(0, nullptr);
    presentPropertiesView(nullptr);
    if (KStudio::UndoManager* undo = KStudio::UndoManager::instance())
        undo->clear();
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        // Detached for the time of the change and attached again once the new player is in the
        // engine's list.
        attachEngineRender(false);
        KStudio::SceneManager* previous = sceneManager();
        if (previous && previous->currentScene())
            previous->currentScene()->editorOpen = false;
        releaseScene();
        engine->removeAllRender();
    }
    // The scene player leaves the engine's list under the canvas lock, and is closed (with its
    // objects' sources) after it.
    engine->deleteMedia(nullptr, m_sceneMedia);
    m_sceneMedia = nullptr;

    MediaPreset media;
    media.mediaInfo()->kind = EnumType::MediaScene;
    media.mediaInfo()->url = path;
    auto player = std::make_unique<BaseKinet>(media, false);
    // The player is loaded while the engine does not know it yet, so this needs no canvas lock;
    // only adding it to the list below does.
    const bool loaded = player->loadMedia(true);
    if (!loaded) {
        // Named with its reason in the window; the studio goes on with an empty scene.
        const QString text = tr("Cannot open %1: it is no scene file that can be read (damaged or of another kind).")
                                 .arg(QDir::toNativeSeparators(path));
        qWarning().noquote() << text;
        statusBar()->showMessage(text);
        // The player that failed is thrown away with whatever it had read, and a fresh one starts
        // from an empty scene. The preset still names the unreadable file, which is why an empty
        // address is passed to openScene further down.
        player = std::make_unique<BaseKinet>(media, false);
        player->newScene();
    }
    // From here the bare pointer is what keeps the player; it is given back through deleteMedia
    // when the next scene is opened.
    m_sceneMedia = player.release();
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        engine->addMedia(m_sceneMedia);
    }
    attachEngineRender(true);
    // A file that did not load is shown as an empty scene, and never saved over.
    openScene(m_sceneMedia->sceneManager(), loaded ? QUrl::fromLocalFile(path) : QUrl());
    engine->studioMode = true;
    m_ui->sceneListView->initialize();
}

bool KinetStudio::saveDocument(KStudio::SceneManager* document, const QString& path)
{
    // The edits count as saved only when the write succeeded. After a failure hasUnsavedEdits
    // still answers true, which keeps maybeSaveBeforeQuit from letting the program close.
    if (SceneFiles::instance()->save(document, path)) {
        markSaved();
        return true;
    }
    const QString reason = document->lastError().isEmpty() ? tr("The scene cannot be written.") : document->lastError();
    // A hidden window is not used as the parent of the box. Both values are filled in by one arg
    // call, so a "%2" inside the path is not taken for a placeholder.
    QMessageBox::warning(isVisible() ? this : nullptr, tr("Warning"),
                         tr("Could not save %1\n%2").arg(QDir::toNativeSeparators(path), reason), QMessageBox::Ok);
    return false;
}

void KinetStudio::saveScene()
{
    KStudio::SceneManager* document = sceneManager();
    // Empty for a scene without a file, and also for an address that is not a local file; in both
    // cases Save does nothing.
    const QString path = m_sceneUrl.toLocalFile();
    if (path.isEmpty() || !document)
        return;
    // The file a load could not read whole keeps what it holds: the scene goes to another one.
    if (document->keepsFile(path)) {
        saveSceneAs();
        return;
    }
    saveSceneTo(path);
}

// Writes first and takes over the new name only on success, so a failed Save As leaves the scene
// tied to its old file.
bool KinetStudio::saveSceneTo(const QString& path)
{
    KStudio::SceneManager* document = sceneManager();
    if (!document || !saveDocument(document, path))
        return false;
    m_sceneUrl = QUrl::fromLocalFile(path);
    showSceneFile();
    setCurrentFile(path);
    const int sceneType = document->rootEditor()->sceneType();
    // Transitions alone get a further dialog after the write. Its answer decides only whether the
    // project selection loads the item; the result is true either way, as the file is already
    // written.
    if (sceneType == TransitionScene) {
        SaveDialog dialog(this);
        dialog.saveScene(path);
        if (dialog.exec() == QDialog::Accepted && m_projectSelect)
            m_projectSelect->loadItem(sceneType, path);
    }
    return true;
}

void KinetStudio::saveSceneAs()
{
    const QString chosen =
        QFileDialog::getSaveFileName(nullptr, tr("Save File"), m_settings.value(kLastDirKey).toString(), sceneFilter());
    if (chosen.isEmpty())
        return;
    // Saves go on to the old file until the new one is written.
    saveSceneTo(chosen);
}

void KinetStudio::showSceneFile()
{
    if (m_statusWidget)
        m_statusWidget->ui.projectName->setText(tr("Project") + QStringLiteral(" : ") + m_sceneUrl.toString());
    // The status line is kept up to date in both modes, but an embedded studio leaves the window
    // title alone.
    if (m_embedded)
        return;
    const QString title = QStringLiteral("KinetStudio %1 Beta").arg(Identity::version());
    const QString file = m_sceneUrl.isLocalFile() ? QFileInfo(m_sceneUrl.toLocalFile()).fileName() : QString();
    // A scene in intro.ksprj puts "intro.ksprj - " before the program title; a scene without a
    // local file shows the program title alone.
    setWindowTitle(file.isEmpty() ? title : file + QStringLiteral(" - ") + title);
}

void KinetStudio::tellLeftOut(KStudio::SceneManager* document, const QString& path)
{
    if (!document || !document->isPartialLoad())
        return;
    // The objects are named where the document knows them; otherwise the types that failed stand
    // in, so the message need not have an empty list.
    QStringList objects = document->leftOutObjects();
    if (objects.isEmpty())
        objects = document->failedTypes();
    const QString text =
        tr("%1 could not be read whole. These objects are not in the scene:\n%2\nThe file is kept as it is: "
           "Save writes the scene to another file.")
            .arg(QDir::toNativeSeparators(path), objects.join(QLatin1Char('\n')));
    qWarning().noquote() << text;
    // Told without holding up the opening: the window goes on behind the box.
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Warning"), text, QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("leftOutBox"));
    // The box outlives this method and frees itself when closed. If the window goes first, it is
    // deleted as the window's child.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->show();
}

void KinetStudio::exportClip()
{
    RecordingSetup setup(this, nullptr);
    if (setup.exec() != QDialog::Accepted)
        return;
    const QList<CodecPreset> presets = setup.codecPresets();
    if (presets.isEmpty()) {
        QMessageBox::warning(nullptr, tr("Warning"), tr("Cannot start encoding."), QMessageBox::Ok);
        return;
    }
    // Declared before the dialog so that it is destroyed after it: the dialog is handed bare
    // pointers to these presets. Each preset has its own allocation, so the pointers stay valid
    // when the vector grows.
    std::vector<std::unique_ptr<CodecPreset>> copies;
    ExportDialog dialog(this);
    for (const CodecPreset& listed : presets) {
        auto copy = std::make_unique<CodecPreset>(m_preset);
        *copy = listed;
        // Every output takes its settings from the chosen preset except the pixel format, which
        // has to be put back to the studio's own after the assignment has overwritten it.
        copy->videoOutput()->pixelFormat = m_preset.videoOutput()->pixelFormat;
        dialog.addCodecProfile(copy.get());
        copies.push_back(std::move(copy));
    }
    // Called before exec, which returns only when the dialog is closed; the presets stay alive for
    // all that time.
    dialog.exportClip();
    dialog.exec();
}

void KinetStudio::exportImage()
{
    const QString chosen = QFileDialog::getSaveFileName(this, tr("Save File"), QString(),
                                                        QStringLiteral("JPEG (*.jpg);;PNG (*.png);;BMP (*.bmp);;TIFF (*.tiff)"));
    if (chosen.isEmpty())
        return;
    if (!ExportDialog::exportImage(chosen))
        QMessageBox::warning(nullptr, tr("Warning"), tr("Could not save image"), QMessageBox::Ok);
}

namespace {

// The last step the history has done (null when it is at its start).
const void* lastDoneStep(const KStudio::UndoManager* undo)
{
    // The position counts the steps done, so the last one is at position - 1: after three steps it
    // is index 2. The pointer serves only to be compared, never to be read through, hence the
    // untyped result.
    return undo && undo->position() > 0 ? undo->steps().value(undo->position() - 1) : nullptr;
}

} // namespace

// Remembers the point in the history that matches the file, as a count together with the step
// reached, for hasUnsavedEdits to compare with.
void KinetStudio::markSaved()
{
    const KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    m_savedUndoPosition = undo ? undo->position() : 0;
    m_savedUndoStep = lastDoneStep(undo);
}

bool KinetStudio::hasUnsavedEdits() const
{
    const KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (!undo || !sceneManager())
        return false;
    // The count alone is not enough. Save at 5 steps, undo two and make two new edits, and the
    // count is 5 again but the last step is another one. Undoing two and redoing the same two
    // leads back to the saved step and counts as unchanged.
    return undo->position() != m_savedUndoPosition || lastDoneStep(undo) != m_savedUndoStep;
}

// True lets the program close, false keeps it open. An embedded studio and a scene without edits
// are let through without asking.
bool KinetStudio::maybeSaveBeforeQuit()
{
    if (m_embedded || !hasUnsavedEdits())
        return true;
    const QString path = m_sceneUrl.toLocalFile();
    QMessageBox box(QMessageBox::Warning, tr("Exit"),
                    tr("Do you want to save the changes made to the document %1?\nIf you do not save, your changes will be lost.")
                        .arg(QFileInfo(path).baseName()),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, isVisible() ? this : nullptr);
    box.setObjectName(QStringLiteral("quitBox"));
    // A scene without a file of its own is saved under a name asked for.
    box.button(QMessageBox::Yes)->setText(path.isEmpty() ? tr("Save...") : tr("Save"));
    box.button(QMessageBox::No)->setText(tr("Don't Save"));
    box.button(QMessageBox::Cancel)->setText(tr("Cancel"));
    box.setDefaultButton(QMessageBox::Yes);
    // Escape or closing the box counts as Cancel, so neither can lose the edits.
    box.setEscapeButton(QMessageBox::Cancel);
    const int answer = box.exec();
    if (answer == QMessageBox::No)
        return true;
    if (answer != QMessageBox::Yes)
        return false;
    if (path.isEmpty())
        saveSceneAs();
    else
        saveScene();
    // A refused or called-off save keeps the program open with its edits.
    return !hasUnsavedEdits();
}

// The counterpart of maybeSaveBeforeQuit for when no question can be asked. It calls the file
// writer directly, since saveDocument would open a message box on failure.
void KinetStudio::saveBeforeSystemQuit()
{
    KStudio::SceneManager* document = sceneManager();
    const QString path = m_sceneUrl.toLocalFile();
    // A scene without a file is passed over, as naming one would take a dialog.
    if (m_embedded || !document || path.isEmpty() || !hasUnsavedEdits())
        return;
    // Logged when it fails: nobody reads a message box now.
    if (!SceneFiles::instance()->save(document, path))
        qWarning().noquote() << "the scene could not be saved at exit:" << path << document->lastError();
}
