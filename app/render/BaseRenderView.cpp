#include "app/render/BaseRenderView.h"

BaseRenderView::BaseRenderView(QWidget* parent) : QGLWidget(parent) {}
BaseRenderView::~BaseRenderView() = default;
