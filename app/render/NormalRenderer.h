#pragma once
// The switcher layout of the main view: until the tiled layout with its input tiles is built,
// the preview (left, green frame) and the program (right, red frame) side by side, each at the
// canvas's aspect and titled.
//
// Runs on the view's display thread (see PictureRenderer).

#include "app/render/PictureRenderer.h"

class NormalRenderer : public PictureRenderer {
public:
    explicit NormalRenderer(BaseRenderView* view);

    // Where preview and program are drawn for a view of this size.
    QRectF previewRect(const QSizeF& viewSize) const;
    QRectF programRect(const QSizeF& viewSize) const;

protected:
    void compose(QPainter& painter, const QSizeF& viewSize) override;
};
