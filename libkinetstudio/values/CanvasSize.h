#pragma once
// The canvas size every scene of the studio shares (the project's picture size): what saved
// values are relative to and what the canvas scene is laid out at. -1 x -1 until the host sets
// it. The canvas scene reads and sets it through GraphicsScene::canvasSize().
//
// User-interface thread.

#include <QSize>

namespace KStudio::CanvasSize {

QSize& shared();

} // namespace KStudio::CanvasSize
