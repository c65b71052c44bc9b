#pragma once
// Single-pass filters that the registry does not create: two non-local-means denoisers and a
// k-nearest-neighbour variant, a fast luminance-only non-local means, a bilateral filter and a
// Canny edge detector (the skin smoother SkinSmoothing uses the last two).
//
// NLMDenoise, KNNDenoise: "NoiseLevel" (0..10000, 15), "LerpCoefficeint" (0..10000, 800),
//     "WeightThreshold" (0..10000, 30), "CounterThreshold" (0..10000, 50),
//     "GaussianSigma" (0..10000, 5000); each reaches its uniform divided by 1000.
// NLMDenoiseFast: "sigma" (1..1000, 10), / 100.
// Bilateral: "SIGMA" (1..200, 100), / 10.
// CannyEdgeDetection: "weakThreshold" (0..1000, 150), "strongThreshold" (0..1000, 75), / 1000.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

// The common single pass of these filters: the program, the class's uniforms, one quad.
class SinglePassFilter : public BaseShader, public BaseEffect {
public:
    SinglePassFilter(LibEffect* library, const QString& category, const QString& name);
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

protected:
    // Sets the class's uniforms from the fitted model for a source of the given size.
    virtual void setUniforms(const EffectModel& model, const QSize& sourceSize) = 0;
};

class NLMDenoise : public SinglePassFilter {
public:
    NLMDenoise(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;

protected:
    void setUniforms(const EffectModel& model, const QSize& sourceSize) override;
    virtual const char* fragment() const;
};

class KNNDenoise : public NLMDenoise {
public:
    KNNDenoise(LibEffect* library, const QString& category, const QString& name);

protected:
    const char* fragment() const override;
};

class NLMDenoiseFast : public SinglePassFilter {
public:
    NLMDenoiseFast(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;

protected:
    void setUniforms(const EffectModel& model, const QSize& sourceSize) override;
};

class Bilateral : public SinglePassFilter {
public:
    Bilateral(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;

protected:
    void setUniforms(const EffectModel& model, const QSize& sourceSize) override;
};

class CannyEdgeDetection : public SinglePassFilter {
public:
    CannyEdgeDetection(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;

protected:
    void setUniforms(const EffectModel& model, const QSize& sourceSize) override;
};
