// The dark style's control elements: buttons, tabs, progress bars, menus, headers, tool bars.
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/StyleColors.h"
#include "libwidgets/style/StyleHelper.h"

#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>
#include <QToolBar>
#include <QWindow>
#include <algorithm>

using namespace StyleColors;

namespace {

// Gives the progress bar its fill. When usesSystemHighlight reports true, a fixed blue replaces
// the palette's highlight. highlightedTextColor makes the same test, so the two must change
// together or the label may stop contrasting with the bar beneath it.
QColor highlightColor(const QPalette& palette)
{
    return usesSystemHighlight(palette) ? QColor(60, 140, 230) : palette.highlight().color();
}

// Partner of highlightColor: the text turns white in exactly the cases where the fill is the fixed
// blue, and otherwise both colours come from the same palette pair.
QColor highlightedTextColor(const QPalette& palette)
{
    return usesSystemHighlight(palette) ? QColor(Qt::white) : palette.highlightedText().color();
}

// Picks the base colour that the tab shape then lightens or darkens. A framed tab over a textured
// window gets white at alpha 8 of 255, so the texture stays visible through it. Other framed tabs
// use the button face raised by 4 percent, and frameless tabs take the window colour.
QColor tabColor(const QStyleOptionTab* tab)
{
    if (tab->features & QStyleOptionTab::HasFrame) {
        if (tab->palette.window().style() == Qt::TexturePattern)
            return QColor(255, 255, 255, 8);
        return buttonFaceColor(tab->palette).lighter(104);
    }
    return tab->palette.window().color();
}

// Shared by the menu bar's items and its empty area. Both draw it on the bottom row of their rect,
// so the line runs on unbroken from the last item to the end of the bar.
QColor menuBarLine(const QPalette& palette)
{
    return blendColors(palette.window().color().darker(120), outlineColor(palette).lighter(140), 60);
}

// Yields one flag to be combined into a text alignment. With Qt::TextHideMnemonic the ampersand is
// still consumed as a marker and just the underline is left out, so a label never shows a raw "&"
// in place of its shortcut letter.
int mnemonicFlag(const QStyle* style, const QStyleOption* option, const QWidget* widget)
{
    return style->styleHint(QStyle::SH_UnderlineShortcut, option, widget) ? Qt::TextShowMnemonic
                                                                          : Qt::TextHideMnemonic;
}

// Header sections, painted once per key.
void paintHeaderSection(QPainter* p, const QRect& r, const QStyleOptionHeader* header)
{
    // r is local to the cached pixmap: the caller passes a rect that starts at 0,0, so nothing
    // here may depend on where the section sits in the header.
    const QPalette& palette = header->palette;
    const QColor face = buttonFaceColor(palette);
    const QColor start = face.lighter(104);
    const QColor stop = face.darker(102);
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    // QBrush::gradient() returns null for a brush that is not a gradient. If the window has one,
    // its stops are stretched over the section's height and the computed colours are not used.
    if (palette.window().gradient()) {
        gradient.setStops(palette.window().gradient()->stops());
    } else {
        gradient.setColorAt(0, start);
        gradient.setColorAt(qreal(0.5), blendColors(start, stop, 60));
        // This stop lies just 0.001 below the previous one, which makes a visible edge at mid
        // height. Moving the two apart would turn the edge into a soft blend.
        gradient.setColorAt(qreal(0.501), blendColors(start, stop, 40));
        gradient.setColorAt(qreal(0.92), stop);
        gradient.setColorAt(1, stop.darker(104));
    }
    p->fillRect(r, gradient);
    p->setPen(innerRim());
    p->setBrush(Qt::NoBrush);
    p->drawLine(r.topLeft(), r.topRight());
    p->setPen(outlineColor(palette));
    p->drawLine(r.bottomLeft(), r.bottomRight());
    // A horizontal section draws a divider at its right edge just when another section follows, so
    // End and OnlyOneSection go without. The divider stops at bottom - 1 to keep the outline on
    // the last row whole.
    if (header->orientation == Qt::Horizontal && header->position != QStyleOptionHeader::End
        && header->position != QStyleOptionHeader::OnlyOneSection) {
        p->setPen(QColor(0, 0, 0, 40));
        p->drawLine(r.right(), r.top(), r.right(), r.bottom() - 1);
        p->setPen(innerRim());
        p->drawLine(r.right() - 1, r.top(), r.right() - 1, r.bottom() - 1);
    } else if (header->orientation == Qt::Vertical) {
        // Vertical headers take the plain outline on the right edge whatever the section's
        // position, since that edge borders the cells and not another section.
        p->setPen(outlineColor(palette));
        p->drawLine(r.topRight(), r.bottomRight());
    }
}

// Draws one grip dot: a 2x2 square whose top left pixel is then painted over in the deep shade.
// The order matters, as the square would otherwise hide the pixel. fillRect with a colour leaves
// pen and brush alone, so callers need no save and restore for it.
void gripDot(QPainter* painter, int x, int y)
{
    painter->fillRect(QRect(x, y, 2, 2), paleShade());
    painter->fillRect(QRect(x, y, 1, 1), deepShade());
}

} // namespace

