#include "app/outputs/OutputSetup.h"

OutputSetup::OutputSetup(QWidget* parent, OutputInterface* output) : QDialog(parent), m_output(output) {}
OutputSetup::~OutputSetup() = default;

void OutputSetup::reloadPresets() {}

bool OutputSetup::validCheck()
{
    m_infos = m_rows;
    return !m_infos.isEmpty();
}
