#include "app/common/About.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

About::About(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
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
    moduleVersion->setFocusPolicy(Qt::NoFocus);
    moduleVersion->setPlainText(noticesText());
    verticalLayout_2->addWidget(moduleVersion);
    verticalLayout->addWidget(widget);

    auto* widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    auto* horizontalLayout = new QHBoxLayout(widget_2);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pushButton = new QPushButton(widget_2);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setText(tr("Close"));
    pushButton->setAutoDefault(false);
    horizontalLayout->addWidget(pushButton);
    verticalLayout->addWidget(widget_2);
    connect(pushButton, &QPushButton::clicked, this, &QDialog::accept);
}

About::~About() = default;

void About::setProdect(const QString& text)
{
    product->setText(text);
}

void About::setModuleVersion(const QString& text)
{
    moduleVersion->setPlainText(text);
}

QString About::noticesText()
{
    return QStringLiteral(
               "FFmpeg\n"
               "This software uses libraries from the FFmpeg project under the GNU Lesser General Public "
               "License version 2.1 or later. FFmpeg is free software; you can redistribute it and/or modify it "
               "under the terms of the GNU Lesser General Public License as published by the Free Software "
               "Foundation; either version 2.1 of the License, or (at your option) any later version. FFmpeg is "
               "distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied "
               "warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE. See the GNU Lesser General Public "
               "License for more details (/usr/share/common-licenses/LGPL-2.1).\n"
               "\n"
               "SDL\n"
               "Simple DirectMedia Layer, Copyright (C) Sam Lantinga. This software is provided 'as-is', without any "
               "express or implied warranty. In no event will the authors be held liable for any damages arising from "
               "the use of this software. Permission is granted to anyone to use this software for any purpose, "
               "including commercial applications, and to alter it and redistribute it freely, subject to the "
               "following restrictions: 1. The origin of this software must not be misrepresented; you must not claim "
               "that you wrote the original software. 2. Altered source versions must be plainly marked as such, and "
               "must not be misrepresented as being the original software. 3. This notice may not be removed or "
               "altered from any source distribution.\n"
               "\n"
               "OpenSSL\n"
               "This product includes software developed by the OpenSSL Project for use in the OpenSSL Toolkit, "
               "licensed under the Apache License 2.0 (/usr/share/common-licenses/Apache-2.0). Distributed on an "
               "\"AS IS\" BASIS, WITHOUT WARRANTIES OR CONDITIONS OF ANY KIND, either express or implied.\n"
               "\n"
               "Qt %1\n"
               "The Qt Toolkit is Copyright (C) The Qt Company Ltd. and other contributors, used under the terms of "
               "the GNU Lesser General Public License version 3 (/usr/share/common-licenses/LGPL-3). This library is "
               "distributed in the hope that it will be useful, but WITHOUT ANY WARRANTY; without even the implied "
               "warranty of MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n"
               "\n"
               "OpenH264\n"
               "Copyright (c) 2013, Cisco Systems. All rights reserved. Redistribution and use in source and binary "
               "forms, with or without modification, are permitted provided that the following conditions are met: "
               "Redistributions of source code must retain the above copyright notice, this list of conditions and "
               "the following disclaimer. Redistributions in binary form must reproduce the above copyright notice, "
               "this list of conditions and the following disclaimer in the documentation and/or other materials "
               "provided with the distribution. THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS "
               "\"AS IS\" AND ANY EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES "
               "OF MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED.")
        .arg(QLatin1String(QT_VERSION_STR));
}
