#pragma once
// The base of every effect, transition and compositing pass of the library: the effect's own
// model (its parameter definitions and defaults) plus the rendering interface that the library
// and the compositors call.

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/interfaces/IDecodedCallback.h"
#include "libeffect/model/EffectModel.h"

#include <QMatrix4x4>
#include <QRect>

class LibEffect;
class VideoQueue;

class BaseEffect : public EffectModel, public IDecodedCallback {
public:
    BaseEffect(LibEffect* library, const QString& categoryName, const QString& effectName);
    ~BaseEffect() override;

    // The studio calls this when the push button of a button parameter is pressed.
    virtual void buttonClicked(const QString& objectName) {}
    // Installs the shader and appends the parameters; false when the shader was refused.
    virtual bool initialize() = 0;
    // How far the output may reach beyond the layer (above 1: the compositor widens the layer
    // rectangle by the library's padding).
    virtual double extentFactor() { return m_extentFactor; }
    // Draws source (and source2 where used) for rect into the bound frame-buffer. The model is
    // read by position. The result carries no meaning.
    virtual bool render(GLFramebufferObject* target, GLFramebufferObject* source, GLFramebufferObject* source2,
                        const QRect& rect, const QMatrix4x4& matrix, const EffectModel& model, float time,
                        float progress) = 0;
    virtual bool firstFlag() { return m_firstFlag; }
    virtual bool secondFlag() { return m_secondFlag; }
    // For effects of the "Tracking" category; nothing by default.
    virtual void trackFrame(int tick, int reserved, int pixelFormat, VideoQueue* frame) {}
    // True when the compositor must pass the whole frame rather than the layer rectangle.
    virtual bool isFullFrame() { return false; }
    // True when each render with this model draws a new picture of the same source, time and
    // progress (grain or scratches drawn afresh every time): whoever draws only on a change
    // draws such an effect at every frame. False by default: the picture follows the source,
    // the model, the time and the progress alone.
    virtual bool changesEachRender(const EffectModel& model) const { return false; }

    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override {}
    void decodedAudioCallback(unsigned char*, int) override {}
    void decodedReserved() override {}

    LibEffect* library() const { return m_library; }

    // Set by initialize once the shader wrapper accepted (and linked) the fragment shader.
    bool initialized = false;

protected:
    void setExtentFactor(double factor) { m_extentFactor = factor; }
    // Appends one parameter definition (initialize uses this in its fixed order).
    void appendValue(const EffectValue& value) { mutableValues().append(value); }
    // The QRectF effects hand to the shader wrapper for an inclusive rectangle.
    static QRectF drawRect(const QRect& rect)
    {
        return QRectF(rect.left(), rect.top(), rect.right() - rect.left() + 1, rect.bottom() - rect.top() + 1);
    }

private:
    double m_extentFactor = 1.0;
    bool m_firstFlag = false;
    bool m_secondFlag = false;
    LibEffect* m_library = nullptr;
};
