#include "libwidgets/widgets/WidgetPalette.h"

#include "libwidgets/style/DarkUX.h"

#include <QApplication>

namespace WidgetPalette {

QPalette palette()
{
    // The dark look's live palette once start-up made it; the application's before (and in
    // tests that make none).
    if (DarkUX* ux = DarkUX::instance())
        return ux->palette();
    return QApplication::palette();
}

QColor window()
{
    return palette().color(QPalette::Current, QPalette::Window);
}

QColor shade(const QColor& colour, int n, int alpha)
{
    return QColor(qBound(0, colour.red() + n, 255), qBound(0, colour.green() + n, 255),
                  qBound(0, colour.blue() + n, 255), qBound(0, alpha, 255));
}

} // namespace WidgetPalette
