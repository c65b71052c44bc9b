/*
 * Paints one small picture per curve type into a combo box and finds an item again by its type
 * number. One pixmap and one painter serve all passes of the loop, and the number stored as item
 * data is what links fill with indexOf.
 */
#include "app/studio/propertypages/EasingList.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QLinearGradient>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace EasingList {

void fill(QComboBox* box)
{
    constexpr int w = 24;
    constexpr int h = 20;
    box->setIconSize(QSize(w, h));
    QPixmap pixmap(w, h);
    pixmap.fill(QColor(0, 0, 0, 0));
    QPainter painter(&pixmap);
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, QColor(240, 240, 240));
    background.setColorAt(1, QColor(224, 224, 224));
    // With h = 20 the zero line lies at 13.33, x0 is 8 and span is 10, so value 0 is drawn at y =
    // 13 and value 1 at y = 3; overshooting curves use the room around that.
    const double baseLine = h / 1.5;
    constexpr int x0 = w / 3;
    constexpr int span = h / 2;
    const QMetaEnum types = QMetaEnum::fromType<QEasingCurve::Type>();
    for (int type = 0; type < CurveCount; ++type) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(background);
        // Redrawn on each pass to cover the previous curve inside the frame.
        painter.drawRoundedRect(QRectF(1, 1, w - 2, h - 2), 3, 3, Qt::AbsoluteSize);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QEasingCurve curve(static_cast<QEasingCurve::Type>(type));
        painter.setPen(QColor(0, 0, 255, 64));
        painter.drawLine(QLine(1, int(baseLine), w - 2, int(baseLine)));
        painter.drawLine(QLine(x0, 1, x0, h - 2));
        painter.setPen(Qt::NoPen);
        const int y0 = int(baseLine - curve.valueForProgress(0) * span);
        painter.setBrush(QBrush(Qt::red));
        painter.drawRect(QRect(QPoint(x0 - 1, y0 - 1), QPoint(x0 + 1, y0 + 1)));
        const QPoint end(int(x0 + span), int(baseLine - curve.valueForProgress(1) * span));
        painter.setBrush(QBrush(Qt::blue));
        painter.drawRect(QRect(end - QPoint(1, 1), end + QPoint(1, 1)));
        QPainterPath path;
        path.moveTo(x0, y0);
        for (double p = 0; p <= 1; p += 1.0 / span)
            path.lineTo(int(p * span + x0), int(baseLine - curve.valueForProgress(p) * span));
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.strokePath(path, QPen(QColor(32, 32, 32), 1));
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The copy detaches the icon from the pixmap that the next pass paints over; the type goes
        // in as user data under Qt::UserRole, where indexOf looks.
        box->addItem(QIcon(pixmap.copy()), QString::fromLatin1(types.valueToKey(type)), type);
    }
}

int indexOf(const QComboBox* box, int type)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i, Qt::UserRole).toInt() == type)
            return i;
    return -1;
}

} // namespace EasingList
