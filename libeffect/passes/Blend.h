#pragma once
// Blends a layer (foreground) onto what lies below it (background) in one of 26 modes, both
// premultiplied, at an opacity in percent. Add and LinearDodge add the layer to what the target
// holds, colours and coverage summed and clamped, as a painter's plus composition does.

#include "libeffect/model/BaseEffect.h"

class BaseShader;

class Blend : public BaseEffect {
public:
    enum Mode {
        Normal = 0, Darken, Multiply, ColorBurn, LinearBurn, DarkerColor, Add, Lighten, Screen, ColorDodge,
        LinearDodge, LighterColor, Overlay, SoftLight, HardLight, LinearLight, VividLight, PinLight, HardMix,
        Difference, Exclusion, Negation, Subtract, Divide, Hue, Saturation, ModeCount
    };

    Blend(LibEffect* library, const QString& categoryName, const QString& effectName);
    ~Blend() override;

    bool initialize() override;
    // A blend is drawn only through the six-argument render below.
    bool render(GLFramebufferObject*, GLFramebufferObject*, GLFramebufferObject*, const QRect&,
                const QMatrix4x4&, const EffectModel&, float, float) override
    {
        return false;
    }
    void render(GLFramebufferObject* background, GLFramebufferObject* foreground, const QRect& rect,
                const QMatrix4x4& matrix, int blendMode, int opacity);
    // The foreground's rectangle in place of what the target holds there.
    void replace(GLFramebufferObject* foreground, const QRect& rect, const QMatrix4x4& matrix);

    // The modes that add the layer to what lies below it.
    static bool adds(int blendMode) { return blendMode == Add || blendMode == LinearDodge; }

    BaseShader* shader() const { return m_shader; }
    static const char* fragmentSource();

private:
    BaseShader* m_shader = nullptr;
};
