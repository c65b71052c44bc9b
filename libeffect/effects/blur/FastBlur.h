#pragma once
// Pyramid blur: the registered "GaussianBlur" and the compositor's "Feather" pass.
// Parameters: "radius" (0..64, 16), "opacity" (0..100, 100).

#include "libeffect/effects/blur/PyramidBlur.h"
#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class FastBlur : public BaseShader, public BaseEffect {
public:
    FastBlur(LibEffect* library, const QString& category, const QString& name);
    ~FastBlur() override;

    bool initialize() override;
    // Lays the blurred region rect of source over the target (which this pass binds itself).
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

    void createRenderRect(const QRect& rect) { m_pyramid.createRenderRect(rect); }
    void calculateWeights() { m_pyramid.calculateWeights(); }
    double weight(double v) const { return PyramidBlur::weight(v); }
    const PyramidBlur& pyramid() const { return m_pyramid; }

private:
    PyramidBlur m_pyramid;
};
