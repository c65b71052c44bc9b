#include "app/switcher/SwitcherSlider.h"

SwitcherSlider::SwitcherSlider(QWidget* parent) : QWidget(parent) {}
