// The studio window's services to the studio library: which panels show the selection, the
// folders, default styles, the engine's effect library and textures, action states, drop
// registrations and the panels themselves; the undo and clipboard notifications; the text
// clipboard; the modifiers of the last key press.
#include "app/studio/KinetStudio.h"

#include "app/studio/library/KinetListView.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/dialogs/SaveDialog.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/studio/propertypages/StrokeUi.h"
#include "app/studio/library/SceneListView.h"
#include "app/studio/library/StylesView.h"
#include "app/studio/library/TemplateView.h"
#include "app/studio/timeline/TimeLine.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/values/Text.h"

#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalBlocker>

// Shows the editor at once, or puts it off while the canvas lock is held here. Each call raises
// the counter and a queued callback acts only on its own number: two calls under the lock take 5
// and 6, the callback with 5 finds 6 and does nothing, and the pages are filled once, for the last
// editor.
void KinetStudio::presentPropertiesView(KStudio::BaseEditor* editor)
{
    // Each request is put after what the change put off before it (the new object's effect
    // page, say); the earlier ones come to nothing.
    const unsigned request = ++m_pagesAsked;
    if (KStudio::CanvasLock::heldHere()) {
        m_waitingPages = editor;
        // The lifetime flag is kept beside the raw pointer because the editor may be deleted
        // before the lock is released.
        m_waitingPagesAlive = editor ? editor->lifetime() : nullptr;
        // Becomes null if the window is destroyed first, so the callback doesn't reach a dead
        // window.
        const QPointer<KinetStudio> self(this);
        KStudio::CanvasLock::afterRelease([self, request] {
            if (self && self->m_pagesAsked == request)
                self->presentWaitingPages();
        });
        return;
    }
    // A direct request replaces a parked one. Its callback may still be queued, but the raised
    // counter turns it away.
    m_waitingPages = nullptr;
    m_waitingPagesAlive.reset();
    showPropertiesView(editor);
}

void KinetStudio::presentWaitingPages()
{
    // Both members are emptied before the panels are filled, so a request made during the filling
    // can park its own editor without being overwritten here.
    KStudio::BaseEditor* editor = std::exchange(m_waitingPages, nullptr);
    const std::shared_ptr<const bool> alive = std::move(m_waitingPagesAlive);
    m_waitingPagesAlive.reset();
    // The flag is read before the pointer is used. An editor that has gone is passed on as null,
    // which clears the property and effect panels.
    showPropertiesView(editor && alive && *alive ? editor : nullptr);
}

// Picks the panels by the editor's type. A panel that is not called keeps what it showed before:
// null clears properties and effects but leaves styles alone.
void KinetStudio::showPropertiesView(KStudio::BaseEditor* editor)
{
    PropertyView* properties = m_ui->propertyView;
    EffectStackView* effects = m_ui->effectView->effectStackView();
    StylesView* styles = m_ui->styleView;
    if (!editor) {
        properties->presentView(nullptr);
        effects->presentView(nullptr);
        return;
    }
    if (editor->editorType() == KStudio::EditorMultiSelection) {
        auto* selection = static_cast<KStudio::MultiSelEditor*>(editor);
        QList<KStudio::BaseEditor*> selected;
        selection->getSelection(selected, true, false);
        if (selected.isEmpty()) {
            properties->presentView(nullptr);
            effects->presentView(nullptr);
            return;
        }
        // Effects and objects that aren't of a display type are left out before counting. A text
        // selected together with one effect leaves one object, so the property panel shows the
        // text itself and not the multiple selection. If only effects are selected nothing is
        // kept, and no panel changes.
        QList<KStudio::BaseEditor*> kept;
        for (KStudio::BaseEditor* object : selected)
            if (object->isDisplayType() && object->editorType() != KStudio::EditorEffect)
                kept << object;
        if (kept.size() == 1)
            properties->presentView(kept.first());
        else if (kept.size() > 1)
            properties->presentView(editor);
        // Styles get the multiple selection even when a single object was kept, unlike the
        // property panel.
        if (!kept.isEmpty())
            styles->presentView(editor);
        return;
    }
    if (editor->editorType() == KStudio::EditorEffect) {
        effects->presentView(editor);
        return;
    }
    if (editor->isDisplayType()) {
        properties->presentView(editor);
        styles->presentView(editor);
        // A group reaches the property and style panels only; the effect panel stays as it was.
        if (editor->editorType() != KStudio::EditorGroup)
            effects->presentView(editor);
    }
}

