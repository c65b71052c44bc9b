/*
 * Builds a narrow column with an empty tool holder at the top and a checkable collapse button at
 * the bottom. The constructor allocates the ui struct and fills it at once, so its pointers can be
 * used as soon as the strip exists.
 */
#include "app/studio/strips/ToolsWidget.h"

#include <QIcon>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

void Ui::ToolsWidget::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("ToolsWidget"));
    form->resize(43, 710);
    auto* column = new QVBoxLayout(form);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    toolsWidget = new QWidget(form);
    toolsWidget->setObjectName(QStringLiteral("toolsWidget"));
    toolsWidget->setMinimumHeight(350);
    column->addWidget(toolsWidget);
    // Takes the spare height, so closeWidget stays at the bottom edge however tall the strip
    // becomes.
    column->addItem(new QSpacerItem(10, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    closeWidget = new QWidget(form);
    closeWidget->setObjectName(QStringLiteral("closeWidget"));
    auto* close = new QVBoxLayout(closeWidget);
    close->setObjectName(QStringLiteral("verticalLayout_2"));
    close->setSpacing(0);
    close->setContentsMargins(6, 0, 0, 6);
    collapsible = new QToolButton(closeWidget);
    collapsible->setObjectName(QStringLiteral("collapsible"));
    collapsible->setCheckable(true);
    collapsible->setAutoRaise(true);
    collapsible->setIconSize(QSize(20, 20));
    QIcon icon;
    // The On picture, the left arrow, shows while the button is checked; the right arrow shows
    // while it is not.
    icon.addFile(QStringLiteral(":/resources/appicons/arrowleft.png"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(QStringLiteral(":/resources/appicons/arrowright.png"), QSize(), QIcon::Normal, QIcon::Off);
    collapsible->setIcon(icon);
    close->addWidget(collapsible);
    column->addWidget(closeWidget);
}

ToolsWidget::ToolsWidget(QWidget* parent) : QWidget(parent), ui(new Ui::ToolsWidget)
{
    ui->setupUi(this);
}

ToolsWidget::~ToolsWidget()
{
    // Frees only the struct of pointers. The widgets are children of this strip, and the QWidget
    // destructor deletes them afterwards.
    delete ui;
}
