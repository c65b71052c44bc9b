// The M/E browser's scene column, its contents intake (import, add) and its link to the studio
// window.

#include "app/media/GfxListWidget.h"

#include "app/common/SharedTables.h"
#include "app/contents/ContentsListDialog.h"
#include "app/inputs/Kinet.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SceneFiles.h"
#include "app/inputs/SourcePath.h"
#include "app/media/MediaListSteps.h"
#include "app/media/MePropertyWidget.h"
#include "app/project/ProjectManager.h"
#include "app/common/InputDialog.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/library/MovieItem.h"
#include "app/common/ProgramWindow.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QMutexLocker>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>
#include <QUrl>
#include <QtDebug>

namespace {

constexpr int MaxScenes = 20;

// Whether the studio window works on this document.
bool studioWorksOn(KStudio::SceneManager* document)
{
    ProjectManager* project = ProjectManager::instance();
    // Without the test for null, a slot with no document would match a studio that has none
    // either.
    return document && project && project->studio() && project->studio()->sceneManager() == document;
}

// Whether the slot is on air: on a bus's program, or on its preview while a take runs (the
// buses hold the slot, not the source in it).
bool onAir(const Media* slot)
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine || !slot)
        return false;
    // Counts the buses up until transition() gives null, so the number of buses need not be known
    // here.
    for (int bus = 0; GfxTransition* mix = engine->transition(bus); ++bus) {
        if (mix->programMedia() == slot)
            return true;
        // A slot that merely waits on a preview is not on air; it counts from the moment the take
        // starts, as its picture is then already part of the output.
        if (mix->isTaking() && mix->previewMedia() == slot)
            return true;
    }
    return false;
}

// Whether the studio window is open.
bool studioShown()
{
    ProjectManager* project = ProjectManager::instance();
    return project && project->studio() && project->studio()->isVisible();
}

void clearStudioUndo()
{
    if (KStudio::UndoManager* undo = KStudio::UndoManager::instance())
        undo->clear();
}

QIcon sceneIcon(const KStudio::SceneEditor* scene)
{
    return QIcon(MovieItem::makeIcon(scene->thumbnail(), 140, 78, 4));
}

} // namespace

Kinet* GfxListWidget::kinet() const
{
    // Null for an empty slot and for a slot that holds another kind of source, so callers test the
    // result before they use it.
    MediaGroup* slot = group();
    return slot ? dynamic_cast<Kinet*>(slot->media()) : nullptr;
}

QListWidgetItem* GfxListWidget::addSceneEntry(KStudio::SceneEditor* scene)
{
    auto* item = new QListWidgetItem(sceneIcon(scene), scene->aliasName());
    // The entry shows the alias but carries the scene's name. The name is the key for the lookups
    // in this file: choosing a scene, matching an icon after a save and handing the order to the
    // root.
    item->setData(Qt::UserRole, scene->name());
    ui->sceneList->addItem(item);
    return item;
}

void GfxListWidget::rebuildScenes(const QString& chosen)
{
    // Cleared before the source is looked at, so a slot without a document leaves an empty list
    // and not the scenes of the title before.
    ui->sceneList->clear();
    Kinet* source = kinet();
    if (!source || !source->sceneManager())
        return;
    KStudio::SceneManager* document = source->sceneManager();
    const QString last = document->rootEditor()->lastScene();
    // A chosen name counts only if the document still has that scene. If "B" was asked for but is
    // gone from the file, the root's last scene is selected instead.
    const QString current = !chosen.isEmpty() && document->scene(chosen) ? chosen : last;
    for (KStudio::SceneEditor* scene : document->sceneList()) {
        QListWidgetItem* item = addSceneEntry(scene);
        if (scene->name() == current)
            ui->sceneList->setCurrentItem(item);
    }
}

void GfxListWidget::readAgain(QListWidgetItem* current)
{
    // The scene the operator chose (the one the slot plays) stays chosen.
    Kinet* source = kinet();
    playContents(current, source && source->scene() ? source->scene()->name() : QString());
}