void KinetStudio::presentSceneView(KStudio::BaseEditor* editor)
{
    m_ui->sceneListView->presentView(editor);
}

StudioContents KinetStudio::contentsSettings()
{
    StudioContents contents;
    contents.objectTemplatesPath = m_folders.objectTemplatesPath;
    contents.stylesPath = m_folders.stylesPath;
    return contents;
}

// The meaning of the flag depends on the number: for 0 it enables the delete action, for 1 to 4 it
// sets the check mark of the toggle at that place, so 3 is the lock. Other numbers are ignored.
void KinetStudio::setEnableAction(int which, bool on)
{
    QAction* toggles[] = {actionVisible, actionSound, actionLock, actionExported};
    if (which == 0) {
        if (actionDelete)
            actionDelete->setEnabled(on);
    } else if (which >= 1 && which <= 4) {
        if (QAction* action = toggles[which - 1]) {
            // Without the blocker setChecked would emit toggled, and connected slots would run as
            // if the user had switched the action.
            const QSignalBlocker quiet(action);
            action->setChecked(on);
        }
    }
}

// The default is whatever the text page holds at the moment; nothing is stored apart from it. The
// default fill and stroke are read from their pages in the same way.
QFont KinetStudio::defaultFont()
{
    return m_ui->propertyView->textPage()->font();
}

KStudio::FillStyle KinetStudio::defaultFill()
{
    return m_ui->propertyView->fillPage()->fill();
}

DeviceManager* KinetStudio::deviceManager()
{
    return m_devices;
}

KStudio::StrokeStyle KinetStudio::defaultStroke()
{
    return m_ui->propertyView->strokePage()->stroke();
}

// Null when there is no engine, so callers must check; textureManager follows the same rule.
LibEffect* KinetStudio::libEffect()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->libEffect() : nullptr;
}

TextureManager* KinetStudio::textureManager()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->textureManager() : nullptr;
}

// Blocks in the dialog until it closes. Accepting is not enough for true: the dialog must also
// report that the movie was made.
bool KinetStudio::saveTemplate(const QString& path, const std::vector<KStudio::ObjectTemplateData>* objects,
                               const QString& clipPath)
{
    SaveDialog dialog(this);
    dialog.saveTemplate(path, objects, clipPath);
    return dialog.exec() == QDialog::Accepted && dialog.madeMovie();
}

// Grouping needs at least one selected layer, one common parent and no effect. Two layers directly
// in the scene can be grouped; one in the scene and one inside a group cannot. With no document or
// scene the list stays empty, and both actions are disabled.
void KinetStudio::updateGroupCheck()
{
    KStudio::SceneManager* document = sceneManager();
    KStudio::SceneEditor* scene = document ? document->currentScene() : nullptr;
    QList<KStudio::BaseLayer*> selected;
    if (scene)
        scene->selectedChildren(selected);
    bool group = !selected.isEmpty();
    for (KStudio::BaseLayer* layer : selected)
        if (layer->parent() != selected.first()->parent() || layer->editorType() == KStudio::EditorEffect)
            group = false;
    const bool ungroup = selected.size() == 1 && selected.first()->editorType() == KStudio::EditorGroup &&
                         !selected.first()->children(KStudio::AnimationTypes(1)).isEmpty();
    if (actionGroup)
        actionGroup->setEnabled(group);
    if (actionUnGroup)
        actionUnGroup->setEnabled(ungroup);
}

