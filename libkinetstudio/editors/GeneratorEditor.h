#pragma once
// The Generator kind: a layer without properties of its own that shows a black rectangle
// within its crop, on the GPU canvas only.

#include "libkinetstudio/editors/NodeEditor.h"

namespace KStudio {

class GeneratorEditorFactory : public NodeEditorFactory {
public:
    explicit GeneratorEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class GeneratorEditor : public NodeEditor {
public:
    explicit GeneratorEditor(BaseEditorFactory* factory);

    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

} // namespace KStudio
