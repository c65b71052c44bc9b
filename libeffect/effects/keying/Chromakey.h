#pragma once
// Green- or blue-screen keyer. A mask pass measures each pixel's chroma against the key
// colour's chroma direction (angle and length), optional shrink ("Erode") and soften
// ("GaussianBlur") passes refine the mask in the library's scratch frame-buffers, and a
// composite pass applies the mask to the source while removing colour spill.

#include "libeffect/model/BaseEffect.h"
#include "libeffect/shader/BaseShader.h"

#include <QGenericMatrix>

class Chromakey : public BaseShader, public BaseEffect {
public:
    Chromakey(LibEffect* library, const QString& category, const QString& name);
    ~Chromakey() override;

    bool initialize() override;
    bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                float progress) override;

    // Stores the settings and, when the key colour or angle changed (or on first use), derives
    // the key's chroma length, angle tangent and colour-space matrix.
    void setKeyColor(int type, unsigned char red, unsigned char green, unsigned char blue, unsigned char angle,
                     int bright, int spillSuppression, int spillPlus, int noiseLevel, int erode, int maskBlur,
                     int mask);

    // The key colour and angle a model selects (green or blue screen, "Color Range").
    struct Key {
        int type;
        unsigned char red, green, blue, angle;
    };
    static Key keyFor(const EffectModel& model);

    qint64 keyColorLength() const { return keyColor_Len; }
    qint64 keyAngleTangent() const { return keyAngle_Tan; }
    const QMatrix3x3& colourMatrix() const { return matRGBtoYXZ; }

private:
    void setPassUniforms(int composite);
    void drawFullFrame(GLFramebufferObject* into, GLuint sourceTexture, GLuint maskTexture, int composite);

    GLShaderProgram* keyProgram = nullptr;

    unsigned char keyRed = 0;
    unsigned char keyGreen = 255;
    unsigned char keyBlue = 0;
    unsigned char keyAngle = 30;
    bool keyDerived = false;

    int chromakeyType = 0;
    int bright = 0;
    int spillSuppression = 100;
    int spillPlus = 0;
    int noiseLevel = 0;
    int chromakeyErode = 0;
    int maskBlur = 0;
    int chromakeyMask = 0;

    qint64 keyColor_Len = 0;
    qint64 keyAngle_Tan = 0;
    QMatrix3x3 matRGBtoYXZ;
};
