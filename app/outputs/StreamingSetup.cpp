#include "app/outputs/StreamingSetup.h"

StreamingSetup::StreamingSetup(QWidget* parent, OutputInterface* output) : QDialog(parent), m_output(output) {}
StreamingSetup::~StreamingSetup() = default;

void StreamingSetup::reloadPresets() {}
