#pragma once
// Erosion: every pixel takes the per-channel minimum (alpha included) of a 5 x 5 neighbourhood
// whose spacing is "Erode" / 100 target pixels. The chroma keyer renders the registered
// instance into its own buffers.
// Parameter: "Erode" (0..500, 100).

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

// The 25 (x, y) texture offsets of the erosion neighbourhood, shared by every user of the
// erosion; rewritten by every Erode render and every genTexCoordOffsets call.
extern float texCoordOffsets[50];

class Erode : public BaseShader, public BaseEffect {
public:
    Erode(LibEffect* library, const QString& category, const QString& name);
    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

    // Pair i x 5 + j = ((i - 2) x step / width, (j - 2) x step / height), i and j from 0 to 4.
    void genTexCoordOffsets(unsigned int width, unsigned int height, float step);
};