void GfxListWidget::rereadChangedTitle()
{
    if (!itemsLoaded || ui->contentsList->selectionMode() != QAbstractItemView::SingleSelection)
        return;
    Kinet* source = kinet();
    QListWidgetItem* current = ui->contentsList->currentItem();
    // Either studio test puts the reading off: the first holds even while the studio window is
    // hidden, the second whatever document the open window has.
    if (!source || !current || !source->fileChangedOnDisk() || studioWorksOn(source->sceneManager()) || studioShown())
        return;
    // On air, the document that plays is left alone and only the list changes; off air the title
    // is read again at once.
    if (onAir(group())) {
        listDiskCopy(source);
        return;
    }
    qInfo().noquote() << "The project changed on disk and is read again:" << SourcePath::of(*source->mediaPreset());
    readAgain(current);
}

void GfxListWidget::listDiskCopy(Kinet* source)
{
    const QString path = SourcePath::of(*source->mediaPreset());
    if (m_onDisk.isCurrent(path))
        return;
    // Noted before the read, because it decides what a failed read does. If nothing was listed
    // from disk, the panel goes back to the playing scene and the method ends; if a copy was
    // listed, the list is filled again from the document m_onDisk holds.
    const bool listing = listsDiskCopy();
    if (!listing)
        ui->propertyWidget->stopCamera();
    // The panel lets go of the copy it may show before a new one replaces it.
    ui->propertyWidget->clearItems();
    if (!m_onDisk.read(path)) {
        // Perhaps still being written: tried again at the next click or showing.
        qWarning().noquote() << "The project on air changed on disk and cannot be read:" << path;
        if (!listing && source->scene())
            ui->propertyWidget->setupListView(source->scene(), source->documentLife());
        if (!listing)
            return;
    } else {
        qInfo().noquote() << "The project on air changed on disk; it is listed as on disk and read again once off air:"
                          << path;
    }
    // Remembers which source the copy stands for. offAirCheck compares it with the slot's source
    // to notice that the slot plays something else by now.
    m_onDiskFor = source;
    KStudio::SceneManager* document = m_onDisk.document();
    // The scene that plays, as the file has it now (else the file's own last scene).
    const QString playing = source->scene() ? source->scene()->name() : QString();
    KStudio::SceneEditor* shown = document->scene(playing);
    if (!shown)
        shown = document->scene(document->rootEditor()->lastScene());
    {
        // Selecting an entry would otherwise reach sceneItemChanged, which takes a change in a
        // disk listing for the operator's choice and queues a new read of the title, although it
        // is on air.
        const QSignalBlocker blocker(ui->sceneList);
        ui->sceneList->clear();
        for (KStudio::SceneEditor* scene : document->sceneList()) {
            QListWidgetItem* item = addSceneEntry(scene);
            if (scene == shown)
                ui->sceneList->setCurrentItem(item);
        }
    }
    if (shown)
        ui->propertyWidget->setupListView(shown, m_onDisk.life());
    // Listed only: what the operator works here must be what plays.
    ui->propertyWidget->setEnabled(false);
    for (QToolButton* button : {ui->addScene, ui->duplicateScene, ui->removeScene})
        button->setEnabled(false);
    setSceneHeading(tr("  Scene (on disk; on air: an older copy)"),
                    tr("The title on air was changed on disk. It plays as it was read until it leaves air, "
                       "and is then read again; choosing a scene here reads it again at once."));
    m_offAirWatch.start();
}

void GfxListWidget::dropDiskCopy()
{
    // Makes the call harmless when no copy is listed, so callers need not ask first. The scene
    // list is left as it is: its entries hold names and icons, no pointers into the copy, and the
    // caller rebuilds it where needed.
    if (!listsDiskCopy())
        return;
    m_offAirWatch.stop();
    ui->propertyWidget->clearItems(); // it points into the copy
    m_onDisk.clear();
    m_onDiskFor = nullptr;
    ui->propertyWidget->setEnabled(true);
    for (QToolButton* button : {ui->addScene, ui->duplicateScene, ui->removeScene})
        button->setEnabled(true);
    setSceneHeading(tr("  Scene"), QString());
}

