#include "app/outputs/IsoCorderSetup.h"

IsoCorderSetup::IsoCorderSetup(QWidget* parent, OutputInterface* output) : QDialog(parent), m_output(output) {}
IsoCorderSetup::~IsoCorderSetup() = default;

void IsoCorderSetup::reloadPresets() {}
