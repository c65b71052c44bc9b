#include "app/studio/dialogs/SaveDialog.h"

SaveDialog::SaveDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveDialog"));
    setModal(true);
}

int SaveDialog::exec()
{
    setResult(QDialog::Accepted);
    return QDialog::Accepted;
}
