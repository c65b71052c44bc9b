#pragma once
// The traits of every object kind: its name, type id, categories and channels, the common
// properties, and for keyframe kinds "keyframe" and "easing". The scene manager registers the
// plain factory below for a kind no source maker builds (groups, particles, the keyframe
// holders and channels); shapes, texts and the source kinds have factories of their own.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"

namespace KStudio {

struct KindTraits {
    const char* typeName;
    int editorType;
    ObjectType objectType;
    quint32 acceptTypes;
    quint32 animationTypes;
    bool keyframe;
};

// The traits of every kind made by KindEditorFactory, in registration order.
const QList<KindTraits>& kindTraits();
const KindTraits* findKindTraits(const QString& typeName);

class KindEditorFactory : public BaseEditorFactory {
public:
    KindEditorFactory(SceneManager* manager, const KindTraits& traits);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;

protected:
    QString displayName() const override;

private:
    KindTraits m_traits;
};

class KindEditor : public BaseEditor {
public:
    KindEditor(BaseEditorFactory* factory, const KindTraits& traits);
};

} // namespace KStudio
