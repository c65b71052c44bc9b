#pragma once
// The Effect kind: one filter of the effect library put on the layer that is its parent. It
// draws nothing; the compositor applies it while its frame range holds the scene's frame, and
// its EffectKeyframe channel animates the parameter values.

#include "libeffect/model/EffectModel.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"

namespace KStudio {

class EffectEditorFactory : public BaseEditorFactory {
public:
    explicit EffectEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class EffectEditor : public BaseEditor {
public:
    explicit EffectEditor(BaseEditorFactory* factory);

    void load(bool on) override;
    void unLoad() override;

    virtual EffectModel effect() const { return propertyValue(m_effect, EffectModel()); }
    virtual void setEffect(const EffectModel& model) { setPropertyValue(m_effect, model); }
    virtual bool setEffect(PropertyBase*, const EffectModel&) { return true; }
    void updateEffect() {}

private:
    Property<EffectModel>* m_effect = nullptr;
};

} // namespace KStudio
