#pragma once
// The compositing effect a loaded layer installs on its canvas item. For now it paints the
// layer's source as it is; the GPU compositor draws through it.

#include <QGraphicsEffect>

namespace KStudio {

class GraphicsEffectSlim : public QGraphicsEffect {
public:
    explicit GraphicsEffectSlim(QObject* parent = nullptr) : QGraphicsEffect(parent) {}

protected:
    void draw(QPainter* painter) override { drawSource(painter); }
};

} // namespace KStudio
