// The studio window's edit commands: undo and redo, copy, cut, paste and delete of objects (of
// the text while a text object is edited in place), rename, and the selection stored as an
// object template or a style.
#include "app/studio/KinetStudio.h"

#include "app/common/InputDialog.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/library/StylesView.h"
#include "app/studio/library/TemplateView.h"
#include "app/studio/timeline/TimeLine.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetstudio/clipboard/ClipboardManager.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/media/WebBrowserEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/Text.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSignalBlocker>

namespace {
constexpr int kWebBrowserType = 210;
constexpr int kTextType = 107;

// The text object whose text is being edited in place, or null.
KStudio::TextEditor* editedText(KStudio::BaseEditor* object)
{
    // The type number is compared first, so the cast is only tried on text objects; a null object
    // is let through here and gives null.
    if (!object || object->editorType() != kTextType)
        return nullptr;
    auto* text = dynamic_cast<KStudio::TextEditor*>(object);
    // Any one bit of the mask is enough: flags of 0x10 alone count as editing, while 0x04 or 0x08
    // alone do not. A text object that is merely selected therefore gives null and is handled as a
    // whole object by the commands below.
    return text && (int(text->textInteractionFlags()) & 0x13) ? text : nullptr;
}

// The characters without their formats. The break stands only between lines: "ab" and "c" give
// "ab\nc" with none at the end, and an empty line stays as an empty string.
QString plainText(const KStudio::Text& text)
{
    QStringList lines;
    for (const KStudio::Text::Line& line : text.lines) {
        QString chars;
        for (const KStudio::Text::CharFormat& format : line.formats)
            chars += format.text;
        lines << chars;
    }
    return lines.join(QLatin1Char('\n'));
}

void setSystemText(const QString& text)
{
    QClipboard* clipboard = QApplication::clipboard();
    // While the blocker lives, the clipboard object emits no change signals, so slots connected to
    // them do not run for text the studio puts there itself.
    const QSignalBlocker quiet(clipboard);
    clipboard->setText(text, QClipboard::Clipboard);
}
} // namespace

void KinetStudio::cmdUndo()
{
    historyStep(true);
}

void KinetStudio::cmdRedo()
{
    historyStep(false);
}

// One step back or forward with Play paused while it runs, the Undo and Redo actions and the
// timeline brought up to date after it.
void KinetStudio::historyStep(bool back)
{
    // Without a history there is nothing to step, and Play is left as it is.
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (!undo)
        return;
    // The files the step opens are opened before the canvas is taken, those it lets go closed
    // after.
    SourceSwap swap;
    undo->openAhead(back, swap);
    // Declared after the swap and so destroyed before it: the canvas is free again by the time the
    // swap ends.
    KStudio::CanvasLocker lock;
    // The state is kept to be put back at the end. If Play was not running, both setChecked calls
    // change nothing.
    const bool playing = actionPlay->isChecked();
    actionPlay->setChecked(false);
    if (back)
        undo->undo();
    else
        undo->redo();
    // Both sides are refreshed whichever way the step went, since a step taken from one side
    // becomes available on the other.
    showHistorySide(true, undo->canUndo(), undo->getUndoString());
    showHistorySide(false, undo->canRedo(), undo->getRedoString());
    m_ui->timeline->update(IBaseTimeLine::UpdateFlag(IBaseTimeLine::UpdateFirstView | IBaseTimeLine::UpdateSecondView));
    actionPlay->setChecked(playing);
}

void KinetStudio::editCopy()
{
    KStudio::SceneManager* document = sceneManager();
    KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr;
    KStudio::BaseEditor* object = selection ? selection->getAsSingle() : nullptr;
    if (!object)
        return;
    if (KStudio::TextEditor* text = editedText(object)) {
        // The copy is handed over as a bare pointer and not freed here. It is read once more after
        // setClipBoard, which therefore has to leave it alive.
        auto* copied = new KStudio::Text(text->copy());
        setClipBoard(copied);
        // Only the characters go to the system clipboard; the formats stay in the studio's own
        // copy, which editPaste prefers.
        setSystemText(plainText(*copied));
        actionPaste->setEnabled(true);
        return;
    }
    if (KStudio::ClipboardManager* clipboard = KStudio::ClipboardManager::instance())
        clipboard->copy(object);
}

