#pragma once
// The VideoCapture kind: a layer showing a capture device (camera, capture card) through an
// engine source; a new format or connection of the same device keeps the running source.

#include "libkinetstudio/media/EngineSourceEditor.h"

namespace KStudio {

class VideoCaptureEditorFactory : public EngineSourceEditorFactory {
public:
    explicit VideoCaptureEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;

protected:
    BaseEditor* newObject() override;
};

class VideoCaptureEditor : public EngineSourceEditor {
public:
    explicit VideoCaptureEditor(BaseEditorFactory* factory);
};

} // namespace KStudio