// Each case returns by itself, and elements without a case go to QCommonStyle. qstyleoption_cast
// gives null when the option is of another type, and such a case then draws nothing and does not
// fall back to the base class. Nested pieces mostly go through proxy(), which lets a wrapping
// proxy style replace them. A case that calls painter->save() must reach a matching restore() on
// every way out.
void DarkFusionStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const
{
    // Must stay ahead of the locals below, which already dereference option.
    if (!option || !painter)
        return;
    const QColor outline = outlineColor(option->palette);
    const QColor shadow = deepShade();
    const QPalette& palette = option->palette;
    const QRect rect = option->rect;

    switch (element) {
    case CE_PushButton:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // The bevel comes first because the label is painted on top of it.
            proxy()->drawControl(CE_PushButtonBevel, button, painter, widget);
            // The label gets a copy of the option with its rect narrowed to the contents area. The
            // caller's option is const and stays as it was.
            QStyleOptionButton copy = *button;
            copy.rect = subElementRect(SE_PushButtonContents, button, widget);
            proxy()->drawControl(CE_PushButtonLabel, &copy, painter, widget);
        }
        return;
    case CE_PushButtonLabel:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            // ir starts as the whole button and ends as the text's rect: the icon pushes it
            // sideways, the menu indicator cuts its right side and the last step lifts its bottom.
            QRect ir = button->rect;
            int tf = Qt::AlignVCenter | mnemonicFlag(this, button, widget);
            const bool enabled = button->state & State_Enabled;
            if (!button->icon.isNull()) {
                const QIcon::Mode mode = !enabled ? QIcon::Disabled
                    : (button->state & State_HasFocus) ? QIcon::Active : QIcon::Normal;
                const QIcon::State state = (button->state & State_On) ? QIcon::On : QIcon::Off;
                const QPixmap pixmap = button->icon.pixmap(button->iconSize, mode, state);
                // Pixmap sizes are in device pixels while layout is in logical ones, so both sides
                // are divided by the ratio: a 32 pixel pixmap at ratio 2 takes up 16.
                const qreal ratio = pixmap.devicePixelRatio();
                int w = int(pixmap.width() / ratio);
                const int h = int(pixmap.height() / ratio);
                if (!button->text.isEmpty())
                    w += button->fontMetrics.boundingRect(option->rect, tf, button->text).width() + 2;
                // Here w covers icon, text and a 2 pixel gap, so the pair is centred as a unit. In
                // a button at x 0 that is 100 wide, a 16 wide icon and 40 wide text give w = 58
                // and an x of 50 - 29 = 21. w then drops back to 16, and the text's rect moves to
                // 21 + 16 = 37.
                QPoint point(ir.x() + ir.width() / 2 - w / 2, ir.y() + ir.height() / 2 - h / 2);
                w = int(pixmap.width() / ratio);
                // visualPos mirrors a single point, but a pixmap is drawn from its left edge.
                // Adding the icon's width first mirrors the icon's right edge, which becomes the
                // left edge after mirroring.
                if (button->direction == Qt::RightToLeft)
                    point.rx() += w;
                painter->drawPixmap(visualPos(button->direction, button->rect, point), pixmap);
                if (button->direction == Qt::RightToLeft)
                    ir.translate(-point.x() - 2, 0);
                else
                    ir.translate(point.x() + w, 0);
                // Beside an icon the text must start at the edge of the shifted rect. Centring it
                // there would pull it away from the icon; without an icon it is centred instead.
                if (!button->text.isEmpty())
                    tf |= Qt::AlignLeft;
            } else {
                tf |= Qt::AlignHCenter;
            }
            // Done after the icon has been placed, so just the text's rect makes room for the menu
            // indicator.
            if (button->features & QStyleOptionButton::HasMenu)
                ir.setRight(ir.right() - proxy()->pixelMetric(PM_MenuButtonIndicator, button, widget));
            // Taking 2 pixels off the bottom raises the vertically centred text by about one
            // pixel.
            ir.setBottom(ir.bottom() - 2);
            QPalette::ColorRole role = QPalette::ButtonText;
            // qt_metacast looks the class name up along the inheritance chain, so subclasses of
            // QPushButton pass as well. It is not a const member, hence the const_cast. The
            // static_cast below relies on this test having succeeded.
            if (widget && const_cast<QWidget*>(widget)->qt_metacast("QPushButton")) {
                const auto* push = static_cast<const QPushButton*>(widget);
                if ((button->state & State_Sunken) || push->isChecked())
                    role = QPalette::HighlightedText;
            }
            proxy()->drawItemText(painter, ir, tf, button->palette, enabled, button->text, role);
        }
        return;
    case CE_TabBarTabShape:
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            painter->save();
            // Only tabs at the top or bottom are mirrored by a right-to-left layout. In that case
            // the first tab sits at the right end, so Beginning takes the role that End has
            // otherwise.
            const bool rtl = tab->direction == Qt::RightToLeft
                && (tab->shape == QTabBar::RoundedNorth || tab->shape == QTabBar::RoundedSouth);
            const bool selected = tab->state & State_Selected;
            const bool lastTab = rtl ? tab->position == QStyleOptionTab::Beginning
                                     : tab->position == QStyleOptionTab::End;
            const bool onlyOne = tab->position == QStyleOptionTab::OnlyOneTab;
            // The right edge moves by PM_TabBarTabOverlap so that neighbouring tabs share their
            // border. The last tab and a lone tab have no neighbour there and keep their own
            // width.
            QRect r = tab->rect.adjusted(0, 0, (onlyOne || lastTab) ? 0 : pixelMetric(PM_TabBarTabOverlap), 0);
            // The drawing below knows just one shape, a tab with its rounded edge on top. For the
            // other sides a transform turns that shape into place.
            QTransform transform;
            bool transpose = false;
            painter->setPen(shadow);
            switch (tab->shape) {
            case QTabBar::RoundedNorth:
                break;
            case QTabBar::RoundedSouth:
                // The calls apply to a point in reverse order: mirror x, shift y, then turn by 180
                // degrees. For a tab at y 0 with height 30, row 0 lands on 29 and row 29 on 0,
                // while x comes out unchanged, so the tab is flipped top to bottom and not left to
                // right.
                transform.rotate(180);
                transform.translate(0, -r.height() + 1);
                transform.scale(-1, 1);
                painter->setTransform(transform, true);
                break;
            case QTabBar::RoundedWest:
                // Together these two steps simply swap x and y, so the drawn top edge becomes the
                // left edge.
                transform.rotate(270);
                transform.scale(-1, 1);
                transpose = true;
                painter->setTransform(transform, true);
                break;
            case QTabBar::RoundedEast:
                // Maps (x, y) to (width - 1 - y, x), which puts the drawn top edge on the right
                // side. r.width() has to be read here, before r is transposed further down.
                transform.rotate(90);
                transform.translate(0, -r.width() + 1);
                transpose = true;
                painter->setTransform(transform, true);
                break;
            default:
                // This way out skips the end of the case, so it must undo the save() itself. The
                // base class then draws the remaining shapes with the painter as the caller left
                // it.
                painter->restore();
                QCommonStyle::drawControl(element, tab, painter, widget);
                return;
            }
            // West and East draw in swapped axes, so the rect has to be swapped too for the shape
            // to land on the tab's real area.
            if (transpose)
                r = QRect(r.y(), r.x(), r.height(), r.width());
            painter->setRenderHint(QPainter::Antialiasing, true);
            // With antialiasing, a one pixel line on whole coordinates would smear over two rows.
            // The half pixel shift centres it on one. It follows the transform, so it acts in the
            // tab's own turned coordinates.
            painter->translate(0.5, 0.5);
            const QColor fill = tabColor(tab);
            QLinearGradient fillGradient(r.topLeft(), r.bottomLeft());
            QPen outlinePen(outline.lighter(110));
            if (selected) {
                fillGradient.setColorAt(0, fill.lighter(104));
                fillGradient.setColorAt(1, fill);
                QLinearGradient outlineGradient(r.topLeft(), r.bottomLeft());
                outlineGradient.setColorAt(1, outline);
                outlinePen = QPen(QBrush(outlineGradient), 1);
            } else {
                // An unselected tab is flat and darker down to 85 percent of its height, then
                // darkens further toward its base, which sets it back behind the selected one.
                fillGradient.setColorAt(0, fill.darker(108));
                fillGradient.setColorAt(qreal(0.85), fill.darker(108));
                fillGradient.setColorAt(1, fill.darker(116));
            }
            // An unselected tab starts 2 pixels lower, so the selected one stands taller. The
            // extra 3 pixels below push the rounded bottom corners out past the clip set next.
            const QRect drawRect = r.adjusted(0, selected ? 0 : 2, 0, 3);
            painter->setPen(outlinePen);
            painter->save();
            // Cuts the shape open at its base. With r on rows 0 to 29, a selected tab is clipped
            // after row 27 and the others after row 26, while the bottom corners would come at
            // about row 30. The clip has its own save and restore because the selected tab fills
            // below it afterwards.
            painter->setClipRect(r.adjusted(-1, -1, 1, selected ? -2 : -3));
            painter->setBrush(fillGradient);
            painter->drawRoundedRect(drawRect.adjusted(0, 0, -1, -1), 2.0, 2.0);
            painter->setBrush(Qt::NoBrush);
            painter->setPen(innerRim());
            painter->drawRoundedRect(drawRect.adjusted(1, 1, -2, -1), 2.0, 2.0);
            painter->restore();
            if (selected) {
                // Begins one row past the clip used above, so it works only after that clip has
                // been dropped. The tab's own colour covers the seam at its base, and the single
                // pixels that follow carry the inner rim down to it.
                painter->fillRect(QRect(r.left() + 1, r.bottom() - 1, r.width() - 2, r.bottom() - 1), fill);
                painter->fillRect(QRect(r.right() - 2, r.bottom() - 1, 1, 1), innerRim());
                painter->fillRect(QRect(r.left(), r.bottom() - 1, 1, 1), innerRim());
                painter->fillRect(QRect(r.right() - 1, r.bottom() - 1, 1, 1), innerRim());
            }
            painter->restore();
        }
        return;
    case CE_ProgressBarGroove:
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->translate(0.5, 0.5);
        painter->setPen(QColor(0, 0, 0, 16));
        // This line lies one row above the option's rect, so it shows only where the painter's
        // clip reaches beyond that rect.
        painter->drawLine(rect.left(), rect.top() - 1, rect.right(), rect.top() - 1);
        painter->setBrush(palette.base());
        painter->setPen(QPen(outline));
        painter->drawRoundedRect(rect.adjusted(0, 0, -1, -1), 2, 2);
        painter->setPen(topShade());
        painter->drawLine(rect.left() + 1, rect.top() + 1, rect.right() - 1, rect.top() + 1);
        painter->restore();
        return;
    case CE_ProgressBarContents:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->translate(0.5, 0.5);
            QRect r = bar->rect;
            const bool vertical = bar->orientation == Qt::Vertical;
            const bool inverted = bar->invertedAppearance;
            // A range of 0 to 0 is Qt's sign for a busy bar without a known amount. It fills the
            // whole groove and gets stripes.
            const bool indeterminate = bar->minimum == 0 && bar->maximum == 0;
            const bool complete = bar->progress == bar->maximum;
            if (vertical) {
                // A vertical bar is drawn as a horizontal one and turned by 90 degrees. A 20 wide,
                // 100 tall bar becomes 100 by 20, with drawn x running downward, so the right end
                // of the drawing is the bottom of the bar.
                r = QRect(r.left(), r.top(), r.height(), r.width());
                QTransform m;
                m.translate(r.height() - 1, -1.0);
                m.rotate(90.0);
                painter->setTransform(m, true);
            }
            // Progress below the minimum counts as the minimum, so -1 in a range from 0 gives
            // width 0. The divisor is at least 1, which avoids dividing by zero when minimum and
            // maximum are equal. Example: progress 50 of 0 to 200 on a 120 wide bar gives 50 * 120
            // / 200 = 30.
            const int progressBarWidth = int((std::max(bar->progress, bar->minimum) - bar->minimum)
                                             * qreal(r.width())
                                             / std::max(qreal(1.0), qreal(bar->maximum) - bar->minimum));
            const int width = indeterminate ? r.width() : std::max(0, progressBarWidth);
            // True when the bar grows from the right end of the drawing. Vertical bars start this
            // way because that end is their bottom, whatever the layout direction. An inverted
            // appearance swaps the result in each case.
            bool reverse = vertical || bar->direction == Qt::RightToLeft;
            if (inverted)
                reverse = !reverse;
            const QColor highlight = highlightColor(palette);
            QColor barOutline = outline;
            // Takes the darker of the two colours by grey value, so the border stays visible
            // around a dark highlight.
            if (qGray(highlight.darker(140).rgb()) < qGray(outline.rgb()))
                barOutline = highlight.darker(140);
            QRect progressBar;
            // The bar's end lines only where there is a bar: at the minimum only the groove shows.
            const bool started = bar->progress > bar->minimum;
            if (!indeterminate) {
                painter->setPen(QColor(0, 0, 0, 35));
                if (!reverse) {
                    // With r starting at 0 and a width of 30, the bar covers x 0 to 28. The
                    // highlight line that closes it then falls on x 29 and the soft shadow on x
                    // 30. A complete bar needs neither, as its rounded border closes it.
                    progressBar.setRect(r.left(), r.top(), width - 1, r.height() - 1);
                    if (!complete && started) {
                        painter->drawLine(progressBar.topRight() + QPoint(2, 1),
                                          progressBar.bottomRight() + QPoint(2, 0));
                        painter->setPen(QPen(highlight.darker(140)));
                        painter->drawLine(progressBar.topRight() + QPoint(1, 1),
                                          progressBar.bottomRight() + QPoint(1, 0));
                    }
                } else {
                    // The mirrored case: on x 0 to 119 with a width of 30 the bar covers 88 to
                    // 119, and its closing lines fall on 87 and 86, to the left of it.
                    progressBar.setRect(r.right() - width - 1, r.top(), width + 2, r.height() - 1);
                    if (!complete && started) {
                        painter->drawLine(progressBar.topLeft() + QPoint(-2, 1),
                                          progressBar.bottomLeft() + QPoint(-2, 0));
                        painter->setPen(QPen(highlight.darker(140)));
                        painter->drawLine(progressBar.topLeft() + QPoint(-1, 1),
                                          progressBar.bottomLeft() + QPoint(-1, 0));
                    }
                }
            } else {
                progressBar.setRect(r.left(), r.top(), r.width() - 1, r.height() - 1);
            }
            if (indeterminate || bar->progress > bar->minimum) {
                painter->setPen(QPen(barOutline));
                QLinearGradient gradient(r.topLeft(), r.bottomLeft());
                gradient.setColorAt(0, highlight.lighter(120));
                gradient.setColorAt(1, highlight);
                painter->setBrush(gradient);
                painter->save();
                // Gives a partial bar a straight growing end. The fill below is drawn 2 pixels
                // longer on that side, and this clip cuts the overhang with its rounded corners. A
                // complete or busy bar is not clipped and stays rounded at both ends. The save()
                // before it keeps the clip off the light inner line that follows.
                if (!complete && !indeterminate)
                    painter->setClipRect(progressBar.adjusted(-1, -1, -1, 1));
                const QRect fill = progressBar.adjusted(
                    (reverse && !complete && !indeterminate) ? -2 : 0, 0,
                    (indeterminate || complete || reverse) ? 0 : 2, 0);
                painter->drawRoundedRect(fill, 2, 2);
                painter->restore();
                painter->setBrush(Qt::NoBrush);
                painter->setPen(QColor(255, 255, 255, 50));
                painter->drawRoundedRect(progressBar.adjusted(1, 1, -1, -1), 1, 1);
                if (indeterminate) {
                    QColor stripe = highlight.lighter(120);
                    stripe.setAlpha(120);
                    painter->setPen(QPen(stripe, 9.0));
                    painter->setClipRect(progressBar.adjusted(1, 1, -1, -1));
                    // Each stripe leans right by one bar height, so the first one starts that far
                    // left of the bar; otherwise the left end would stay bare. Stripes repeat
                    // every 22 pixels with a 9 pixel pen, and the clip keeps them inside the
                    // border.
                    for (int x = progressBar.left() - r.height(); x < r.right(); x += 22)
                        painter->drawLine(x, progressBar.bottom() + 1, x + r.height(),
                                          progressBar.top() - 2);
                }
            }
            painter->restore();
        }
        return;
    case CE_ProgressBarLabel:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option)) {
            const QColor text = palette.text().color();
            const QColor alternate = highlightedTextColor(palette);
            painter->save();
            QRect r = bar->rect;
            const bool vertical = bar->orientation == Qt::Vertical;
            const bool inverted = bar->invertedAppearance;
            if (vertical)
                r = QRect(r.left(), r.top(), r.height(), r.width());
            const int pos = int(r.width() * qreal(bar->progress - bar->minimum)
                                / std::max(qreal(1.0), qreal(bar->maximum) - bar->minimum));
            QRect leftRect;
            // An amount outside the range leaves leftRect null. The second pass is then skipped
            // and the whole label is drawn in one colour.
            if (pos >= 0 && pos <= r.width()) {
                leftRect = QRect(r.left(), r.top(), pos, r.height());
                if (vertical)
                    leftRect.translate(r.width() - pos, 0);
            }
            const bool flip = !vertical
                && ((bar->direction == Qt::RightToLeft && !inverted)
                    || (bar->direction == Qt::LeftToRight && inverted));
            // The label is drawn twice in two colours, with clips that do not overlap: first
            // outside leftRect, then inside it. Both passes use the same rect and alignment, so a
            // letter cut by the edge changes colour without shifting.
            painter->setClipRegion(QRegion(r) - leftRect);
            painter->setPen(flip ? alternate : text);
            painter->drawText(r, bar->text, QTextOption(Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignVCenter));
            if (!leftRect.isNull()) {
                painter->setPen(flip ? text : alternate);
                painter->setClipRect(leftRect);
                painter->drawText(r, bar->text, QTextOption(Qt::AlignAbsolute | Qt::AlignHCenter | Qt::AlignVCenter));
            }
            painter->restore();
        }
        return;
    case CE_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            painter->save();
            const bool reverse = item->direction == Qt::RightToLeft;
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                int w = 0;
                if (!item->text.isEmpty()) {
                    painter->setFont(item->font);
                    proxy()->drawItemText(painter, rect.adjusted(5, 0, -5, 0),
                                          Qt::AlignLeft | Qt::AlignVCenter, palette,
                                          item->state & State_Enabled, item->text, QPalette::Text);
                    w = item->fontMetrics.horizontalAdvance(item->text) + 5;
                }
                painter->setPen(shadow.lighter(106));
                // The line starts after the title, or ends before it in a right-to-left menu. In a
                // rect over x 0 to 199 with a 60 wide title, w is 65 and the line runs from 70 to
                // 194, or from 5 to 129 when reversed. Without a title w is 0.
                painter->drawLine(rect.left() + 5 + (reverse ? 0 : w), rect.center().y(),
                                  rect.right() - 5 - (reverse ? w : 0), rect.center().y());
                painter->restore();
                return;
            }
            const bool enabled = item->state & State_Enabled;
            // A disabled item never counts as selected here, so it keeps its disabled text colour
            // even under the mouse.
            const bool selected = (item->state & State_Selected) && enabled;
            const bool checkable = item->checkType != QStyleOptionMenuItem::NotCheckable;
            const bool checked = item->checked;
            const bool sunken = item->state & State_Sunken;
            const auto* combo = qobject_cast<const QComboBox*>(widget);
            // Width of the column for icons, at least 20 so that labels line up in menus without
            // icons. Entries of a combo box popup use 20 flat; they are known by the widget or, if
            // that is no combo box, by a property on the style object.
            int checkcol = std::max(item->maxIconWidth, 20);
            if (combo || (item->styleObject && item->styleObject->property("_q_isComboBoxPopupItem").toBool()))
                checkcol = 20;

            const QRect checkRect = visualRect(item->direction, rect,
                                               QRect(rect.left() + 7, rect.center().y() - 6, 14, 14));
            if (checkable) {
                // An exclusive item shows a dot when checked or held down and nothing otherwise.
                // The 14 pixel square shrinks by 4 on each side, which leaves a 6 pixel dot.
                if (item->checkType & QStyleOptionMenuItem::Exclusive) {
                    if (checked || sunken) {
                        painter->setRenderHint(QPainter::Antialiasing);
                        painter->setPen(Qt::NoPen);
                        const QPalette::ColorRole role = !enabled ? QPalette::Text
                            : selected ? QPalette::HighlightedText : QPalette::ButtonText;
                        painter->setBrush(palette.brush(palette.currentColorGroup(), role));
                        painter->drawEllipse(checkRect.adjusted(4, 4, -4, -4));
                    }
                } else if (item->icon.isNull()) {
                    QStyleOptionButton box;
                    // Calls the base class assignment by name to take over the shared fields, such
                    // as state, direction and palette, into an option of another type.
                    box.QStyleOption::operator=(*option);
                    box.rect = checkRect;
                    if (checked)
                        box.state |= State_On;
                    proxy()->drawPrimitive(PE_IndicatorCheckBox, &box, painter, widget);
                }
            }

            const QRect vCheckRect = visualRect(item->direction, rect,
                                                QRect(rect.left() + 4, rect.top(), checkcol, rect.height()));
            if (!item->icon.isNull()) {
                const QIcon::Mode mode = !enabled ? QIcon::Disabled
                    : (item->state & State_Selected) ? QIcon::Active : QIcon::Normal;
                const int small = proxy()->pixelMetric(PM_SmallIconSize, option, widget);
                const QSize iconSize = combo ? combo->iconSize() : QSize(small, small);
                const QPixmap pixmap = item->icon.pixmap(iconSize, mode, checked ? QIcon::On : QIcon::Off);
                const int pw = int(pixmap.width() / pixmap.devicePixelRatio());
                const int ph = int(pixmap.height() / pixmap.devicePixelRatio());
                painter->setPen(palette.text().color());
                // The panel has to be painted before the pixmap, which would vanish beneath it.
                if (checkable && checked) {
                    QStyleOption panel = *option;
                    if (item->state & State_Selected)
                        panel.palette.setBrush(QPalette::Button,
                                               blendColors(palette.window().color(), palette.highlight().color(), 50));
                    panel.state |= State_Sunken;
                    panel.rect = vCheckRect;
                    proxy()->drawPrimitive(PE_PanelButtonCommand, &panel, painter, widget);
                }
                const QPoint c = vCheckRect.center();
                // A 20 wide column starting at x 4 has its centre at 13. A 16 wide icon then
                // starts at 13 - 7 = 6 and ends at 21, which leaves 2 pixels on both sides.
                painter->drawPixmap(QPoint(c.x() - (pw - 1) / 2, c.y() - (ph - 1) / 2), pixmap);
            }

            painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
            if (!enabled)
                painter->setPen(palette.text().color());
            const QColor disabledColor = palette.text().color();

            // The icon column starts 4 pixels in, so adding 7 leaves a 3 pixel gap before the
            // text: with checkcol 20 the column covers 4 to 23 and the label starts at 27.
            const int xm = checkcol + 7;
            const int tabWidth = item->tabWidth;
            QRect textRect;
            // The 8 pixel margins leave a rect that can be lower than the text itself, just 6 rows
            // in a 22 pixel item. The text is centred on it and relies on Qt::TextDontClip to be
            // drawn whole.
            textRect.setCoords(rect.left() + xm, rect.top() + 8, rect.right() - tabWidth - 14,
                               rect.bottom() - 8);
            const QRect vTextRect = visualRect(item->direction, rect, textRect);
            int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic | Qt::TextDontClip
                | Qt::TextSingleLine;
            if (!styleHint(SH_UnderlineShortcut, item, widget))
                flags |= Qt::TextHideMnemonic;
            QString text = item->text;
            if (!text.isEmpty()) {
                painter->save();
                // The item's text holds label and shortcut split by a tab. "Copy\tCtrl+C" gives t
                // = 4, so the shortcut is "Ctrl+C" and the label is cut down to "Copy". The
                // shortcut's column begins where the label's rect ends.
                const int t = text.indexOf(QLatin1Char('\t'));
                if (t >= 0) {
                    const QRect shortcutRect = visualRect(
                        item->direction, rect,
                        QRect(QPoint(textRect.right(), textRect.top()), QPoint(rect.right(), textRect.bottom())));
                    const QString shortcut = text.mid(t + 1);
                    // The etched look is a light copy one pixel down and to the right, drawn first
                    // so that the real text covers it.
                    if (!selected && !enabled && proxy()->styleHint(SH_EtchDisabledText, option, widget)) {
                        painter->setPen(palette.light().color());
                        painter->drawText(shortcutRect.adjusted(1, 1, 1, 1), flags, shortcut);
                        painter->setPen(disabledColor);
                    }
                    painter->drawText(shortcutRect, flags, shortcut);
                    text = text.left(t);
                }
                QFont font = item->font;
                // A font set in pixels reports -1 as its point size, which cannot be set on
                // another font. QFontInfo gives the resolved size in points for either kind.
                font.setPointSizeF(QFontInfo(item->font).pointSizeF());
                if (item->menuItemType == QStyleOptionMenuItem::DefaultItem)
                    font.setWeight(75);
                painter->setFont(font);
                painter->drawText(vTextRect, flags, text);
                painter->restore();
            }

            if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
                // In a 24 pixel high item the arrow is (24 - 4) / 2 = 10 square, starts 7 rows
                // down and ends 3 pixels before the edge. visualRect moves it to the other side
                // for right-to-left menus, matching the arrow chosen above.
                const int dim = (rect.height() - 4) / 2;
                const PrimitiveElement arrow = reverse ? PE_IndicatorArrowLeft : PE_IndicatorArrowRight;
                const QRect arrowRect = visualRect(
                    item->direction, rect,
                    QRect(rect.left() + rect.width() - 3 - dim, rect.top() + rect.height() / 2 - dim / 2, dim, dim));
                QStyleOptionMenuItem copy = *item;
                copy.rect = arrowRect;
                // Reduces the state to enabled or nothing, so the selected and sunken flags of the
                // item do not reach the arrow's drawing.
                copy.state = enabled ? State_Enabled : State_None;
                if (selected)
                    copy.palette.setColor(QPalette::WindowText, copy.palette.highlightedText().color());
                proxy()->drawPrimitive(arrow, &copy, painter, widget);
            }
            painter->restore();
        }
        return;
    // Returning here paints nothing and also keeps these elements from reaching the base class in
    // the default branch.
    case CE_MenuVMargin:
    case CE_MenuHMargin:
    case CE_MenuEmptyArea:
        return;
    case CE_MenuBarItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            painter->save();
            QStyleOptionMenuItem copy = *item;
            copy.rect = item->rect.adjusted(0, 1, 0, -3);
            painter->fillRect(rect, palette.window());
            // Calls the base class directly: sending the same element through proxy() would lead
            // back into this case without end. The background is filled before it, as the fill
            // would cover the label.
            QCommonStyle::drawControl(element, &copy, painter, widget);
            // Both flags are needed, so an item that is merely selected still gets the line along
            // its bottom. An active item has its label drawn again over the base class's in the
            // highlighted text colour.
            const bool active = (item->state & State_Selected) && (item->state & State_Sunken);
            const bool enabled = item->state & State_Enabled;
            if (active) {
                painter->setPen(palette.highlight().color().darker(125));
                int alignment = Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip | Qt::TextSingleLine;
                if (!styleHint(SH_UnderlineShortcut, item, widget))
                    alignment |= Qt::TextHideMnemonic;
                proxy()->drawItemText(painter, copy.rect, alignment, item->palette, enabled, item->text,
                                      enabled ? QPalette::HighlightedText : QPalette::Text);
            } else {
                painter->setPen(menuBarLine(palette));
                painter->drawLine(rect.bottomLeft(), rect.bottomRight());
            }
            painter->restore();
        }
        return;
    case CE_MenuBarEmptyArea:
        painter->save();
        painter->fillRect(rect, palette.window());
        painter->setPen(menuBarLine(palette));
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
        return;
    case CE_ToolButtonLabel:
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QRect r = tool->rect;
            QPoint shift;
            if (tool->state & (State_Sunken | State_On))
                shift = QPoint(proxy()->pixelMetric(PM_ButtonShiftHorizontal, tool, widget),
                               proxy()->pixelMetric(PM_ButtonShiftVertical, tool, widget));
            const bool hasArrow = tool->features & QStyleOptionToolButton::Arrow;
            const int mnemonic = mnemonicFlag(proxy(), tool, widget);
            // Draws the button's arrow into the given rect. An arrow type without a direction
            // returns before pe is used, as pe has no value then. The option is built fresh with
            // just rect, palette and state.
            auto drawArrowIn = [&](const QRect& target) {
                PrimitiveElement pe;
                switch (tool->arrowType) {
                case Qt::UpArrow: pe = PE_IndicatorArrowUp; break;
                case Qt::DownArrow: pe = PE_IndicatorArrowDown; break;
                case Qt::LeftArrow: pe = PE_IndicatorArrowLeft; break;
                case Qt::RightArrow: pe = PE_IndicatorArrowRight; break;
                default: return;
                }
                QStyleOption arrowOption;
                arrowOption.rect = target;
                arrowOption.palette = tool->palette;
                arrowOption.state = tool->state;
                drawPrimitive(pe, &arrowOption, painter, widget);
            };
            // A button with text but neither icon nor arrow is treated as text only, whatever its
            // style says, so the label is centred and not set beside an empty space.
            if ((!hasArrow && tool->icon.isNull() && !tool->text.isEmpty())
                || tool->toolButtonStyle == Qt::ToolButtonTextOnly) {
                painter->save();
                painter->setFont(tool->font);
                proxy()->drawItemText(painter, r.translated(shift), Qt::AlignCenter | mnemonic, tool->palette,
                                      tool->state & State_Enabled, tool->text, QPalette::ButtonText);
                painter->restore();
                return;
            }
            QPixmap pixmap;
            // An arrow button may have no icon, so the requested icon size stands in to reserve
            // its room. With an icon, the pixmap's real logical size replaces it below.
            QSize pmSize = tool->iconSize;
            if (!tool->icon.isNull()) {
                const QIcon::State state = (tool->state & State_On) ? QIcon::On : QIcon::Off;
                QIcon::Mode mode;
                if (!(tool->state & State_Enabled))
                    mode = QIcon::Disabled;
                else if ((tool->state & State_MouseOver) && (tool->state & State_AutoRaise))
                    mode = QIcon::Active;
                else
                    mode = QIcon::Normal;
                // windowHandle() is null until the top-level widget has a native window, hence the
                // second call without one. With a window, the pixmap fits the scale of the screen
                // it is on.
                QWindow* window = widget && widget->window() ? widget->window()->windowHandle() : nullptr;
                const QSize size = r.size().boundedTo(tool->iconSize);
                pixmap = window ? tool->icon.pixmap(window, size, mode, state)
                                : tool->icon.pixmap(size, mode, state);
                pmSize = (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
            }
            if (tool->toolButtonStyle != Qt::ToolButtonIconOnly) {
                painter->save();
                painter->setFont(tool->font);
                QRect pr = r;
                QRect tr = r;
                int alignment = mnemonic;
                if (tool->toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
                    // For a 24 pixel high icon the upper area is 30 rows, and the text's rect
                    // starts at row 29, overlapping by one to keep the label close.
                    pr.setHeight(pmSize.height() + 6);
                    tr.adjust(0, pr.height() - 1, 0, -1);
                    pr.translate(shift);
                    if (hasArrow)
                        drawArrowIn(pr);
                    else
                        proxy()->drawItemPixmap(painter, pr, Qt::AlignCenter, pixmap);
                    alignment |= Qt::AlignCenter;
                } else {
                    // The icon gets 4 pixels of air on each side: a 16 wide icon takes 24, and the
                    // text starts right after.
                    pr.setWidth(pmSize.width() + 8);
                    tr.adjust(pr.width(), 0, 0, 0);
                    pr.translate(shift);
                    if (hasArrow)
                        drawArrowIn(pr);
                    else
                        proxy()->drawItemPixmap(painter, visualRect(tool->direction, r, pr), Qt::AlignCenter, pixmap);
                    alignment |= Qt::AlignLeft | Qt::AlignVCenter;
                }
                // The pressed shift is applied to the text's rect just as to the icon's, so both
                // move as one when the button goes down.
                tr.translate(shift);
                QRect textRect = visualRect(tool->direction, r, tr);
                textRect.setBottom(textRect.bottom() - 2);
                proxy()->drawItemText(painter, textRect, alignment, tool->palette,
                                      tool->state & State_Enabled, tool->text, QPalette::ButtonText);
                painter->restore();
            } else {
                r.translate(shift);
                if (hasArrow)
                    drawArrowIn(r);
                else
                    proxy()->drawItemPixmap(painter, r, Qt::AlignCenter, pixmap);
            }
        }
        return;
    case CE_HeaderSection:
        if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option)) {
            painter->save();
            // Position and orientation join the key because paintHeaderSection branches on both.
            // The minus sign also separates the numbers: position 1 with orientation 2 appends
            // "-1-2". Anything new that the painting reads must show in the key too, or a pixmap
            // made for another section would be reused.
            const QString key = StyleHelper::uniqueName(QStringLiteral("headersection"), option, rect.size())
                + QString::number(-int(header->position)) + QString::number(-int(header->orientation));
            const QPixmap pixmap = StyleHelper::cachedPixmap(key, rect.size(), [&](QPainter* p) {
                paintHeaderSection(p, QRect(0, 0, rect.width(), rect.height()), header);
            });
            // The pixmap is painted at 0,0 and placed here, so sections of equal key can share it
            // at different positions.
            painter->drawPixmap(rect.topLeft(), pixmap);
            painter->restore();
        }
        return;
    case CE_SizeGrip: {
        painter->save();
        const QPoint c = rect.center();
        const int steps[] = {-6, -3, 0, 3, 6, 9};
        const bool rtl = option->direction == Qt::RightToLeft;
        for (int i : steps)
            for (int j : steps)
                if ((!rtl && i > -j) || (rtl && j > i))
                    gripDot(painter, c.x() + i, c.y() + j);
        painter->restore();
        return;
    }
    case CE_Splitter: {
        // A dot is 2 pixels square, so a thinner handle is left without a grip.
        if (rect.width() < 2 || rect.height() < 2)
            return;
        const QPoint c = rect.center();
        const int steps[] = {-6, -3, 0, 3, 6, 9};
        for (int s : steps) {
            // A horizontal splitter has panes side by side and an upright handle, so its dots are
            // stacked in a column; otherwise they form a row.
            if (option->state & State_Horizontal)
                gripDot(painter, c.x() + 1, c.y() + s);
            else
                gripDot(painter, c.x() + s, c.y());
        }
        return;
    }
    case CE_RubberBand:
        // The cast serves as a type check alone; colours and geometry come from the base fields of
        // the option.
        if (qstyleoption_cast<const QStyleOptionRubberBand*>(option)) {
            const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
            painter->save();
            QColor pen = highlight.darker(120);
            pen.setAlpha(180);
            painter->setPen(pen);
            // Half of each channel plus 110 gives a pale tint of the highlight: 0 becomes 110, 60
            // becomes 140 and 255 becomes 237.
            QColor dim(std::min(highlight.red() / 2 + 110, 255), std::min(highlight.green() / 2 + 110, 255),
                       std::min(highlight.blue() / 2 + 110, 255));
            // A rubber band that is its own window is filled opaquely, while one inside another
            // widget uses alpha 80 so the content below stays visible.
            dim.setAlpha(widget && widget->isWindow() ? 255 : 80);
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->translate(0.5, 0.5);
            painter->setBrush(dim);
            painter->drawRoundedRect(rect.adjusted(0, 0, -1, -1), 1, 1);
            painter->setPen(QColor(255, 255, 255, 40));
            painter->drawRoundedRect(rect.adjusted(1, 1, -2, -2), 1, 1);
            painter->restore();
        }
        return;
    case CE_DockWidgetTitle:
        if (const auto* dock = qstyleoption_cast<const QStyleOptionDockWidget*>(option)) {
            painter->save();
            QRect titleRect = subElementRect(SE_DockWidgetTitleBarText, option, widget);
            if (dock->verticalTitleBar) {
                const QRect r = rect.transposed();
                // Moves the title's rect into the turned coordinates. For a 20 by 100 bar at 0,0
                // with the title on rows 10 to 89, the result is x 99 - 89 = 10, y 0, 80 wide and
                // 20 high. The painter is then turned by -90 degrees, so the text reads upward.
                titleRect = QRect(r.left() + rect.bottom() - titleRect.bottom(),
                                  r.top() + titleRect.left() - rect.left(), titleRect.height(), titleRect.width());
                painter->translate(r.left(), r.top() + r.width());
                painter->rotate(-90);
                painter->translate(-r.left(), -r.top());
            }
            if (!dock->title.isEmpty()) {
                // Must come after the swap above, since the width that limits the text is the one
                // along its reading direction.
                const QString title = painter->fontMetrics().elidedText(dock->title, Qt::ElideRight, titleRect.width());
                proxy()->drawItemText(painter, titleRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                      dock->palette, dock->state & State_Enabled, title, QPalette::WindowText);
            }
            painter->restore();
        }
        return;
    case CE_ComboBoxLabel:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            QRect editRect = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxEditField, widget);
            painter->save();
            // Set before editRect is moved for the icon, so a long text is cut at the field's real
            // edge and does not run on past it.
            painter->setClipRect(editRect);
            if (!combo->currentIcon.isNull()) {
                const QIcon::Mode mode = (combo->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
                const QPixmap pixmap = combo->currentIcon.pixmap(combo->iconSize, mode);
                const QRect iconRect = alignedRect(combo->direction, Qt::AlignLeft | Qt::AlignVCenter,
                                                   QSize(combo->iconSize.width() + 4, editRect.height()), editRect);
                // An editable combo box shows its text in an embedded line edit, so the icon's
                // area is filled with the same base brush to look like one field. For the same
                // reason the text below is drawn only when the box is not editable.
                if (combo->editable)
                    painter->fillRect(iconRect, palette.brush(QPalette::Base));
                proxy()->drawItemPixmap(painter, iconRect, Qt::AlignCenter, pixmap);
                // Moves the text's rect past the icon by the width of iconRect, 20 pixels for a 16
                // wide icon, toward the side where reading continues.
                if (combo->direction == Qt::RightToLeft)
                    editRect.translate(-4 - combo->iconSize.width(), 0);
                else
                    editRect.translate(combo->iconSize.width() + 4, 0);
            }
            if (!combo->currentText.isEmpty() && !combo->editable)
                proxy()->drawItemText(painter, editRect.adjusted(6, 0, -1, 0),
                                      visualAlignment(combo->direction, Qt::AlignLeft | Qt::AlignVCenter),
                                      combo->palette, combo->state & State_Enabled, combo->currentText,
                                      QPalette::ButtonText);
            painter->restore();
        }
        return;
    case CE_ToolBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(option)) {
            // A tool bar whose parent is not a main window gets no background here. Without a
            // widget there is nothing to test and painting goes on.
            if (widget && !qobject_cast<const QMainWindow*>(widget->parentWidget()))
                return;
            const QRect r = bar->rect;
            // The gradient runs across the bar's thickness: top to bottom for a horizontal bar,
            // left to right for a vertical one.
            QLinearGradient gradient = (bar->state & State_Horizontal)
                ? QLinearGradient(r.topLeft(), r.bottomLeft())
                : QLinearGradient(QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y()));
            gradient.setColorAt(0, palette.window().color().lighter(104));
            gradient.setColorAt(1, palette.window().color());
            painter->fillRect(r, gradient);
            // The line helpers below change nothing but the pen, so keeping the pen replaces a
            // full save and restore. Leave the switch with break, not return, or the pen is not
            // put back.
            const QPen savedPen = painter->pen();
            const QColor light = paleShade();
            const QColor dark = deepShade();
            auto hline = [&](const QColor& c, int y) { painter->setPen(c); painter->drawLine(r.left(), y, r.right(), y); };
            auto vline = [&](const QColor& c, int x) { painter->setPen(c); painter->drawLine(x, r.top(), x, r.bottom()); };
            // Tells where the bar's whole line stands among the lines of its area, not where the
            // bar stands within its line. It decides which edges get a double line and which a
            // single one.
            const auto pos = bar->positionOfLine;
            using TB = QStyleOptionToolBar;
            switch (bar->toolBarArea) {
            case Qt::TopToolBarArea:
                // The last or only line at the top closes with a dark row and a light row beneath
                // it. Lines with another one below them end in a single dark row.
                if (pos == TB::End || pos == TB::OnlyOne) {
                    hline(light, r.bottom());
                    hline(dark, r.bottom() - 1);
                } else {
                    hline(dark, r.bottom());
                }
                hline(light, r.top());
                break;
            case Qt::BottomToolBarArea:
                if (pos == TB::Middle || pos == TB::End)
                    hline(dark, r.bottom());
                if (pos == TB::Beginning || pos == TB::OnlyOne) {
                    hline(dark, r.bottom() - 1);
                    hline(light, r.bottom());
                }
                // The last line at the bottom opens with a dark row and puts its light row one
                // further in; the others have the light row right at the top.
                if (pos == TB::End) {
                    hline(dark, r.top());
                    hline(light, r.top() + 1);
                } else {
                    hline(light, r.top());
                }
                break;
            case Qt::LeftToolBarArea:
                if (pos == TB::Middle || pos == TB::End)
                    vline(light, r.left());
                if (pos == TB::End) {
                    vline(dark, r.right() - 1);
                    vline(light, r.right());
                } else {
                    vline(dark, r.right());
                }
                break;
            case Qt::RightToolBarArea:
                if (pos == TB::Middle || pos == TB::End)
                    vline(dark, r.right());
                if (pos == TB::End || pos == TB::OnlyOne) {
                    vline(dark, r.left());
                    vline(light, r.left() + 1);
                } else {
                    vline(light, r.left());
                }
                break;
            // A bar outside the four areas, such as a floating one, keeps just the gradient.
            default:
                break;
            }
            painter->setPen(savedPen);
        }
        return;
    default:
        QCommonStyle::drawControl(element, option, painter, widget);
        return;
    }
}
