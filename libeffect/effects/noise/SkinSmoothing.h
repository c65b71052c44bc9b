#pragma once
// A second skin smoother, not created by the registry: a bilateral-filtered copy replaces the
// source on skin-coloured pixels away from edges, then the picture is lifted by a log curve.
// Parameters: "smoothDegree" (0..100, 5), "SIGMA" (1..200, 100) for the bilateral filter,
// "weakThreshold" (0..1000, 150) and "strongThreshold" (0..1000, 75) for the edge detector.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

#include <memory>

class Bilateral;
class CannyEdgeDetection;

class SkinSmoothing : public BaseShader, public BaseEffect {
public:
    SkinSmoothing(LibEffect* library, const QString& category, const QString& name);
    ~SkinSmoothing() override;
    bool initialize() override;
    // Uses scratch frame-buffers 0 and 1, binds target itself and leaves no frame-buffer bound.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

private:
    GLShaderProgram* m_program = nullptr;
    // Neither filter is registered; the smoother keeps its own.
    std::unique_ptr<Bilateral> m_bilateral;
    std::unique_ptr<CannyEdgeDetection> m_edges;
};
