// The dark style's primitive elements: frames, panels, indicators, arrows and grips.
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/DarkFusionStylePrivate.h"
#include "libwidgets/style/StyleColors.h"
#include "libwidgets/style/StyleHelper.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOption>
#include <algorithm>

using namespace StyleColors;

// Paints the dark style's primitives, with drawPrimitive choosing a branch by element and leaving
// unknown elements to QCommonStyle. Push button panels and arrows have their own helpers, while
// several other elements change or reuse the option and go back through proxy(), so that a style
// wrapped around this one can still override the result. Colours derive mainly from the palette's
// window, text and base colours, with a few fixed greys and blacks. The tab close icon is the one
// thing kept between calls in the private data; otherwise a branch works from the option, the
// painter and sometimes the widget's class name.
void DarkFusionStyle::drawPushButtonPanel(const QStyleOption* option, QPainter* painter,
                                          const QWidget* widget) const
{
    // The cast may fail: tool buttons, drop-down buttons and tab close buttons are sent here with
    // other option types. They then count as neither default nor flat and get the normal panel.
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // A disabled default button is treated as an ordinary one.
    const bool isDefault = button && (button->features & QStyleOptionButton::DefaultButton)
        && (option->state & State_Enabled);
    const bool isFlat = button && (button->features & QStyleOptionButton::Flat);
    const bool isDown = option->state & (State_Sunken | State_On);
    if (option->rect.isEmpty())
        return;

    // A flat button at rest has no panel, only an outline if it is the default. Once pressed or
    // checked it falls through and is painted like any other button.
    if (isFlat && !isDown) {
        if (isDefault) {
            const QRect q = option->rect.adjusted(0, 1, 0, -1);
            painter->save();
            painter->setPen(Qt::black);
            // The four lines stop 2 pixels short of the corners, and the single points one pixel
            // in along the diagonal join them, which rounds the corners without antialiasing.
            painter->drawLine(q.left() + 2, q.top(), q.right() - 2, q.top());
            painter->drawLine(q.left(), q.top() + 2, q.left(), q.bottom() - 2);
            painter->drawLine(q.right(), q.top() + 2, q.right(), q.bottom() - 2);
            painter->drawLine(q.left() + 2, q.bottom(), q.right() - 2, q.bottom());
            painter->drawPoint(q.right() - 1, q.bottom() - 1);
            painter->drawPoint(q.right() - 1, q.top() + 1);
            painter->drawPoint(q.left() + 1, q.bottom() - 1);
            painter->drawPoint(q.left() + 1, q.top() + 1);
            painter->restore();
        }
        return;
    }

    StyleHelper::CachedPainter cached(painter, QStringLiteral("pushbutton-%1").arg(isDefault ? 1 : 0),
                                      option, option->rect);
    QPainter* p = cached.painter();
    // There may be no painter to draw with, in which case the panel needs no work here.
    if (!p)
        return;
    const QPalette& palette = option->palette;
    p->setRenderHint(QPainter::Antialiasing, true);
    // Half-pixel offsets put one pixel wide lines on pixel centres, so antialiasing does not smear
    // them over two rows. The negative y offset also lifts the drawing by one row compared with a
    // positive one.
    p->translate(0.5, -0.5);
    // Coordinates from here on are those of cached.rect(), not of option->rect. The 2 pixel margin
    // leaves room for the light line under the border.
    const QRect i = cached.rect().adjusted(2, 2, -2, -2);
    QLinearGradient gradient(i.topLeft(), QPoint(i.left(), i.bottom() - 1));
    if (isDown) {
        // The pressed look uses fixed dark greys, so unlike the raised look it does not follow the
        // palette.
        gradient.setColorAt(0, QColor(24, 24, 24));
        gradient.setColorAt(1, QColor(16, 16, 16));
        p->setPen(QColor(20, 20, 20));
        p->setBrush(gradient);
        p->drawRect(i);
    } else {
        gradient.setColorAt(0, windowShifted(palette, 24));
        gradient.setColorAt(1, windowShifted(palette, 1));
        p->setPen(windowShifted(palette, -18));
        p->setBrush(gradient);
        p->drawRect(i);
        p->setBrush(Qt::NoBrush);
        p->setPen(windowShifted(palette, 33));
        // A highlight directly under the top border. The brush was cleared above it, after the
        // filled rectangle was drawn.
        p->drawLine(i.left() + 2, i.top() + 1, i.right() - 1, i.top() + 1);
    }
    QColor bottomLine = windowShifted(palette, 29);
    bottomLine.setAlpha(128);
    p->setPen(bottomLine);
    // A half-transparent light edge directly below the border. With a cached rectangle 24 high
    // starting at 0, i ends at row 21, where the shifted border's lower edge is painted, and this
    // line at 23 - 0.5 fills row 22.
    p->drawLine(i.left() + 2, i.bottom() + 2, i.right() - 1, i.bottom() + 2);
    Q_UNUSED(widget)
}

