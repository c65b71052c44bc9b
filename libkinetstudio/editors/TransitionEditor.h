#pragma once
// The Transition kind: a Shape whose drawing is the live picture of the input its virtual
// preset names, fitted into its rectangle, inside the production system; in the editor a
// placeholder (its rectangle in its pen and brush with its name across it). Drawn only within
// its frame range.

#include "libkinetstudio/editors/ShapeEditor.h"

namespace KStudio {

class TransitionEditorFactory : public ShapeEditorFactory {
public:
    explicit TransitionEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class TransitionEditor : public ShapeEditor {
public:
    explicit TransitionEditor(BaseEditorFactory* factory);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

} // namespace KStudio