void KinetStudio::editCut()
{
    KStudio::SceneManager* document = sceneManager();
    KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr;
    KStudio::BaseEditor* object = selection ? selection->getAsSingle() : nullptr;
    if (!object)
        return;
    if (KStudio::TextEditor* text = editedText(object)) {
        // Unlike a copy, the cut changes the text on the canvas, so it is done under the canvas
        // lock.
        KStudio::CanvasLocker lock;
        auto* cut = new KStudio::Text(text->cut());
        setClipBoard(cut);
        setSystemText(plainText(*cut));
        m_ui->graphicsView->update();
        actionPaste->setEnabled(true);
        return;
    }
    if (KStudio::ClipboardManager* clipboard = KStudio::ClipboardManager::instance())
        clipboard->copy(object);
    // Copied first, as the object is gone afterwards. editDelete reads the selection anew and
    // takes its own lock and its own early exits: a web page in interaction is copied but stays in
    // the scene.
    editDelete();
}

// The cases are tried in order and the first that fits ends the command: text under edit, a web
// page in interaction, keyframes, then whole objects. Moving the object case up would delete a
// text object while the operator is only deleting characters in it.
void KinetStudio::editDelete()
{
    KStudio::SceneManager* document = sceneManager();
    KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr;
    KStudio::BaseEditor* first = selection ? selection->getFirstObject() : nullptr;
    if (!first)
        return;
    if (KStudio::TextEditor* text = editedText(first)) {
        KStudio::CanvasLocker lock;
        text->deleteText();
        m_ui->graphicsView->update();
        return;
    }
    // While the page is in interaction the command does nothing, so the object is not deleted from
    // under the operator working in it.
    if (first->editorType() == kWebBrowserType)
        if (auto* page = dynamic_cast<KStudio::WebBrowserEditor*>(first))
            if (page->interact)
                return;
    QList<KStudio::BaseEditor*> listed;
    selection->getSelection(listed, true, true);
    // One keyframe anywhere in the list turns the whole command into a keyframe delete, done once
    // through the timeline for its track layers. Objects selected beside it are not deleted by
    // this call.
    for (KStudio::BaseEditor* object : listed)
        if (object->isKeyframeType()) {
            KStudio::CanvasLocker lock;
            m_ui->timeline->deleteKeyframes(m_ui->timeline->trackArea()->trackLayers());
            return;
        }
    KStudio::CanvasLocker lock;
    m_ui->graphicsView->deleteSelectedObject(false, true);
}

