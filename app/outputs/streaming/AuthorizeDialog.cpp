#include "app/outputs/streaming/AuthorizeDialog.h"

#include <QFontMetrics>
#include <QPushButton>

#include <algorithm>

AuthorizeDialog::AuthorizeDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    const QFontMetrics metrics(font());
    const int width = std::max({0, metrics.horizontalAdvance(label_id->text()), metrics.horizontalAdvance(label_pw->text())});
    label_id->setMinimumWidth(width);
    label_pw->setMinimumWidth(width);
    setWindowFlags(windowFlags() | Qt::Sheet);
    adjustSize();
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(id, &QLineEdit::textChanged, this, &AuthorizeDialog::authorizeChange);
    connect(pw, &QLineEdit::textChanged, this, &AuthorizeDialog::authorizeChange);
}

AuthorizeDialog::~AuthorizeDialog() = default;

void AuthorizeDialog::authorizeChange()
{
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!id->text().isEmpty() && !pw->text().isEmpty());
}
