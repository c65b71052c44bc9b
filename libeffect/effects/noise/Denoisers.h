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

#include "libeffect/effects/single/SinglePassEffect.h"

// Each samples its source: without one it draws nothing.
TQ_SOURCE_EFFECT(NLMDenoise)

// NLMDenoise's parameters and uniforms over the colour-distance fragment.
class KNNDenoise : public NLMDenoise {
public:
    KNNDenoise(LibEffect* library, const QString& category, const QString& name);

protected:
    QString fragmentSource() const override;
};

TQ_SOURCE_EFFECT(NLMDenoiseFast)
TQ_SOURCE_EFFECT(Bilateral)
TQ_SOURCE_EFFECT(CannyEdgeDetection)
