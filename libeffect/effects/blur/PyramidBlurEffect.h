#pragma once
// The base of the passes that blur through the pyramid (FastBlur, DropShadow, InnerShadow): each
// owns a pyramid, builds it together with its own mixing program, and renders only when the
// library's six blur levels are there.

#include "libeffect/effects/blur/PyramidBlur.h"
#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

class PyramidBlurEffect : public BaseShader, public BaseEffect {
public:
    PyramidBlurEffect(LibEffect* library, const QString& category, const QString& name);
    ~PyramidBlurEffect() override;

    void createRenderRect(const QRect& rect) { m_pyramid.createRenderRect(rect); }
    void calculateWeights() { m_pyramid.calculateWeights(); }
    double weight(double v) const { return PyramidBlur::weight(v); }
    const PyramidBlur& pyramid() const { return m_pyramid; }

protected:
    // Builds the pyramid's programs and the mixing program of fragment; true (and initialized)
    // when both are built.
    bool initializePyramid(const char* fragment);
    // The library's blur levels when a render can go ahead: initialized and linked, target and
    // source given, a non-empty rect and all six levels made; null otherwise.
    const QList<GLFramebufferObject*>* renderLevels(GLFramebufferObject* target, GLFramebufferObject* source,
                                                    const QRect& rect);

    PyramidBlur m_pyramid;
};