void GfxListWidget::offAirCheck()
{
    Kinet* source = kinet();
    QListWidgetItem* current = ui->contentsList->currentItem();
    if (!listsDiskCopy() || !source || !current) {
        dropDiskCopy();
        return;
    }
    if (source != m_onDiskFor) {
        // The slot plays something else by now: the list follows it.
        dropDiskCopy();
        rebuildScenes();
        return;
    }
    // Nothing is dropped while waiting: the listing stays until the slot is off every program, off
    // a preview being taken, and the studio window is closed. A later check then goes on.
    if (onAir(group()) || studioShown())
        return;
    qInfo().noquote() << "The project left air and is read again as on disk:" << SourcePath::of(*source->mediaPreset());
    readAgain(current);
}

void GfxListWidget::playSceneOnDisk(const QString& name)
{
    QListWidgetItem* current = ui->contentsList->currentItem();
    // Asked again because the call was queued: the copy may have been dropped, or the title
    // changed, between the choice and now.
    if (!listsDiskCopy() || !current)
        return;
    qInfo().noquote() << "A scene of the project on disk was chosen; the project is read again";
    playContents(current, name);
}

void GfxListWidget::sceneItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    if (!itemsLoaded)
        return;
    // A list that is cleared has no current entry; the panel is then emptied so that it does not
    // go on showing a scene that is no longer chosen.
    if (!current) {
        ui->propertyWidget->clearItems();
        return;
    }
    if (listsDiskCopy()) {
        // The list is of the file, not of what plays: the file is read first (after this
        // signal, which the new list's making must not run into).
        const QString name = current->data(Qt::UserRole).toString();
        // The call captures the name and not the item, since the item may be deleted before the
        // queued call runs.
        QMetaObject::invokeMethod(this, [this, name] { playSceneOnDisk(name); }, Qt::QueuedConnection);
        return;
    }
    ui->propertyWidget->stopCamera();
    Kinet* source = kinet();
    if (!source)
        return;
    // Asked once, before the switch, and used twice: the undo history is emptied first, and at the
    // end edit() hands the document to the studio again. With show false that neither opens the
    // window nor locks the contents list.
    const bool studioOnIt = studioWorksOn(source->sceneManager());
    if (studioOnIt)
        clearStudioUndo();
    // When the source refuses the scene, the title's icon and the property panel keep what they
    // had.
    if (!source->setCurrentScene(current->data(Qt::UserRole).toString()))
        return;
    if (QListWidgetItem* contents = ui->contentsList->currentItem())
        contents->setIcon(current->icon());
    ui->propertyWidget->setupListView(source->scene(), source->documentLife());
    source->mediaPreset()->updateRequest()[0] = 1;
    if (studioOnIt)
        edit(group(), false);
}

void GfxListWidget::currentSceneChange(int row)
{
    // One step past the end wraps to the start: with three scenes, row 3 selects row 0. Other rows
    // go through unchanged, and -1 leaves no scene selected.
    ui->sceneList->setCurrentRow(row == ui->sceneList->count() ? 0 : row);
}

QString GfxListWidget::askSceneName(const QString& title)
{
    InputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.field()->setText(tr("Scene") + QStringLiteral(" %1").arg(ui->sceneList->count() + 1));
    // Cancelling gives an empty string, the same as an empty name, so callers need one test for
    // both.
    if (!dialog.exec())
        return QString();
    return dialog.name();
}

bool GfxListWidget::sceneLimitReached(Kinet* source)
{
    // Asked before a scene is added: with 19 scenes one more is allowed and makes 20, with 20 the
    // operator is told and nothing is added.
    if (source->sceneManager()->sceneList().size() <= MaxScenes - 1)
        return false;
    QMessageBoxEx::information(nullptr, tr("Scene"), tr("The maximum number of scenes is %1.").arg(MaxScenes));
    return true;
}

