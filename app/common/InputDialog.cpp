/*
 * Lays out a label and text field over centred OK and Cancel buttons and lets OK through only when
 * the field holds text. The button box's signals lead to the overridden accept() and reject(), and
 * the caller reads name() after the dialog closes.
 */
#include "app/common/InputDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

InputDialog::InputDialog(QWidget* parent)
    : QDialog(parent), m_label(new QLabel(this)), m_field(new QLineEdit(this)),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("InputDialog"));
    setModal(true);
    resize(265, 87);
    m_label->setText(QCoreApplication::translate("InputDialog", "Name:  "));
    m_field->setObjectName(QStringLiteral("nameEdit"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_field);
    m_buttons->setCenterButtons(true);
    auto* grid = new QGridLayout(this);
    grid->addLayout(row, 0, 0, 1, 2);
    grid->addWidget(m_buttons, 1, 1);
    // The box made and owns both buttons; these pointers are only for relabelling and access.
    m_ok = m_buttons->button(QDialogButtonBox::Ok);
    m_cancel = m_buttons->button(QDialogButtonBox::Cancel);
    m_ok->setText(tr("OK"));
    m_cancel->setText(tr("Cancel"));
    for (QAbstractButton* button : m_buttons->buttons())
        button->setMinimumWidth(100);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &InputDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &InputDialog::reject);
    m_field->setFocus(Qt::OtherFocusReason);
}

InputDialog::~InputDialog() = default;

QString InputDialog::name() const
{
    return m_field->text();
}

void InputDialog::setName(const QString& name)
{
    m_field->setText(name);
}

// Overriding the slot puts the check in the way of each route to acceptance, Enter included.
void InputDialog::accept()
{
    if (m_field->text().isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("Please enter a field"), QMessageBox::Ok);
        // Leaving without QDialog::accept() keeps the dialog open with its field unchanged.
        return;
    }
    QDialog::accept();
}

void InputDialog::reject()
{
    QDialog::reject();
}