void DarkFusionStyle::drawArrow(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter) const
{
    const QRect r = option->rect;
    if (r.width() < 2 || r.height() < 2)
        return;
    // Angles are relative to the arrow image as used for the up arrow, which is drawn unrotated.
    int rotation = 0;
    switch (element) {
    case PE_IndicatorArrowDown:
        rotation = 180;
        break;
    case PE_IndicatorArrowLeft:
        rotation = -90;
        break;
    case PE_IndicatorArrowRight:
        rotation = 90;
        break;
    default:
        break;
    }
    const QPixmap arrow = tintedPixmap(QString::fromLatin1(ArrowImage),
                                       option->palette.windowText().color(), rotation);
    // Besides having nothing to draw, an empty pixmap would make the scaling below divide by zero.
    if (arrow.isNull())
        return;
    const int pw = arrow.width();
    const int ph = arrow.height();
    // Taking the smallest of the four sides means the arrow may shrink but is not enlarged beyond
    // its pixmap.
    const int size = std::min(std::min(r.width(), r.height()), std::min(pw, ph));
    QRect arrowRect(0, 0, size, size);
    // Keeps the proportions, multiplying before dividing so the integer ratio does not collapse to
    // zero. A 12 by 8 pixmap in a 10 by 10 rectangle gives size 8 and a height of 8 * 8 / 12 = 5.
    if (pw > ph)
        arrowRect.setHeight(size * ph / pw);
    else
        arrowRect.setWidth(size * pw / ph);
    arrowRect.moveCenter(r.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(arrowRect, arrow);
    painter->restore();
}

void DarkFusionStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const
{
    Q_D(const DarkFusionStyle);
    if (!option || !painter)
        return;
    const QRect r = option->rect;
    // drawRect with a one pixel pen covers one column and row more than the rectangle's size, so
    // outlines use r1 to stay inside r: 19 by 9 paints 20 by 10.
    const QRect r1 = r.adjusted(0, 0, -1, -1);
    const QPalette& palette = option->palette;
    const QColor window = palette.window().color();
    const QColor outline = outlineColor(palette);

    switch (element) {
    case PE_Frame:
        // The popup list of a combo box is framed as a menu panel. The copy drops any fields of a
        // derived option, which is fine for the PE_PanelMenu branch as it reads only the rectangle
        // and palette.
        if (widget && widget->inherits("QComboBoxPrivateContainer")) {
            QStyleOption copy = *option;
            copy.state |= State_Raised;
            proxy()->drawPrimitive(PE_PanelMenu, &copy, painter, widget);
            return;
        }
        {
            painter->save();
            QPen pen(outline.lighter(108));
            // A non-cosmetic pen scales with the painter's transform.
            pen.setCosmetic(false);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(r1);
            painter->restore();
        }
        return;
    case PE_FrameDefaultButton:
    case PE_FrameStatusBarItem:
        // Returning here keeps the base class from drawing these frames.
        return;
    case PE_FrameDockWidget:
    case PE_FrameWindow:
        painter->save();
        painter->setPen(element == PE_FrameWindow ? outline.darker(150) : window.darker(120));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r1);
        painter->setPen(QPen(palette.light(), 1));
        painter->drawLine(QPoint(r.left() + 1, r.top() + 1), QPoint(r.left() + 1, r.bottom() - 1));
        painter->setPen(window.darker(120));
        // The bottom line is drawn after the light left one and takes over their shared corner
        // pixel. It ends 2 pixels before the right edge because the right-hand line covers the
        // corner there.
        painter->drawLine(QPoint(r.left() + 1, r.bottom() - 1),
                          QPoint(r.right() - 2, r.bottom() - 1));
        painter->drawLine(QPoint(r.right() - 1, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1));
        painter->restore();
        return;
    case PE_FrameFocusRect:
        // The focus frame appears only after focus was moved by keyboard, so a mouse click leaves
        // no frame.
        if (qstyleoption_cast<const QStyleOptionFocusRect*>(option)
            && (option->state & State_KeyboardFocusChange)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->translate(0.5, 0.5);
            QColor focus = focusOutlineColor(palette);
            focus.setAlpha(80);
            // The pen must be set before the alpha drops: darker() and lighter() keep alpha, so
            // the outline gets 80 and the gradient fill 30.
            painter->setPen(focus.darker(120));
            focus.setAlpha(30);
            QLinearGradient gradient(r.topLeft(), r.bottomLeft());
            gradient.setColorAt(0, focus.lighter(160));
            gradient.setColorAt(1, focus);
            painter->setBrush(gradient);
            painter->drawRoundedRect(r1, 1, 1);
            painter->restore();
        }
        return;
    case PE_FrameGroupBox: {
        const QPixmap frame(QString::fromLatin1(GroupBoxImage));
        // Starts the frame below the title by the same sum as SC_GroupBoxContents in
        // subControlRect, less the 3 pixel inner margin. A different value here would put the
        // frame out of step with the contents.
        const int top = std::max(pixelMetric(PM_ExclusiveIndicatorHeight),
                                 option->fontMetrics.height()) + 3;
        StyleHelper::drawBorderPixmap(frame, painter, r.adjusted(0, top, 0, 0), 6, 6, 6, 6);
        return;
    }
    case PE_FrameLineEdit:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(0.5, 0.5);
        painter->setPen(Qt::NoPen);
        // The same shift as the ordinary field in PE_PanelLineEdit, so frame and panel blend into
        // one surface without an outline.
        painter->setBrush(windowShifted(palette, -6));
        painter->drawRoundedRect(QRect(r.left(), r.top() + 1, r.width() - 1, r.height() - 3), 2, 2);
        painter->restore();
        return;
    case PE_FrameMenu: {
        painter->save();
        painter->setPen(outline);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(r1);
        const QRect in = r.adjusted(1, 1, -1, -1);
        painter->setPen(window.lighter(160));
        painter->drawLine(in.topLeft(), in.bottomLeft());
        painter->drawLine(in.topLeft(), in.topRight());
        // The dark right and bottom lines come last and so own the top right and bottom left
        // corners, which the light lines also touch.
        painter->setPen(window.darker(110));
        painter->drawLine(in.topRight(), in.bottomRight());
        painter->drawLine(in.bottomLeft(), in.bottomRight());
        painter->restore();
        return;
    }
    case PE_FrameTabWidget:
        painter->save();
        painter->fillRect(r1, window);
        if (const auto* frame = qstyleoption_cast<const QStyleOptionTabWidgetFrame*>(option)) {
            // r1 leaves out the last row, so this faint shadow, with an alpha of 15 out of 255,
            // lies just below the fill. Tabs along the bottom edge go without it.
            if (frame->shape != QTabBar::RoundedSouth) {
                painter->setPen(QColor(0, 0, 0, 15));
                painter->drawLine(r.bottomLeft(), r.bottomRight());
            }
        }
        painter->restore();
        return;
    case PE_FrameTabBarBase:
        if (const auto* base = qstyleoption_cast<const QStyleOptionTabBarBase*>(option)) {
            painter->save();
            painter->setPen(QPen(outline.lighter(110)));
            switch (base->shape) {
            case QTabBar::RoundedNorth: {
                painter->drawLine(r.topLeft(), r.topRight());
                // The clip is set after the outline so that only the light line below is
                // interrupted. It leaves a gap under the selected tab, which then appears joined
                // to the page.
                painter->setClipRegion(QRegion(r) - base->selectedTabRect);
                painter->setPen(palette.light().color());
                painter->drawLine(r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1));
                break;
            }
            case QTabBar::RoundedSouth:
                painter->drawLine(r.bottomLeft(), r.bottomRight());
                break;
            case QTabBar::RoundedWest:
                painter->drawLine(r.topLeft(), r.bottomLeft());
                break;
            case QTabBar::RoundedEast:
                painter->drawLine(r.topRight(), r.bottomRight());
                break;
            default:
                // Restores before calling the base class, which then starts with the caller's pen,
                // and returns at once because a second restore would unbalance the painter's
                // stack.
                painter->restore();
                QCommonStyle::drawPrimitive(element, option, painter, widget);
                return;
            }
            painter->restore();
        }
        return;
    case PE_PanelButtonCommand:
        drawPushButtonPanel(option, painter, widget);
        return;
    case PE_PanelButtonTool:
        // An auto-raise button that is neither enabled nor checked has no panel at all.
        if ((option->state & State_AutoRaise) && !(option->state & (State_Enabled | State_On)))
            return;
        // Dock title buttons show a panel only under the mouse. Other tool buttons that pass the
        // test above get one whether hovered or not.
        if (widget && widget->inherits("QDockWidgetTitleButton")) {
            if (option->state & State_MouseOver)
                proxy()->drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        } else {
            proxy()->drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        }
        return;
    case PE_PanelLineEdit:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            // A line width of zero or less marks a frameless field, which gets no background
            // either.
            if (frame->lineWidth <= 0)
                return;
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(Qt::NoPen);
            const QRect field = r.adjusted(0, 1, 0, -1);
            // Search fields are recognised by class name and get a darker shift and a 9 pixel
            // corner radius instead of 3.
            if (widget && widget->inherits("SearchLineEdit")) {
                painter->setBrush(windowShifted(palette, -15));
                painter->drawRoundedRect(field, 9, 9);
            } else {
                painter->setBrush(windowShifted(palette, -6));
                painter->drawRoundedRect(field, 3, 3);
            }
            painter->restore();
        }
        return;
    case PE_IndicatorArrowDown:
    case PE_IndicatorArrowLeft:
    case PE_IndicatorArrowRight:
    case PE_IndicatorArrowUp:
        drawArrow(element, option, painter);
        return;
    case PE_IndicatorBranch:
        // Only items with children get a mark, pointing down when open and right when closed.
        // Connecting lines between items are not drawn.
        if (option->state & State_Children)
            drawArrow(option->state & State_Open ? PE_IndicatorArrowDown : PE_IndicatorArrowRight,
                      option, painter);
        return;
    case PE_IndicatorButtonDropDown:
        proxy()->drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        return;
    case PE_IndicatorItemViewItemCheck: {
        // The check box branch draws nothing unless it receives a QStyleOptionButton, so the
        // common fields are copied into one. Hover is cleared because it belongs to the item, not
        // to its box.
        QStyleOptionButton button;
        button.QStyleOption::operator=(*option);
        button.state &= ~State_MouseOver;
        proxy()->drawPrimitive(PE_IndicatorCheckBox, &button, painter, widget);
        return;
    }
    case PE_IndicatorCheckBox:
        if (qstyleoption_cast<const QStyleOptionButton*>(option)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->translate(0.5, 0.5);
            const QRect box = r1;
            const QColor mark = palette.text().color().darker(120);
            const int inset = int(StyleHelper::dpiScaled(3));
            // Tested before State_On, so an option carrying both flags shows the partial square.
            if (option->state & State_NoChange) {
                QLinearGradient gradient(box.topLeft(), box.bottomLeft());
                QColor top = mark;
                top.setAlpha(80);
                QColor bottom = mark;
                bottom.setAlpha(140);
                gradient.setColorAt(0, top);
                gradient.setColorAt(1, bottom);
                QColor pen = mark;
                pen.setAlpha(180);
                painter->setPen(QPen(pen, 1));
                painter->setBrush(gradient);
                painter->drawRect(box.adjusted(inset, inset, -inset, -inset));
            } else if (option->state & State_On) {
                QPen pen(mark, StyleHelper::dpiScaled(1.8), Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin);
                painter->setPen(pen);
                // Together with the half pixel above, the shifts move the tick by -0.3 across and
                // 1.0 down.
                painter->translate(-1, 0.5);
                painter->setBrush(Qt::NoBrush);
                painter->translate(0.2, 0.0);
                const qreal w = box.width();
                const qreal h = box.height();
                QPainterPath path;
                // Built from the origin and moved to the box afterwards. For a 13 by 13 box with
                // an inset of 3 the tick runs from (5, 6.5) down to (6.5, 10) and up to (9.5, 3).
                path.moveTo(inset + 2, h / 2.0);
                path.lineTo(w / 2.0, h - inset);
                path.lineTo(w - inset - 0.5, inset);
                path.translate(box.topLeft());
                painter->drawPath(path);
            } else {
                // Unchecked: an empty box of the dark look, so that the control can be seen.
                // On and partial keep only their mark.
                QColor frame = mark;
                frame.setAlpha(150);
                painter->setPen(QPen(frame, 1));
                painter->setBrush(palette.base());
                painter->drawRoundedRect(QRectF(box).adjusted(1, 1, -2, -2), 2, 2);
            }
            painter->restore();
        }
        return;
    case PE_IndicatorRadioButton: {
        painter->save();
        painter->setBrush(option->state & State_Sunken
                              ? blendColors(palette.base().color(), palette.windowText().color(), 85)
                              : palette.base().color());
        painter->setRenderHint(QPainter::Antialiasing, true);
        // QRect::center() rounds down for even sizes, so a width of 14 gives 6, and the added
        // pixel reaches the true middle, 7.
        const QPointF centre = r.center() + QPoint(1, 1);
        const int w = r.width();
        // An even width is first raised to the next odd number: 14 gives 15 / 2 - 1 = 6.5, so the
        // circle with its one pixel pen just fills the width. A width of 13 gives 5.5.
        const qreal radius = (w + (w + 1) % 2) / 2.0 - 1;
        const bool focus = (option->state & State_HasFocus)
            && (option->state & State_KeyboardFocusChange);
        painter->setPen(focus ? focusOutlineColor(palette) : window.darker(150));
        painter->drawEllipse(centre, radius, radius);
        if (option->state & State_On) {
            QColor dot = palette.text().color().darker(120);
            dot.setAlpha(200);
            // The pen keeps its own copy of the colour, so the rim stays at alpha 200 while the
            // fill is lowered to 180.
            painter->setPen(dot);
            dot.setAlpha(180);
            painter->setBrush(dot);
            painter->drawEllipse(centre, radius / 2.32, radius / 2.32);
        }
        painter->restore();
        return;
    }
    case PE_IndicatorDockWidgetResizeHandle: {
        QStyleOption copy = *option;
        // The splitter is drawn with the opposite orientation flag to the handle's. The toggle
        // works both ways, and the copy leaves the caller's option untouched.
        copy.state ^= State_Horizontal;
        proxy()->drawControl(CE_Splitter, &copy, painter, widget);
        return;
    }
    case PE_IndicatorHeaderArrow:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            if (header->sortIndicator == QStyleOptionHeader::None)
                return;
            // SortUp turns the image the same way as the down arrow in drawArrow, and SortDown
            // leaves it pointing up.
            const int rotation = header->sortIndicator == QStyleOptionHeader::SortUp ? 180 : 0;
            const QPixmap arrow = tintedPixmap(QString::fromLatin1(ArrowImage),
                                               palette.windowText().color(), rotation);
            // Drawn at half the pixmap's size, with odd sizes rounded down, and unlike drawArrow
            // not fitted to the rectangle.
            QRect target(0, 0, arrow.width() / 2, arrow.height() / 2);
            target.moveCenter(r.center());
            target.translate(0, -1);
            painter->drawPixmap(target, arrow);
        }
        return;
    case PE_IndicatorToolBarHandle: {
        const QPoint centre = r.center();
        const bool horizontal = option->state & State_Horizontal;
        const int horizontalX[] = {-3, 0};
        const int horizontalY[] = {-8, -5, -2, 1, 4, 7};
        const int verticalX[] = {-6, -3, 0, 3, 6, 9};
        const int verticalY[] = {-3, 0};
        const int* xs = horizontal ? horizontalX : verticalX;
        const int* ys = horizontal ? horizontalY : verticalY;
        // The counts must match the arrays picked above, because the pointers no longer carry
        // their lengths. A horizontal bar has 2 columns of 6 dots, a vertical one 6 columns of 2.
        const int nx = horizontal ? 2 : 6;
        const int ny = horizontal ? 6 : 2;
        for (int a = 0; a < nx; ++a)
            for (int b = 0; b < ny; ++b) {
                const QPoint at(centre.x() + xs[a], centre.y() + ys[b]);
                painter->fillRect(QRect(at, QSize(2, 2)), paleShade());
                // Covers the top left pixel of the pale square, leaving a pale edge on the right
                // and below. Swapping the two fills would hide the dark pixel.
                painter->fillRect(QRect(at, QSize(1, 1)), deepShade());
            }
        return;
    }
    case PE_IndicatorToolBarSeparator:
        if (option->state & State_Horizontal) {
            // A horizontal tool bar is divided by a vertical line. The lighter line one pixel
            // further on makes it look engraved, and 6 pixels stay free at both ends.
            const int x = r.left() + r.width() / 2;
            painter->setPen(window.darker(110));
            painter->drawLine(x, r.bottom() - 6, x, r.top() + 6);
            painter->setPen(window.lighter(110));
            painter->drawLine(x + 1, r.bottom() - 6, x + 1, r.top() + 6);
        } else {
            const int y = r.top() + r.height() / 2;
            painter->setPen(window.darker(110));
            painter->drawLine(r.left() + 6, y, r.right() - 6, y);
            painter->setPen(window.lighter(110));
            painter->drawLine(r.left() + 6, y + 1, r.right() - 6, y + 1);
        }
        return;
    case PE_PanelTipLabel:
        painter->save();
        painter->setPen(Qt::black);
        painter->setBrush(Qt::gray);
        painter->drawRect(r1);
        painter->restore();
        return;
    case PE_PanelScrollAreaCorner: {
        painter->save();
        QColor corner = outline;
        corner.setAlpha(180);
        painter->setPen(corner);
        painter->setBrush(palette.window());
        // Uses r rather than r1, so the right and bottom edges fall one pixel outside the
        // rectangle.
        painter->drawRect(r);
        painter->restore();
        return;
    }
    case PE_IndicatorTabClose: {
        // The icon is fetched on first use and then reused, so the option and widget of that first
        // call decide it. If the fetch yields a null icon, the next call tries again.
        if (d->tabCloseIcon.isNull())
            d->tabCloseIcon = proxy()->standardIcon(SP_DialogCloseButton, option, widget);
        // The hover panel must be painted before the icon, which would otherwise be covered.
        if ((option->state & State_Enabled) && (option->state & State_MouseOver))
            proxy()->drawPrimitive(PE_PanelButtonCommand, option, painter, widget);
        const QPixmap pixmap = d->tabCloseIcon.pixmap(QSize(16, 16), QIcon::Normal, QIcon::On);
        proxy()->drawItemPixmap(painter, r, Qt::AlignCenter, pixmap);
        return;
    }
    case PE_PanelMenu:
        painter->save();
        // Also reached from PE_Frame for combo box popups, so a change here alters both menus and
        // those lists.
        painter->setPen(window.darker(160));
        painter->setBrush(palette.base().color().lighter(108));
        painter->drawRect(r1);
        painter->restore();
        return;
    default:
        QCommonStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
}