void GfxListWidget::addScene()
{
    if (listsDiskCopy())
        return;
    if (ui->sceneList->count() == 0)
        return;
    const QString name = askSceneName(tr("Add Scene"));
    if (name.isEmpty())
        return;
    // Fetched after the dialog, which runs its own event loop: the slot may have changed its
    // source while the operator typed.
    Kinet* source = kinet();
    if (!source || !source->sceneManager() || sceneLimitReached(source))
        return;
    KStudio::SceneManager* document = source->sceneManager();
    KStudio::SceneEditor* scene = document->createScene(false, true, QSizeF(KStudio::GraphicsScene::canvasSize()));
    if (!scene)
        return;
    document->setCurrentScene(scene);
    if (KStudio::BaseLayer* parent = scene->parent())
        parent->zIndexing();
    scene->setAliasName(name);
    // The entry copies the alias when it is made, so the alias is set first. Selecting it leads to
    // sceneItemChanged, which switches the source and the property panel to the new scene.
    ui->sceneList->setCurrentItem(addSceneEntry(scene));
}

void GfxListWidget::duplicateScene()
{
    if (listsDiskCopy())
        return;
    if (ui->sceneList->count() == 0)
        return;
    const QString name = askSceneName(tr("Duplicate Scene"));
    if (name.isEmpty())
        return;
    Kinet* source = kinet();
    if (!source || !source->sceneManager() || sceneLimitReached(source))
        return;
    KStudio::SceneManager* document = source->sceneManager();
    if (!document->currentScene())
        return;
    // Copies of objects with pictures make their textures in the engine's shared context.
    MediaManager* media = MediaManager::instance();
    const bool current = media && media->makeCurrent();
    auto* copy = dynamic_cast<KStudio::SceneEditor*>(document->duplicate(document->currentScene(), false));
    // Only a successful makeCurrent() is undone. This stands before the test of the copy, so the
    // context is let go when duplicating fails too.
    if (current)
        media->doneCurrent();
    if (!copy)
        return;
    clearStudioUndo();
    source->saveScene();
    copy->setAliasName(name);
    ui->sceneList->setCurrentItem(addSceneEntry(copy));
}

void GfxListWidget::renameScene()
{
    if (listsDiskCopy())
        return;
    Kinet* source = kinet();
    KStudio::SceneEditor* scene = source && source->sceneManager() ? source->sceneManager()->currentScene() : nullptr;
    if (!scene)
        return;
    InputDialog dialog(this);
    dialog.setWindowTitle(tr("Rename scene"));
    dialog.field()->setText(scene->aliasName());
    // Cancelling and an empty name both keep the old alias; nothing is saved then.
    if (!dialog.exec() || dialog.name().isEmpty())
        return;
    scene->setAliasName(dialog.name());
    source->saveScene();
    if (QListWidgetItem* item = ui->sceneList->currentItem()) {
        item->setText(dialog.name());
        item->setData(Qt::UserRole, scene->name());
    }
}

void GfxListWidget::removeScene()
{
    if (listsDiskCopy())
        return;
    QListWidget* list = ui->sceneList;
    if (list->selectedItems().isEmpty())
        return;
    // The last scene cannot be removed: with a single entry left the method ends here, even after
    // a yes.
    if (!MediaListSteps::confirmRemove(this, "GfxListWidget") || list->count() < 2)
        return;
    Kinet* source = kinet();
    if (!source || !source->sceneManager())
        return;
    KinetEngine* engine = KinetEngine::instance();
    KStudio::SceneManager* document = source->sceneManager();
    KStudio::SceneEditor* scene = document->currentScene();
    if (!scene)
        return;
    const int row = list->currentRow();
    {
        // The scene goes between two frames; its files are closed, and the package written,
        // once the canvas is let go.
        SourceSwap swap;
        // QMutexLocker accepts a null mutex and then does nothing, so this also works without an
        // engine. Declared after swap, it is released before swap ends; changing the two round
        // would end the swap with the canvas still locked.
        QMutexLocker canvas(engine ? engine->canvasChangeMutex() : nullptr);
        // The scene goes; so does every pointer the panel keeps into it.
        ui->propertyWidget->clearItems();
        document->destroyScene(scene);
    }
    source->saveScene();
    // Taken out last. Removing the current entry makes the list select a neighbour, and
    // sceneItemChanged then switches the source to that scene; the destroyed scene has left the
    // document by then.
    delete list->takeItem(row);
}

