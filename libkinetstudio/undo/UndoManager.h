#pragma once
// The studio's undo history: named steps of records, the position between the undoable and the
// redoable ones, and the stack of open collections. Records property changes of the objects it
// listens to while a collection is open.
//
// One instance (Singleton), owned by the library facade. Thread: the user-interface thread; a
// change reported from another thread, or while the document is being rendered, is not recorded.

#include "libcommon/core/Singleton.h"
#include "libkinetstudio/model/PropertySetListener.h"
#include "libkinetstudio/model/RenderingGuard.h"
#include "libkinetstudio/undo/UndoRecords.h"

#include <atomic>

namespace KStudio {

class UndoManager : public Singleton<UndoManager>, public PropertySetListener {
public:
    UndoManager();
    ~UndoManager() override;

    void addUndo(UndoBase* record);
    void beginCollection(const QString& caption);
    void beginCollection(UndoCollection* collection);
    UndoCollection* endCollection(bool commit, bool discard);
    void undo();
    void redo();
    // Opens in swap, before the canvas is taken, the sources that the next undo (back) or redo
    // opens.
    void openAhead(bool back, SourceSwap& swap) const;
    bool canUndo() const { return m_position > 0; }
    bool canRedo() const { return m_position < m_undoList.size(); }
    QString getUndoString() const;
    QString getRedoString() const;
    void clear();
    bool isCollecting() const { return m_collecting; }
    int position() const { return m_position; }
    int size() const { return m_undoList.size(); }
    const QVector<UndoBase*>& steps() const { return m_undoList; }

    void onPropertyChanged(PropertySet* set, PropertyBase* property) override;

    // Set while the calling thread renders a frame of the document: its keyframe writes are no
    // user changes.
    static void setRendering(bool on) { RenderingGuard::setActive(on); }
    static bool isRendering() { return RenderingGuard::active(); }

private:
    void notify(int type, bool enabled, QString caption);
    // Applies the step inside a fresh collection and returns what it recorded.
    UndoCollection* applyStep(UndoBase* step);

    QVector<UndoBase*> m_undoList;
    QVector<UndoCollection*> m_openCollections;
    int m_position = 0;
    bool m_collecting = false;
};

} // namespace KStudio
