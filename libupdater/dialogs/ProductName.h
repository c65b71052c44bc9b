#pragma once
// The application's name as the dialogs show it: the application name, or the translated
// product name of the given context when the application is this product.

#include <QCoreApplication>
#include <QString>

inline QString productName(const char* context)
{
    const QString name = QCoreApplication::applicationName();
    return name == QLatin1String("Tornquil") ? QCoreApplication::translate(context, "Tornquil") : name;
}
