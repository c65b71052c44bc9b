/*
 * Puts a single effect tab around an EffectWidget and passes the slot numbers given to
 * setLayoutType straight on to it, keeping no copy of them itself.
 */
#include "app/config/pages/MediaConfig.h"

#include "app/config/effects/EffectWidget.h"
#include "libwidgets/widgets/containers/TabWidget.h"

#include <QCoreApplication>
#include <QVBoxLayout>

void Ui_MediaConfig::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("MediaConfig"));
    page->resize(437, 229);
    verticalLayout = new QVBoxLayout(page);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    tabWidget = new TabWidget(page);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    verticalLayout->addWidget(tabWidget);
    tab_2 = new QWidget(tabWidget);
    tab_2->setObjectName(QStringLiteral("tab_2"));
    auto* layout = new QVBoxLayout(tab_2);
    layout->setContentsMargins(0, 6, 0, 6);
    effectWidget = new EffectWidget(tab_2);
    effectWidget->setObjectName(QStringLiteral("effectWidget"));
    layout->addWidget(effectWidget);
    tabWidget->addTab(tab_2, QString());
    // Needs the tab to exist already, because the title is set through tab index 0.
    retranslateUi(page);
}

void Ui_MediaConfig::retranslateUi(QWidget*)
{
    tabWidget->setTabText(0, QCoreApplication::translate("MediaConfig", "Effect"));
}

MediaConfig::MediaConfig(QWidget* parent) : QWidget(parent), ui(new Ui_MediaConfig)
{
    ui->setupUi(this);
}

MediaConfig::~MediaConfig()
{
    // Releases the pointer struct alone; the tab widget and the effect list are children of this
    // page and are deleted by Qt with it.
    delete ui;
}

void MediaConfig::setLayoutType(int layoutType, int layoutIndex)
{
    // Has to be called again for every change of slot, since this is the one place where the
    // effect list learns which slot it edits.
    ui->effectWidget->initLayout(layoutType, layoutIndex);
}