void KinetStudio::editPaste()
{
    KStudio::SceneManager* document = sceneManager();
    KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr;
    KStudio::SceneEditor* scene = document ? document->currentScene() : nullptr;
    if (!selection || !scene)
        return;
    KStudio::BaseEditor* first = selection->getFirstObject();
    // A first look without the lock, only to choose between pasting text and pasting objects.
    if (editedText(first)) {
        KStudio::CanvasLocker lock;
        // Asked again under the lock, because editing may have ended while the lock was waited
        // for.
        KStudio::TextEditor* text = editedText(first);
        if (!text)
            return;
        // The studio's own copy comes first as it carries formats. The system clipboard is read
        // only when there is none, and an empty one pastes nothing.
        if (m_textClipboard) {
            text->past(*m_textClipboard);
        } else {
            const QString system = QApplication::clipboard()->text();
            if (!system.isEmpty()) {
                KStudio::Text pasted;
                // "\r\n" has to stand before the lone "\r" in the pattern, or a Windows line end
                // would count as two breaks. As it is, "a\r\nb" gives two lines, and "a\n" gives
                // "a" and an empty line, since split keeps empty parts.
                for (const QString& chars : system.split(QRegularExpression(QStringLiteral("\n|\r\n|\r")))) {
                    KStudio::Text::Line line;
                    for (const QChar c : chars) {
                        // Plain text has no formats, so every character gets an entry of its own
                        // with the studio's current default font, fill and stroke.
                        KStudio::Text::CharFormat format;
                        format.text = c;
                        format.font = defaultFont();
                        format.fill = defaultFill();
                        format.stroke = defaultStroke();
                        line.formats << format;
                    }
                    pasted.lines << line;
                }
                text->past(pasted);
            }
        }
        m_ui->graphicsView->update();
        return;
    }
    // Pasted objects become siblings of the first selected one. The scene itself is the parent
    // when nothing is selected, or when the selected object belongs to another scene or has no
    // parent.
    KStudio::BaseEditor* parent = scene;
    if (first && first->sceneEditor() == scene && first->parentEditor())
        parent = first->parentEditor();
    KStudio::ClipboardManager* clipboard = KStudio::ClipboardManager::instance();
    // As in historyStep, sources are opened before the canvas lock is taken, so the canvas is not
    // held during that work.
    SourceSwap swap;
    if (clipboard)
        clipboard->openAhead(swap);
    KStudio::CanvasLocker lock;
    if (clipboard)
        clipboard->paste(first, parent);
    parent->zIndexing();
}

void KinetStudio::editRename()
{
    KStudio::SceneManager* document = sceneManager();
    KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr;
    if (!selection)
        return;
    QList<KStudio::BaseEditor*> listed;
    selection->getSelection(listed, true, false);
    if (listed.isEmpty())
        return;
    InputDialog dialog(this);
    dialog.setWindowTitle(tr("Rename"));
    // The old name is offered only for a single object. With several selected the dialog starts
    // without one, and all of them get the same name.
    if (listed.size() == 1)
        dialog.setName(listed.first()->aliasName());
    if (dialog.exec() != QDialog::Accepted)
        return;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    // Begun only once the dialog is accepted, so a cancelled rename leaves no trace in the
    // history. The collection makes the renames one step: renaming three objects takes one undo.
    if (undo)
        undo->beginCollection(QStringLiteral("Rename"));
    for (KStudio::BaseEditor* object : listed)
        object->setAliasName(dialog.name());
    if (undo)
        undo->endCollection(true, false);
    m_ui->timeline->update(IBaseTimeLine::UpdateFirstView);
}

void KinetStudio::copyToTemplate()
{
    KStudio::SceneManager* document = sceneManager();
    KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr;
    KStudio::BaseEditor* object = selection ? selection->getAsSingle() : nullptr;
    KStudio::ClipboardManager* clipboard = KStudio::ClipboardManager::instance();
    if (!object || !clipboard)
        return;
    InputDialog dialog(this);
    dialog.setWindowTitle(tr("Template Name"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.name();
    // A template of the same name is replaced without asking. It has to leave both the clipboard
    // and the view, or the view would go on listing the old item beside the new one.
    if (clipboard->templates().count(name)) {
        clipboard->removeTemplate(name);
        m_ui->templateView->removeItem(name);
    }
    // A null result adds nothing to the view. The entries are passed on by pointer and not freed
    // here.
    if (std::vector<KStudio::ObjectTemplateData>* entries = clipboard->copyToTemplateWithChildren(object, name))
        m_ui->templateView->prepareView(name, entries);
}

void KinetStudio::copyToStyle()
{
    KStudio::SceneManager* document = sceneManager();
    KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr;
    KStudio::BaseEditor* object = selection ? selection->getAsSingle() : nullptr;
    if (!object)
        return;
    InputDialog dialog(this);
    dialog.setWindowTitle(tr("Style Name"));
    if (dialog.exec() == QDialog::Accepted)
        m_ui->styleView->addStyle(object, dialog.name());
}
