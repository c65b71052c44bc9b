/*
 * Small shared helpers that wrap dialog texts and fit the icon.
 */
#include "libupdater/dialogs/DialogTexts.h"

#include <QLabel>

namespace DialogTexts {

QString bold(const QString& message)
{
    return QStringLiteral("<p><span style=\" font-weight:600;\">%1</span></p>").arg(message);
}

void showIcon(QLabel* label, const QPixmap* icon)
{
    // A missing or null icon leaves the label as it was.
    if (!label || !icon || icon->isNull())
        return;
    label->setPixmap(icon->scaled(label->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

} // namespace DialogTexts
