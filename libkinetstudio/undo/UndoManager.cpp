/*
 * Keeps a linear history in which the steps before m_position can be undone and those from it
 * onwards redone. New records go to the innermost open collection, or become a step of their own
 * when none is open. Undo and redo share applyStep(), which runs a step while recording, so the
 * changes it makes form the inverse step that takes its slot.
 */
#include "libkinetstudio/undo/UndoManager.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyBase.h"

#include <QCoreApplication>
#include <QThread>

namespace KStudio {

UndoManager::UndoManager() = default;

UndoManager::~UndoManager()
{
    clear();
}

// Type 0 reports the undo side and type 1 the redo side. The event lives on the stack, so it is
// gone once this call returns.
void UndoManager::notify(int type, bool enabled, QString caption)
{
    if (EventManager* events = EventManager::instance()) {
        UndoManagerNotificationEvent event(type, enabled, caption);
        events->sendEvent(this, nullptr, &event);
    }
}

// Takes ownership of the record, which is later deleted with its collection or with the history.
void UndoManager::addUndo(UndoBase* record)
{
    if (!record)
        return;
    if (m_collecting && !m_openCollections.isEmpty()) {
        m_openCollections.last()->addUndo(record);
        return;
    }
    // A new step invalidates the redoable ones: with 5 steps and position 3, the last two are
    // deleted before the append.
    while (m_undoList.size() > m_position)
        delete m_undoList.takeLast();
    m_undoList.append(record);
    ++m_position;
    notify(0, true, record->caption);
    notify(1, false, record->caption);
}

void UndoManager::beginCollection(const QString& caption)
{
    beginCollection(new UndoCollection(caption));
}

void UndoManager::beginCollection(UndoCollection* collection)
{
    if (!collection)
        return;
    m_openCollections.append(collection);
    m_collecting = true;
}

UndoCollection* UndoManager::endCollection(bool commit, bool discard)
{
    if (m_openCollections.isEmpty())
        return nullptr;
    UndoCollection* collection = m_openCollections.takeLast();
    // Updated before the commit below, so that a nested collection lands in its parent and the
    // outermost one in the history.
    m_collecting = !m_openCollections.isEmpty();
    if (collection->isEmpty() || discard) {
        delete collection;
        return nullptr;
    }
    if (commit)
        addUndo(collection);
    // After a commit the history or the parent owns the result; without one the caller does. An
    // empty or discarded collection is deleted and yields null.
    return collection;
}

UndoCollection* UndoManager::applyStep(UndoBase* step)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    SceneManager* manager = library ? library->sceneManager() : nullptr;
    const bool registered = manager && manager->registerResource();
    // The records of the step go into this collection only, also when others are open.
    QVector<UndoCollection*> open;
    open.swap(m_openCollections);
    beginCollection(step->caption);
    step->apply();
    delete step;
    UndoCollection* inverse = endCollection(false, false);
    m_openCollections.swap(open);
    // endCollection() has just cleared the flag, so it is worked out again from the restored
    // stack.
    m_collecting = !m_openCollections.isEmpty();
    if (manager) {
        manager->sortRecreatedParents();
        // Undoes only a registration that this call itself obtained.
        if (registered)
            manager->unregisterResource();
    }
    return inverse;
}

void UndoManager::undo()
{
    if (m_position == 0)
        return;
    --m_position;
    UndoCollection* inverse = applyStep(m_undoList[m_position]);
    if (inverse)
        m_undoList[m_position] = inverse;
    else
        m_undoList.remove(m_position);
    notify(0, m_position > 0, getUndoString());
}

void UndoManager::redo()
{
    if (m_position >= m_undoList.size())
        return;
    UndoCollection* inverse = applyStep(m_undoList[m_position]);
    if (inverse) {
        m_undoList[m_position] = inverse;
        ++m_position;
    } else {
        // The position is not advanced: after the removal it already points at the next redoable
        // step.
        m_undoList.remove(m_position);
    }
    notify(1, m_position < m_undoList.size(), getRedoString());
}

void UndoManager::openAhead(bool back, SourceSwap& swap) const
{
    const int step = back ? m_position - 1 : m_position;
    // Covers both ends of the history: going back from position 0 gives -1, and going forward from
    // the end gives the list's size.
    if (step >= 0 && step < m_undoList.size())
        m_undoList[step]->openAhead(swap);
}

QString UndoManager::getUndoString() const
{
    return m_position > 0 ? m_undoList[m_position - 1]->caption : QString();
}

QString UndoManager::getRedoString() const
{
    return m_position < m_undoList.size() ? m_undoList[m_position]->caption : QString();
}

void UndoManager::clear()
{
    qDeleteAll(m_undoList);
    m_undoList.clear();
    qDeleteAll(m_openCollections);
    m_openCollections.clear();
    m_collecting = false;
    m_position = 0;
    notify(0, false, QString());
    notify(1, false, QString());
}

void UndoManager::onPropertyChanged(PropertySet* set, PropertyBase* property)
{
    if (!m_collecting || !property || !property->definition)
        return;
    // Keyframes applied by the renderer are not user changes, and the history is not shared
    // with other threads.
    if (isRendering())
        return;
    if (QCoreApplication* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
        return;
    // A collection is open at this point, so the record joins the innermost one instead of
    // becoming a separate step.
    addUndo(new PropertyUndo(set, property));
}

} // namespace KStudio
