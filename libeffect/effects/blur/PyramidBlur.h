#pragma once
// The six-level blur pyramid shared by FastBlur, DropShadow and InnerShadow: the radius picks a
// mixing position between the levels, level 0 holds the source region, each further level is a
// four-tap reduction of the one before at half the size, and the mixing shader of the owning
// effect adds up the levels with the weights found here. Each owning effect keeps its own
// instance, so the cached level rectangles are per effect.

#include "libcommon/gl/GLWrappers.h"

#include <QList>
#include <QMatrix4x4>
#include <QRect>
#include <QVector>

class BaseShader;

class PyramidBlur {
public:
    static constexpr int LevelCount = 6;

    PyramidBlur();
    ~PyramidBlur();
    PyramidBlur(const PyramidBlur&) = delete;
    PyramidBlur& operator=(const PyramidBlur&) = delete;

    // Builds the reduction and copy programs; false when no program could be made.
    bool initialize();

    // Limits the radius to 0..100 and derives the mixing position from it.
    void setRadius(double value);
    // Rebuilds the six level rectangles when rect differs from the cached level 0.
    void createRenderRect(const QRect& rect);
    void calculateWeights();
    static double weight(double v);

    // Clears level 0 (transparent) and copies the source's pixels inside rect into it, at the
    // same place and the same way up.
    void fillLevel0(GLFramebufferObject* level0, GLFramebufferObject* source, const QRect& rect);
    // Clears level 0 only; the caller fills it.
    void clearLevel0(GLFramebufferObject* level0);
    // Runs the five reductions, level k from level k - 1.
    void reduce(const QList<GLFramebufferObject*>& levels);
    // The levels of positive weight with their weights, padded to six entries (texture padding
    // repeats a used level; its weight is 0).
    void mixInputs(const QList<GLFramebufferObject*>& levels, QVector<GLFramebufferObject*>* textures,
                   QVector<float>* weights) const;
    // Matrix and geometry of the mixing draw: a quad over the whole level-0 canvas (the caller's
    // shader wrapper maps the whole texture onto it), seen through the viewport of rect, moved
    // by (shiftX, shiftY) canvas pixels.
    static QMatrix4x4 mixMatrix(const QRect& rect, float shiftX = 0.0f, float shiftY = 0.0f);

    // The plain mixing fragment (FastBlur, DropShadow): the weighted sum of the samplers source1
    // to source5 times qt_Opacity.
    static const char* mixFragment();
    // Everything before the mix when level 0 is the source region: rectangles, weights, level 0
    // and the reductions.
    void blurSource(const QList<GLFramebufferObject*>& levels, GLFramebufferObject* source, const QRect& rect);
    // Binds target with the viewport of rect, then the mixer's program with weight1 to weight5
    // set; the caller sets its own uniforms next and draws with drawMix.
    static void beginMix(BaseShader* mixer, GLFramebufferObject* target, const QRect& rect,
                         const QVector<float>& weights);
    // Maps the whole textures over the level-0 canvas with matrix and releases the program.
    static void drawMix(BaseShader* mixer, const QVector<GLFramebufferObject*>& textures,
                        GLFramebufferObject* level0, const QMatrix4x4& matrix);

    double radius = 0.0;
    double blurLevel = 0.0;
    double levelWeights[LevelCount] = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0};
    QVector<QRect> levelRects;

private:
    BaseShader* m_downsample = nullptr;
    BaseShader* m_copy = nullptr;
};

// Sets the viewport for the inclusive rectangle rect on a frame-buffer of height fboHeight.
void setViewportForRect(const QRect& rect, int fboHeight);

// Keeps the viewport of its construction and sets it back when it goes.
class SavedViewport {
public:
    SavedViewport();
    ~SavedViewport();
    SavedViewport(const SavedViewport&) = delete;
    SavedViewport& operator=(const SavedViewport&) = delete;

private:
    GLint m_viewport[4];
};
