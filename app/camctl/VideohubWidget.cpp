/*
 * Passes the parent on to QWidget and adds nothing else.
 */
#include "app/camctl/VideohubWidget.h"

VideohubWidget::VideohubWidget(QWidget* parent) : QWidget(parent) {}
VideohubWidget::~VideohubWidget() = default;