void GfxListWidget::sceneItemMove(QListWidgetItem* src, QListWidgetItem* dst)
{
    QListWidget* list = ui->sceneList;
    if (listsDiskCopy())
        return;
    if (!MediaListSteps::moveItem(list, src, dst))
        return;
    Kinet* source = kinet();
    if (!source || !source->sceneManager())
        return;
    // The list is the authority for the order: its rows, read from top to bottom after the move,
    // become the root's scene list. Rows that now read C, A, B are saved as C, A, B.
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->data(Qt::UserRole).toString();
    source->sceneManager()->rootEditor()->setSceneList(names);
    source->saveScene();
}

void GfxListWidget::showSceneMenu(const QPoint& pos)
{
    if (listsDiskCopy())
        return;
    QListWidget* list = ui->sceneList;
    // Null when the click falls on the empty part of the list; the entries that act on a scene are
    // then greyed out and only Add can remain usable.
    QListWidgetItem* under = list->itemAt(pos);
    Menu menu(this);
    menu.setTitle(tr("Context menu"));
    QAction* add = menu.addAction(tr("Add"));
    add->setEnabled(ui->contentsList->currentItem() != nullptr);
    QAction* editing = nullptr;
    if (isEnableEdit(group())) {
        editing = menu.addAction(tr("Edit"));
        editing->setEnabled(under != nullptr);
    }
    QAction* duplicate = menu.addAction(tr("Duplicate"));
    duplicate->setEnabled(under != nullptr);
    QAction* rename = menu.addAction(tr("Rename"));
    rename->setEnabled(under != nullptr);
    QAction* remove = nullptr;
    if (list->count() >= 2) {
        menu.addSeparator();
        remove = menu.addAction(tr("Remove"));
        remove->setEnabled(under != nullptr);
    }
    QAction* chosen = menu.exec(list->mapToGlobal(pos));
    // This test must come before the comparisons: editing and remove stay null when they are not
    // offered, and a closed menu would otherwise match one of them.
    if (!chosen)
        return;
    if (chosen == add)
        addScene();
    else if (chosen == editing)
        askEdit(nullptr);
    else if (chosen == duplicate)
        duplicateScene();
    else if (chosen == rename)
        renameScene();
    else if (chosen == remove)
        removeScene();
}

bool GfxListWidget::isEnableEdit(MediaGroup* slot) const
{
    // editRefusal gives an empty text for a missing slot or medium as well, so an empty text alone
    // does not mean that editing is possible.
    return slot && slot->media() && editRefusal(slot).isEmpty();
}

QString GfxListWidget::editRefusal(MediaGroup* slot) const
{
    if (!slot || !slot->media())
        return QString();
    const QString path = SourcePath::of(*slot->media()->mediaPreset());
    const QString file = QFileInfo(path).fileName();
    // Not the older copy on air while the file on disk is listed: the studio would save it over the file.
    if (listsDiskCopy())
        return tr("The title on air is an older copy of \"%1\": it can be edited here once it has left air.").arg(file);
    const QVariant mode = SceneFiles::instance()->extractParam(path, QStringLiteral("Root"), QStringLiteral("internalMode"));
    bool ok = false;
    // toInt() fills ok, so it has to stand on the left. A missing or unreadable value converts to
    // 0 with ok false and is refused; only a 1 stored in the file lets the title be edited here.
    if (mode.toInt(&ok) == 1 && ok)
        return QString();
    return tr("\"%1\" was not made for the live program: open it in the studio program to edit it. Its exported "
              "layers can be changed here, in the Property column.")
        .arg(file);
}

