#include "app/config/OutputDelaySetup.h"

OutputDelaySetup::OutputDelaySetup(QWidget* parent) : QDialog(parent) {}
OutputDelaySetup::~OutputDelaySetup() = default;

void OutputDelaySetup::initModelBinding() {}
