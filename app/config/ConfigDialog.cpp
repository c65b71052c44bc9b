#include "app/config/ConfigDialog.h"

ConfigDialog::ConfigDialog(QWidget* parent) : QDialog(parent) {}
ConfigDialog::~ConfigDialog() = default;

void ConfigDialog::setLayoutType(int layout, int index, int page)
{
    m_layout = layout;
    m_index = index;
    m_page = page;
}

int ConfigDialog::layoutType() const
{
    return m_layout;
}

int ConfigDialog::layoutIndex() const
{
    return m_index;
}
