#pragma once
// The selection of one scene: the selected objects keyed by name, and what the host's property
// panel shows for them. Never listed among the scene's children, never drawn or moved.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"

#include <QHash>

namespace KStudio {

class MultiSelEditorFactory : public BaseEditorFactory {
public:
    explicit MultiSelEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class MultiSelEditor : public BaseEditor {
public:
    MultiSelEditor(BaseEditorFactory* factory, const QString& name);
    ~MultiSelEditor() override;

    void add(BaseEditor* object);
    void remove(BaseEditor* object);
    void clearSelection();
    void setSelection(BaseEditor* object);
    void setSelection(const QList<BaseEditor*>& objects);
    // Destroys every selected object (with its children) as one undo step "Multi Object delete".
    void deleteObjects();

    bool isEmpty() const { return m_selection.isEmpty(); }
    BaseEditor* getFirstObject() const;
    BaseEditor* getAsSingle();
    void getSelection(QList<BaseEditor*>& list, bool display, bool keyframe) const;
    QHash<QString, BaseEditor*> getSelection() const { return m_selection; }
    QHash<QString, BaseEditor*> getModificationList() const { return m_modifyList; }
    bool contains(BaseEditor* object) const;

private:
    bool editMode() const;
    void createModifyList();
    void sendSelectionChange();

    QHash<QString, BaseEditor*> m_selection;
    QHash<QString, BaseEditor*> m_modifyList;
    bool m_busy = false;
};

} // namespace KStudio
