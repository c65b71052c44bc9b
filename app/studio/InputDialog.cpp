/*
 * Routes OK through the dialog's own accept(), so the empty check runs before the base class can
 * close it.
 */
#include "app/studio/InputDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

InputDialog::InputDialog(QWidget* parent) : QDialog(parent), m_field(new QLineEdit(this))
{
    setModal(true);
    m_field->setObjectName(QStringLiteral("nameEdit"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &InputDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &InputDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    // Needs the filled layout, because the height comes from the size hint.
    resize(300, sizeHint().height());
}

InputDialog::~InputDialog() = default;

QString InputDialog::name() const
{
    return m_field->text();
}

void InputDialog::accept()
{
    // Only the length counts, so a single space passes. Returning before the base call keeps
    // exec() running.
    if (m_field->text().isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("Please enter a field"));
        return;
    }
    QDialog::accept();
}
