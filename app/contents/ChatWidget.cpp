#include "app/contents/ChatWidget.h"

ChatWidget::ChatWidget(QWidget* parent) : QWidget(parent) {}
ChatWidget::~ChatWidget() = default;

void ChatWidget::initModelBinding() {}
