#include "app/macro/MacroWidget.h"

MacroWidget::MacroWidget(QWidget* parent) : QWidget(parent) {}
MacroWidget::~MacroWidget() = default;

void MacroWidget::initModelBinding() {}

void MacroWidget::loadItems() {}

void MacroWidget::clearItems() {}

void MacroWidget::write() {}

void MacroWidget::activated() {}
