#include "app/switcher/SystemUsageWidget.h"

SystemUsageWidget::SystemUsageWidget(QWidget* parent) : QWidget(parent) {}
SystemUsageWidget::~SystemUsageWidget() = default;

void SystemUsageWidget::initialize() {}
