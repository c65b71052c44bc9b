#include "app/shell/PreferencesDialog.h"

PreferencesDialog::PreferencesDialog(QWidget* parent) : QDialog(parent) {}
PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::initModelBinding() {}

void PreferencesDialog::loadItems() {}

void PreferencesDialog::clearItems() {}

void PreferencesDialog::open()
{
    exec();
}