bool GfxListWidget::askEdit(MediaGroup* slot)
{
    if (!slot)
        slot = group();
    if (isEnableEdit(slot)) {
        edit(slot, true);
        return true;
    }
    // With no slot or no medium there is no reason to give, so the method returns false without a
    // message.
    if (const QString why = editRefusal(slot); !why.isEmpty())
        QMessageBoxEx::information(this, tr("Edit"), why);
    return false;
}

void GfxListWidget::setContentsLocked(bool locked)
{
    // The enabled state of this list is also a record: gfxKinetSave reads it to tell whether the
    // studio was opened from here. Disabling the list for another purpose would mislead it.
    ui->contentsList->setEnabled(!locked);
    ui->addContents->setEnabled(!locked);
    ui->removeContents->setEnabled(!locked);
}

void GfxListWidget::edit(MediaGroup* slot, bool show)
{
    if (!slot)
        slot = group();
    auto* source = slot ? dynamic_cast<Kinet*>(slot->media()) : nullptr;
    ProjectManager* project = ProjectManager::instance();
    KinetStudio* studio = project ? project->studio() : nullptr;
    if (!source || !studio)
        return;
    // Queued, so gfxKinetSave runs from the event loop after the studio has finished emitting.
    // That slot disconnects again, so the link lasts from an opening to the next sceneSaved.
    connect(studio, &KinetStudio::sceneSaved, this, &GfxListWidget::gfxKinetSave, Qt::QueuedConnection);
    // The studio gets the slot's own document and not a copy, which is why studioWorksOn can
    // recognise it by its pointer.
    studio->openScene(source->sceneManager(), QUrl::fromUserInput(SourcePath::of(*source->mediaPreset())));
    if (show) {
        studio->show();
        setContentsLocked(true);
    }
}

void GfxListWidget::gfxKinetSave(QString path)
{
    // Opened from here, the studio worked on the slot's own document.
    const bool editedHere = !ui->contentsList->isEnabled();
    // Must follow the reading of editedHere, since it removes the very lock that the flag is taken
    // from.
    setContentsLocked(false);
    if (ProjectManager* project = ProjectManager::instance())
        if (KinetStudio* studio = project->studio())
            disconnect(studio, &KinetStudio::sceneSaved, this, &GfxListWidget::gfxKinetSave);
    Kinet* source = kinet();
    // That write is this program's own, not a change to read again.
    if (editedHere && source && !path.isEmpty() && QFileInfo(path) == QFileInfo(SourcePath::of(*source->mediaPreset())))
        source->noteFileState();
    KStudio::SceneEditor* scene = source ? source->scene() : nullptr;
    QListWidgetItem* contents = ui->contentsList->currentItem();
    if (contents && scene) {
        const QIcon icon = sceneIcon(scene);
        contents->setIcon(icon);
        // The saved scene is looked up by name. Its entry gets the new picture and the panel is
        // filled again from the scene as edited; if no entry matches, the panel stays as it is.
        for (int row = 0; row < ui->sceneList->count(); ++row) {
            QListWidgetItem* item = ui->sceneList->item(row);
            if (item->data(Qt::UserRole).toString() == scene->name()) {
                item->setIcon(icon);
                ui->propertyWidget->setupListView(scene, source->documentLife());
                break;
            }
        }
    }
    write();
}

