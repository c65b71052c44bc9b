#include "app/shell/PreferencesDialog.h"

#include "app/contents/WatchFolderWidget.h"
#include "libwidgets/widgets/containers/TabWidget.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

PreferencesDialog::PreferencesDialog(QWidget* parent)
    : QDialog(parent), m_tabs(new TabWidget(this)), m_watchFolders(new WatchFolderWidget),
      m_buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(tr("Preferences"));
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_watchFolders->setObjectName(QStringLiteral("watchFolder"));
    m_tabs->addTab(m_watchFolders, tr("Watch Folder"));
    m_buttons->setObjectName(QStringLiteral("buttonBox"));
    m_buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_tabs);
    column->addWidget(m_buttons);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
}

PreferencesDialog::~PreferencesDialog() = default;

void PreferencesDialog::initModelBinding() {}

void PreferencesDialog::loadItems() {}

void PreferencesDialog::clearItems() {}

void PreferencesDialog::open()
{
    exec();
}

void PreferencesDialog::accept()
{
    m_watchFolders->apply();
    QDialog::accept();
}

void PreferencesDialog::reject()
{
    m_watchFolders->cancel();
    QDialog::reject();
}
