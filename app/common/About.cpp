/*
 * Builds the about dialog in code: a column of labels over a read-only text box, with a Close
 * button below. One constructor fills the box with the installed notices and passes on to the
 * other, which takes any text. The setters replace the product line and the box afterwards,
 * without rebuilding anything.
 */
#include "app/common/About.h"

#include "app/common/LicenceNotices.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

About::About(QWidget* parent) : About(parent, noticesText()) {}

About::About(QWidget* parent, const QString& notices) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("About"));
    resize(543, 253);
    setWindowTitle(tr("About"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    auto* verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    product = new QLabel(widget);
    product->setObjectName(QStringLiteral("product"));
    // The name is read once, here, so the application object must have it before the box is built.
    // It also serves as the translation key, and shows as it stands when there is no translation.
    product->setText(tr(qPrintable(QCoreApplication::applicationName())));
    verticalLayout_2->addWidget(product);
    version = new QLabel(widget);
    version->setObjectName(QStringLiteral("version"));
    version->setText(tr("Version ") + QCoreApplication::applicationVersion());
    verticalLayout_2->addWidget(version);
    label = new QLabel(widget);
    label->setObjectName(QStringLiteral("label"));
    label->setText(tr("Copyright (C) The Tornquil developers. All rights reserved."));
    verticalLayout_2->addWidget(label);
    moduleVersion = new QPlainTextEdit(widget);
    moduleVersion->setObjectName(QStringLiteral("moduleVersion"));
    moduleVersion->setReadOnly(true);
    // The box takes no keyboard focus, so long notices are scrolled with the mouse.
    moduleVersion->setFocusPolicy(Qt::NoFocus);
    moduleVersion->setPlainText(notices);
    verticalLayout_2->addWidget(moduleVersion);
    verticalLayout->addWidget(widget);

    auto* widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto* horizontalLayout = new QHBoxLayout(widget_2);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // The stretching spacer takes the spare width and keeps Close at the right edge.
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton = new QPushButton(widget_2);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setText(tr("Close"));
    // Buttons in a dialog are auto-default otherwise, and Enter would press this one.
    pushButton->setAutoDefault(false);
    horizontalLayout->addWidget(pushButton);
    verticalLayout->addWidget(widget_2);
    connect(pushButton, &QPushButton::clicked, this, &QDialog::accept);
}

// The widgets are children of the dialog, and Qt deletes them with it.
About::~About() = default;

void About::setProdect(const QString& text)
{
    product->setText(text);
}

void About::setModuleVersion(const QString& text)
{
    moduleVersion->setPlainText(text);
}

const QString& About::noticesText()
{
    return LicenceNotices::installedText();
}
