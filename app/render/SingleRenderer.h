#pragma once
// The program alone, at the canvas's aspect, filling the view (studio and live-mode page).
//
// Runs on the view's display thread (see PictureRenderer).

#include "app/render/PictureRenderer.h"

class SingleRenderer : public PictureRenderer {
public:
    explicit SingleRenderer(BaseRenderView* view);

protected:
    void compose(QPainter& painter, const QSizeF& viewSize) override;
};
