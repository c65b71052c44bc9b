/*
 * Lays out three labels in one row and sets only the first one's text, leaving the renderer and
 * usage labels empty for the owner of the strip to fill through ui.
 */
#include "app/studio/strips/StatusBarWidget.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>

void Ui::StatusBarWidget::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("StatusBarWidget"));
    form->resize(995, 30);
    auto* row = new QHBoxLayout(form);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(9, 0, 0, 4);
    projectName = new QLabel(form);
    projectName->setObjectName(QStringLiteral("projectName"));
    projectName->setText(QCoreApplication::translate("StatusBarWidget", "Project"));
    row->addWidget(projectName);
    // Takes the spare width, which keeps the project label at the left and pushes the other two to
    // the right.
    row->addItem(new QSpacerItem(40, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    rendererName = new QLabel(form);
    rendererName->setObjectName(QStringLiteral("rendererName"));
    rendererName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(rendererName);
    row->addItem(new QSpacerItem(10, 10, QSizePolicy::Fixed, QSizePolicy::Minimum));
    gpuUsage = new QLabel(form);
    gpuUsage->setObjectName(QStringLiteral("gpuUsage"));
    // With a fixed width, a change of the usage text cannot shift the renderer name beside it.
    gpuUsage->setFixedWidth(200);
    row->addWidget(gpuUsage);
}

StatusBarWidget::StatusBarWidget(QWidget* parent) : QWidget(parent)
{
    ui.setupUi(this);
}
