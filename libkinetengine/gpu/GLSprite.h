#pragma once
// A textured, rotated and scaled quad drawn with the fixed-function pipeline into the current
// frame-buffer. The caller sets the projection; the model-view matrix is saved and restored.

class GLSprite {
public:
    GLSprite() = default;
    virtual ~GLSprite() = default;

    // The picture fitted to the view's aspect, placed at (x, y) (view units, 0.25 per view
    // half-extent), z pushing it back from depth -2; offsets move it by its own half-extent.
    void Render(int texture, int width, int height, float x, float y, float z, int viewWidth, int viewHeight,
                float scale, float alpha, float angleX, float angleY, float angleZ, float offsetX, float offsetY,
                bool premultiplied, bool flipY);
    // The picture at its own size with its top-left corner at (x, y), in half units of the
    // projection, rotated about its centre; straight alpha.
    void Render(int texture, int width, int height, float x, float y, float z, float scale, float alpha,
                float angleX, float angleY, float angleZ, float, float);

    // Width and height of the fitted picture before rounding to even (the first form's step).
    static void fitToView(int width, int height, int viewWidth, int viewHeight, int& fittedWidth,
                          int& fittedHeight);
};
