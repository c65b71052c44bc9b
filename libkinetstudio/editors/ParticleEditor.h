#pragma once
// The Particle kind: a Group-like layer that carries a particle type number given when it is
// made. No particle system stands behind it, so it draws nothing.

#include "libkinetstudio/editors/NodeEditor.h"

namespace KStudio {

class ParticleEditorFactory : public NodeEditorFactory {
public:
    explicit ParticleEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class ParticleEditor : public NodeEditor {
public:
    explicit ParticleEditor(BaseEditorFactory* factory);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Not a property: neither saved nor animated.
    int particleType() const { return m_particleType; }
    void setParticleType(int type) { m_particleType = type; }

private:
    int m_particleType = 1;
};

} // namespace KStudio
