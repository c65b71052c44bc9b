#include "app/switcher/PTZWidget.h"

PTZWidget::PTZWidget(QWidget* parent) : QWidget(parent) {}
PTZWidget::~PTZWidget() = default;