void GfxListWidget::importMedia()
{
    ProgramWindow* window = ProgramWindow::instance();
    ContentsListDialog* dialog = window ? window->contentsDialog() : nullptr;
    if (!dialog)
        return;
    dialog->open();
    const bool accepted = dialog->exec() == QDialog::Accepted;
    const QList<QListWidgetItem*> chosen = dialog->selectedItems();
    // The chosen projects are read on a worker, after those of the picks before (a file on a
    // slow share keeps nobody waiting), and listed as they come (importRead).
    ThumbnailQueue::Pick pick{{}, 0, ProgramWindow::newFilePick()};
    if (accepted)
        for (QListWidgetItem* entry : chosen) {
            const QString path = static_cast<MovieItem*>(entry)->mediaPath();
            if (!containsItems(path) && !m_imports.holds(path))
                pick.files.append({path, 0});
        }
    // Does not depend on accepted: entries whose file is gone leave the list after a cancelled
    // dialog too.
    if (dialog->isDeleteFiles()) {
        // Runs from the last row up, because taking a row out shifts those below it: removing row
        // 2 of five leaves rows 0 and 1, still to be checked, where they were.
        for (int row = ui->contentsList->count() - 1; row >= 0; --row) {
            auto* item = static_cast<MovieItem*>(ui->contentsList->item(row));
            if (!QFileInfo(item->mediaPath()).isFile())
                delete ui->contentsList->takeItem(row);
        }
    }
    if (!pick.files.isEmpty()) {
        // Only the removals are written now; the queued titles are not in the list yet, and
        // importEnded writes them.
        if (dialog->isDeleteFiles())
            write();
        m_imports.queue(pick);
        return;
    }
    if (accepted || dialog->isDeleteFiles())
        write();
    // Reached when nothing was queued, for instance because the chosen titles were listed already;
    // the first title is selected only if none is.
    if (!chosen.isEmpty() && !ui->contentsList->currentItem() && ui->contentsList->count() > 0)
        ui->contentsList->setCurrentRow(0);
}

void GfxListWidget::importRead(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail,
                               quint64 pick)
{
    if (!ok) {
        if (ProgramWindow* window = ProgramWindow::instance())
            window->reportFileRefused(file.path, thumbnail.error, ProgramWindow::FileAttempt::Import, pick);
        return;
    }
    // Checked a second time although importMedia did so before queueing: the same title may have
    // been listed while the file was being read.
    if (containsItems(file.path))
        return;
    auto* item = new MovieItem;
    item->setThumbnail(file.path, thumbnail, thumbnailSize, ui->contentsList->font());
    ui->contentsList->addItem(item);
}

void GfxListWidget::importEnded()
{
    // importRead only adds entries, so the list is written here, once for all of them. A title
    // that is already current stays chosen.
    write();
    if (!ui->contentsList->currentItem() && ui->contentsList->count() > 0)
        ui->contentsList->setCurrentRow(0);
}

void GfxListWidget::addContents()
{
    InputDialog dialog(this);
    dialog.setWindowTitle(tr("Add Contents"));
    if (!dialog.exec() || dialog.name().isEmpty())
        return;
    ProjectManager* project = ProjectManager::instance();
    const QString titles = project ? project->contentsSettings()->titlesPath : QString();
    const QString path =
        QFileInfo(titles + QDir::separator() + dialog.name() + QLatin1Char('.') + ProjectFileExtension).filePath();
    auto overwrite = [this] {
        return QMessageBoxEx::question(this, tr("Warning"), tr("Do you want to overwrite?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    };
    for (int row = 0; row < ui->contentsList->count(); ++row)
        if (static_cast<MovieItem*>(ui->contentsList->item(row))->mediaPath() == path && !overwrite())
            return;
    if (QFileInfo::exists(path) && !overwrite())
        return;

    KStudio::SceneManager* document = KStudio::SceneManager::createSceneManager(false);
    KStudio::RootEditor* root = document->rootEditor();
    root->setSceneType(0);
    // The value editRefusal looks for in the file; without it the new project could not be opened
    // for editing from this panel.
    root->setInternalMode(1);
    KStudio::SceneEditor* scene = document->createScene(false, false, QSizeF(KStudio::GraphicsScene::canvasSize()));
    document->setCurrentScene(scene);
    const bool saved = SceneFiles::instance()->save(document, path);
    // The document serves only to write the file, and is destroyed before the result is tested so
    // that a failed save frees it too. The title is then read back from the file through makeItem.
    KStudio::SceneManager::destorySceneManager(document);
    if (!saved) {
        qWarning().noquote() << "The new project cannot be written:" << path;
        return;
    }
    MovieItem* item = makeItem(path, ProgramWindow::FileAttempt::Import);
    if (!item)
        return;
    ui->contentsList->addItem(item);
    // edit() works on what the slot holds, so the new title is made current before the studio is
    // opened on it.
    ui->contentsList->setCurrentItem(item);
    edit(group(), true);
}