void KinetStudio::registerDragDropHandler(DragDropRegisterType type, void* key, KStudio::DragDropHandler* handler)
{
    // A type with no matching handler type registers nothing. Otherwise each of the three
    // receivers is asked for its own type, and those that differ are passed over.
    KStudio::HandlerType target;
    if (!KStudio::handlerTypeOf(type, &target))
        return;
    DragDrop* receivers[] = {m_ui->graphicsView, m_ui->timeline->layerList(), m_ui->timeline->trackArea()};
    for (DragDrop* receiver : receivers)
        if (receiver->handlerType() == target)
            receiver->registerDragDropHandler(key, handler);
}

SceneListView* KinetStudio::sceneListView()
{
    return m_ui->sceneListView;
}

KinetListView* KinetStudio::kinetListView()
{
    return m_ui->kinetListView;
}

PropertyView* KinetStudio::propertyView()
{
    return m_ui->propertyView;
}

TemplateView* KinetStudio::templateView()
{
    return m_ui->templateView;
}

StylesView* KinetStudio::stylesView()
{
    return m_ui->styleView;
}

EffectView* KinetStudio::effectView()
{
    return m_ui->effectView;
}

EffectStackView* KinetStudio::effectStackView()
{
    return m_ui->effectView->effectStackView();
}

IBaseTimeLine* KinetStudio::timeLine()
{
    return m_ui->timeline;
}

bool KinetStudio::isPlay()
{
    return actionPlay && actionPlay->isChecked();
}

bool KinetStudio::isAltModifier()
{
    // An exact comparison, not a bit test: Alt together with Shift gives false.
    return m_keyModifiers == int(Qt::AltModifier);
}

const QFont& KinetStudio::uiFont()
{
    // The reference leads to one shared object that each call refreshes, so a caller needing a
    // lasting value must copy it.
    static QFont font;
    font = QMainWindow::font();
    return font;
}

void KinetStudio::setClipBoard(KStudio::Text* text)
{
    // The window owns the stored text and deletes it on replacement. Setting the same pointer
    // again must return early, or the text would be deleted and then kept.
    if (text == m_textClipboard)
        return;
    delete m_textClipboard;
    m_textClipboard = text;
}

void KinetStudio::clipboardChanged()
{
    setClipBoard(nullptr);
    if (actionPaste)
        actionPaste->setEnabled(true);
}

void KinetStudio::onUndoManagerNotification(KStudio::IEvent* event)
{
    // Type 0 stands for the undo side, any other for redo. The refresh below runs for every event,
    // whether or not it is of this class.
    if (auto* notice = dynamic_cast<KStudio::UndoManagerNotificationEvent*>(event))
        showHistorySide(notice->getType() == 0, notice->getEnabled(), notice->getCaption());
    // An undo or a redo may have changed the values the effect editors show.
    m_ui->effectView->effectStackView()->showEffectValues();
    m_ui->graphicsView->update();
}

void KinetStudio::showHistorySide(bool undoSide, bool enabled, const QString& caption)
{
    QAction* action = undoSide ? actionUndo : actionRedo;
    if (!action)
        return;
    action->setEnabled(enabled);
    const QString side = undoSide ? tr("Undo") : tr("Redo");
    // With undo enabled and the caption "Create Object" the tip reads "Undo Create Object".
    action->setToolTip(enabled ? side + QLatin1Char(' ') + caption : QString());
}

void KinetStudio::onClipboardManagerNotification(KStudio::IEvent* event)
{
    if (auto* notice = dynamic_cast<KStudio::ClipboardManagerNotificationEvent*>(event))
        if (actionPaste)
            actionPaste->setEnabled(notice->getEnabled());
}

void KinetStudio::onSelectionChange(KStudio::IEvent*)
{
    updateGroupCheck();
}

void KinetStudio::keyPressEvent(QKeyEvent* event)
{
    m_keyModifiers = int(event->modifiers());
}

void KinetStudio::keyReleaseEvent(QKeyEvent*)
{
    // Releasing any key clears the record, not just releasing the modifier.
    m_keyModifiers = 0;
}
