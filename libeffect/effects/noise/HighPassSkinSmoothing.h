#pragma once
// Skin smoothing by a high pass: a green-blue mask of the darkened source, high-passed through
// the library's fast Gaussian blur and hardened, decides where a brightened, tone-curved copy of
// the source replaces it. Registered as "SkinSmoothing".
// Parameter: "smooth" (0..100, 100).

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

#include <QByteArray>

class HighPassSkinSmoothing : public BaseShader, public BaseEffect {
public:
    HighPassSkinSmoothing(LibEffect* library, const QString& category, const QString& name);
    ~HighPassSkinSmoothing() override;
    bool initialize() override;
    // Uses scratch frame-buffers 0 to 3, binds target itself and leaves no frame-buffer bound.
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

    GLuint toneCurveTexture() const { return m_toneCurveTexture; }

private:
    struct Input {
        const char* sampler;
        GLuint texture;
    };
    void pass(GLShaderProgram* program, GLFramebufferObject* target, std::initializer_list<Input> inputs);
    void createToneCurve();

    GLShaderProgram* m_hardLight = nullptr;
    GLShaderProgram* m_greenBlueOverlay = nullptr;
    GLShaderProgram* m_composite = nullptr;
    GLShaderProgram* m_highPass = nullptr;
    GLShaderProgram* m_toneCurve = nullptr;
    GLShaderProgram* m_exposure = nullptr;
    GLShaderProgram* m_mixture = nullptr;
    GLuint m_toneCurveTexture = 0;
    QByteArray m_toneCurveBytes;
};
