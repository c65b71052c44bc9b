#include "app/outputs/RecordingSetup.h"

RecordingSetup::RecordingSetup(QWidget* parent, OutputInterface* output) : QDialog(parent), m_output(output) {}
RecordingSetup::~RecordingSetup() = default;

void RecordingSetup::reloadPresets() {}
