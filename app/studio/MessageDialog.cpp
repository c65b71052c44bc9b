/*
 * Lays a message label over a centred OK and Cancel pair and turns the button box's two signals
 * into the dialog's result. The text can be set at any time after construction, as the label is
 * made first.
 */
#include "app/studio/MessageDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

MessageDialog::MessageDialog(QWidget* parent) : QDialog(parent), m_label(new QLabel(this))
{
    setObjectName(QStringLiteral("MessageDialog"));
    setModal(true);
    setWindowTitle(QCoreApplication::translate("MessageDialog", "Message"));
    resize(242, 80);
    m_label->setObjectName(QStringLiteral("message"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setCenterButtons(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_label, 0, 0, 1, 2);
    grid->addWidget(buttons, 1, 0, 1, 2);
    // The box makes and owns both buttons; the pointers are kept for okButton and cancelButton,
    // and the texts set here replace the platform's standard ones.
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_cancel = buttons->button(QDialogButtonBox::Cancel);
    m_ok->setText(tr("OK"));
    m_cancel->setText(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

MessageDialog::~MessageDialog() = default;

void MessageDialog::setMessage(const QString& message)
{
    m_label->setText(message);
}

QString MessageDialog::message() const
{
    return m_label->text();
}
