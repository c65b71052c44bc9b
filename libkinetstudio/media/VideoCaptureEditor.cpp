/*
 * Supplies the factory and object of the VideoCapture kind, which add a name, a number and an
 * object type and leave the rest to the base classes.
 */
#include "libkinetstudio/media/VideoCaptureEditor.h"

namespace KStudio {

VideoCaptureEditorFactory::VideoCaptureEditorFactory(SceneManager* manager)
    : EngineSourceEditorFactory(manager, QStringLiteral("VideoCapture"), 200)
{
}

BaseEditorFactory* VideoCaptureEditorFactory::duplicate()
{
    auto* copy = new VideoCaptureEditorFactory(m_sceneManager);
    // The constructor does not take the index, so the copy gets it here.
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* VideoCaptureEditorFactory::newObject()
{
    return new VideoCaptureEditor(this);
}

VideoCaptureEditor::VideoCaptureEditor(BaseEditorFactory* factory) : EngineSourceEditor(factory)
{
    m_objectType = ObjectVideoCapture;
}

} // namespace KStudio
