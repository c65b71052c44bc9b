#pragma once
// Texts and helpers the update dialogs share.

#include <QPixmap>
#include <QString>

class QLabel;

namespace DialogTexts {

// A rich-text paragraph showing message in bold (font weight 600).
QString bold(const QString& message);
// The icon shown at the label's current size, scaled without keeping the aspect ratio.
void showIcon(QLabel* label, const QPixmap* icon);

} // namespace DialogTexts
