/*
 * Builds a fixed message dialog in its constructor; the icon is added separately and the only
 * thing left to the user is to close it.
 */
#include "libupdater/dialogs/NoUpdate.h"

#include "libupdater/dialogs/DialogTexts.h"
#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

NoUpdate::NoUpdate(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("NoUpdate"));
    resize(499, 108);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, -1, 13, -1);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    // showIcon scales the icon to the label's current size, so the size must be settled here,
    // before a layout has run.
    m_iconLabel->setFixedSize(64, 64);
    left->addWidget(m_iconLabel);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addLayout(left);
    auto* right = new QVBoxLayout;
    auto* status = new QLabel(this);
    status->setObjectName(QStringLiteral("statusText"));
    right->addWidget(status);
    auto* bar = new ProgressBar(this);
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setMinimumWidth(258);
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Nothing is running, so the bar is simply drawn full; a range of 0 to 0 would show it as
    // busy.
    bar->setRange(0, 100);
    bar->setValue(100);
    right->addWidget(bar);
    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("pushButton"));
    ok->setMinimumSize(90, 32);
    row->addWidget(ok);
    right->addLayout(row);
    layout->addLayout(right);
    setWindowTitle(tr("Software Update"));
    status->setText(DialogTexts::bold(tr("No Updates Found")));
    // There is nothing to accept, so OK ends the dialog with the same result as Escape or the
    // close button.
    connect(ok, &QPushButton::clicked, this, &QDialog::reject);
}

void NoUpdate::setApplicationIcon(const QPixmap* icon)
{
    DialogTexts::showIcon(m_iconLabel, icon);
}
