#include "libkinetstudio/editors/SceneEditor.h"

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"

namespace KStudio {

SceneEditorFactory::SceneEditorFactory(SceneManager* manager) : BaseEditorFactory(manager)
{
    m_typeName = QStringLiteral("Scene");
    m_editorType = EditorScene;
    m_kind = true;
    m_iconFileName = QStringLiteral("node.svg");
}

BaseEditorFactory* SceneEditorFactory::duplicate()
{
    auto* copy = new SceneEditorFactory(m_sceneManager);
    copy->m_registrationIndex = m_registrationIndex;
    return copy;
}

BaseEditor* SceneEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    return finishObject(new SceneEditor(this), parent, values);
}

SceneEditor::SceneEditor(BaseEditorFactory* factory) : BaseEditor(factory)
{
    m_objectType = ObjectScene;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F48);
}

SceneEditor::~SceneEditor()
{
    // The selection object is not among the children: it goes with its scene.
    if (m_selection)
        m_selection->factory()->destroyObject(m_selection);
}

MultiSelEditor* SceneEditor::getSelection()
{
    SceneManager* manager = sceneManager();
    if (m_selection || !manager || manager->loadState() == LoadStateNone)
        return m_selection;
    QMap<QString, PropertyValue> none;
    m_selection = dynamic_cast<MultiSelEditor*>(
        manager->createEditorObject(this, QStringLiteral("Multi Selection"), none, false, false, true));
    return m_selection;
}

} // namespace KStudio
