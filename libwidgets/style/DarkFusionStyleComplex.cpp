// The dark style's complex controls: spin boxes, combo boxes, scroll bars, sliders, dials,
// group boxes and the title bars of sub-windows.
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/StyleColors.h"
#include "libwidgets/style/StyleHelper.h"

#include <QImage>
#include <QPainter>
#include <QSlider>
#include <QStyleOption>
#include <algorithm>

using namespace StyleColors;

namespace {

// Window text at alpha 220 of 255, so a little of the surface shows through. Spin boxes and scroll
// bars both tint their arrow image with it.
QColor arrowColor(const QPalette& palette)
{
    QColor color = palette.windowText().color();
    color.setAlpha(220);
    return color;
}

// Draws pixmap at half its size about centre, moved by (dx, dy).
void drawHalfArrow(QPainter* p, const QPixmap& arrow, const QPoint& c, qreal dx, qreal dy)
{
    // Subtracting a quarter of the full size centres the half-size copy: a 16-pixel arrow is drawn
    // 8 wide, starting 4 left of the centre. The offsets let callers correct for QRect::center(),
    // which rounds down on even sizes: columns 0 to 9 give 4, and a dx of 1 moves that to 5, the
    // true middle. Working in qreal keeps the fractions of odd sizes.
    const qreal pw = arrow.width();
    const qreal ph = arrow.height();
    p->drawPixmap(QRectF(c.x() - pw / 4 + dx, c.y() - ph / 4 + dy, pw / 2, ph / 2), arrow,
                  QRectF(QPointF(0, 0), arrow.size()));
}

// Builds a 10 by 10 question mark from a character map: '#' takes the first colour, '+' the
// second, and a blank stays transparent. The caller passes a half-transparent second colour, which
// softens the curve. The loops index ten rows of ten characters without a check, so the map must
// keep exactly that shape.
QImage helpGlyph(const QColor& first, const QColor& second)
{
    static const char* const rows[] = {"  +####+  ", " ###  ### ", " ##    ## ", "     +##+ ",
                                       "    +##   ", "    ##    ", "    ##    ", "          ",
                                       "    ##    ", "    ##    "};
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the loop writes only the marked pixels, so the
    // clearing cannot be left out.
    image.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            if (rows[y][x] == '#')
                image.setPixelColor(x, y, first);
            else if (rows[y][x] == '+')
                image.setPixelColor(x, y, second);
        }
    return image;
}

// QRect's corner points are the outermost pixels inside the rectangle, so the four dots land on r
// itself and not beside it. The current pen decides their colour.
void drawCorners(QPainter* p, const QRect& r)
{
    p->drawPoint(r.topLeft());
    p->drawPoint(r.topRight());
    p->drawPoint(r.bottomLeft());
    p->drawPoint(r.bottomRight());
}

} // namespace

// Paints the frame behind one title-bar button: fill, rounded outline, inner rim, then a shaded
// edge. That last edge lies at r + 1 and b + 1, outside rect, so a button needs one free pixel to
// its right and below. The painter's pen is left changed, and callers set their own before drawing
// the symbol.
void DarkFusionStyle::drawTitleButtonFrame(QPainter* painter, const QStyleOptionTitleBar* option,
                                           const QRect& rect, bool hover, bool sunken) const
{
    const QColor button = option->palette.button().color();
    QColor dark;
    // Same hue with the brightness cut to 70 percent, for instance a value of 200 becoming 140.
    // The upper bounds keep the arguments within the range setHsv accepts.
    dark.setHsv(button.hue(), std::min(255, button.saturation()), std::min(255, int(button.value() * 0.7)));
    const QColor highlight = option->palette.highlight().color();
    const bool active = option->titleBarState & State_Active;
    const QColor inner = sunken ? highlight.darker(130) : QColor(255, 255, 255, 60);
    const int l = rect.left();
    const int t = rect.top();
    const int r = rect.right();
    const int b = rect.bottom();
    // Pressed wins over hovered, and a button that is neither gets no fill, so the bar's own
    // gradient shows through.
    if (sunken)
        painter->fillRect(rect.adjusted(1, 1, -1, -1), highlight.darker(120));
    else if (hover)
        painter->fillRect(rect.adjusted(1, 1, -1, -1), QColor(255, 255, 255, 20));
    // The four lines stop two pixels short of the corners and the four points sit one pixel in,
    // which together give a rounded corner without antialiasing.
    painter->setPen(active ? highlight.darker(180) : dark.darker(110));
    painter->drawLine(l + 2, t, r - 2, t);
    painter->drawLine(l + 2, b, r - 2, b);
    painter->drawLine(l, t + 2, l, b - 2);
    painter->drawLine(r, t + 2, r, b - 2);
    painter->drawPoint(l + 1, t + 1);
    painter->drawPoint(r - 1, t + 1);
    painter->drawPoint(l + 1, b - 1);
    painter->drawPoint(r - 1, b - 1);
    painter->setPen(inner);
    painter->drawLine(l + 2, t + 1, r - 2, t + 1);
    painter->drawLine(l + 1, t + 2, l + 1, b - 2);
    // The gradient runs from faint black at the top to faint white at the bottom and is used as a
    // pen. The right edge therefore fades along its length, while the bottom edge comes out evenly
    // light.
    QLinearGradient gradient(QPoint(rect.center().x(), t), QPoint(rect.center().x(), b));
    gradient.setColorAt(0, QColor(0, 0, 0, 40));
    gradient.setColorAt(1, QColor(255, 255, 255, 60));
    painter->setPen(QPen(QBrush(gradient), 1));
    painter->drawLine(r + 1, t + 2, r + 1, b - 2);
    painter->drawPoint(r, t + 1);
    painter->drawLine(l + 2, b + 1, r - 2, b + 1);
    painter->drawPoint(l + 1, b);
    painter->drawPoint(r - 1, b);
    painter->drawPoint(r, b - 1);
}

// Paints the compound controls, each in its own case that asks subControlRect for the parts and
// draws those named in the option. Geometry, metrics and nested elements are requested through
// proxy(), so a derived style can replace them. A case whose option is of the wrong type draws
// nothing and does not fall back to the base style; controls without a case go to QCommonStyle.
void DarkFusionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const
{
    // A control of no size shows nothing.
    if (!option || !painter || option->rect.isEmpty())
        return;
    // These values are captured by reference in the painting lambdas below, so a lambda must not
    // be kept beyond the call it is passed to.
    const QColor face = buttonFaceColor(option->palette);
    const QColor gradientStart = face.lighter(118);
    const QColor gradientStop = face;
    const QColor outline = outlineColor(option->palette);
    const QPalette& palette = option->palette;

    switch (control) {
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            const QSize size = spin->rect.size();
            // The key stands for the finished picture, so whatever changes the painted pixels has
            // to be reflected in it, or a pixmap made for one look could be shown for another. The
            // position is left out on purpose: painting happens at the origin and the result is
            // placed at the end.
            const QString key = StyleHelper::uniqueName(QStringLiteral("spinbox"), spin, size);
            const QPixmap pixmap = StyleHelper::cachedPixmap(key, size, [&](QPainter* p) {
                // The pixmap has its own origin, so the option is copied and moved to (0, 0)
                // before the button rectangles are asked for. With the original rect, a spin box
                // at (100, 40) would get button positions beyond its own pixmap.
                QStyleOptionSpinBox copy = *spin;
                copy.rect = QRect(QPoint(0, 0), size);
                const QRect up = proxy()->subControlRect(CC_SpinBox, &copy, SC_SpinBoxUp, widget);
                const QRect down = proxy()->subControlRect(CC_SpinBox, &copy, SC_SpinBoxDown, widget);
                if (spin->frame) {
                    // The half-pixel shift applies only to this antialiased fill. The restore has
                    // to come before the lines below, which count in whole pixels and would
                    // otherwise be smeared over two.
                    p->save();
                    p->setRenderHint(QPainter::Antialiasing, true);
                    p->translate(0.5, 0.5);
                    p->setPen(Qt::NoPen);
                    p->setBrush(windowShifted(palette, -11));
                    p->drawRoundedRect(QRectF(2, 2, size.width() - 4, size.height() - 4), 6, 6);
                    p->restore();
                }
                p->setPen(outline);
                // The divider belongs on the side of the buttons that faces the text: the left
                // edge normally, the right edge in a right-to-left layout. It reaches one pixel
                // above the upper and below the lower button to meet the frame.
                const int x = spin->direction == Qt::RightToLeft ? up.right() : up.left();
                p->drawLine(x, up.top() - 1, x, down.bottom() + 1);
                const bool sunken = spin->state & State_Sunken;
                // A press is shown by darker lines along the button's edges, not by a fill. The
                // test is for equality, so the mark appears only when this button alone is the
                // active part.
                if (spin->activeSubControls == SC_SpinBoxUp && sunken) {
                    p->setPen(face.darker(130));
                    p->drawLine(down.left() + 1, down.top(), down.right(), down.top());
                    p->drawLine(up.left() + 1, up.top(), up.left() + 1, up.bottom());
                    p->drawLine(up.left() + 1, up.top() - 1, up.right(), up.top() - 1);
                }
                if (spin->activeSubControls == SC_SpinBoxDown && sunken) {
                    p->setPen(face.darker(130));
                    p->drawLine(down.left() + 1, down.top(), down.left() + 1, down.bottom() + 1);
                    p->drawLine(down.left() + 1, down.top(), down.right(), down.top());
                    p->setPen(face.darker(110));
                    p->drawLine(down.left() + 1, down.bottom() + 1, down.right(), down.bottom() + 1);
                }
                const QColor arrow = arrowColor(palette);
                // Each arrow is dimmed by its own step flag, so at the maximum value the up arrow
                // fades while the down arrow keeps its full colour.
                const QColor disabled = blendColors(arrow, palette.button().color(), 50);
                const QColor upColor = (spin->stepEnabled & QAbstractSpinBox::StepUpEnabled) ? arrow : disabled;
                const QColor downColor = (spin->stepEnabled & QAbstractSpinBox::StepDownEnabled) ? arrow : disabled;
                // One image serves both directions, turned by 180 degrees for down, and smooth
                // scaling is on because it is drawn at half size. With any other symbol setting
                // than the two handled here, the buttons stay empty.
                if (spin->buttonSymbols == QAbstractSpinBox::UpDownArrows) {
                    p->setRenderHint(QPainter::SmoothPixmapTransform);
                    drawHalfArrow(p, tintedPixmap(QString::fromLatin1(ArrowImage), upColor, 0), up.center(), 1, 1);
                    drawHalfArrow(p, tintedPixmap(QString::fromLatin1(ArrowImage), downColor, 180), down.center(), 1, 1);
                } else if (spin->buttonSymbols == QAbstractSpinBox::PlusMinus) {
                    // The symbol is centred one pixel right of the computed centre. For a centre
                    // of (10, 6) the bar runs from x = 9 to 13 and the upright stands at x = 11
                    // from y = 4 to 8, five pixels each way.
                    const QPoint cu = up.center();
                    p->setPen(upColor);
                    p->drawLine(cu.x() - 1, cu.y(), cu.x() + 3, cu.y());
                    p->drawLine(cu.x() + 1, cu.y() - 2, cu.x() + 1, cu.y() + 2);
                    const QPoint cd = down.center();
                    p->setPen(downColor);
                    p->drawLine(cd.x() - 1, cd.y(), cd.x() + 3, cd.y());
                }
            });
            painter->drawPixmap(spin->rect.topLeft(), pixmap);
        }
        return;
    case CC_ComboBox:
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
            painter->save();
            const QSize size = combo->rect.size();
            // Open, editable and enabled each change the picture, so each adds a suffix to the
            // key. State_On is the sign of an open list, and it is what the painting below treats
            // as pressed.
            QString key = StyleHelper::uniqueName(QStringLiteral("combobox"), combo, size);
            if (combo->state & State_On)
                key += QStringLiteral("-sunken");
            if (combo->editable)
                key += QStringLiteral("-editable");
            if (combo->state & State_Enabled)
                key += QStringLiteral("-enabled");
            const QPixmap pixmap = StyleHelper::cachedPixmap(key, size, [&](QPainter* p) {
                const QRect whole(QPoint(0, 0), size);
                QStyleOptionComboBox copy = *combo;
                copy.rect = whole;
                const QRect arrow = proxy()->subControlRect(CC_ComboBox, &copy, SC_ComboBoxArrow, widget);
                const bool sunken = combo->state & State_On;
                const bool focus = (combo->state & State_HasFocus) && (combo->state & State_KeyboardFocusChange);
                const bool rtl = combo->direction == Qt::RightToLeft;
                // The editable form is built in three layers: a line-edit frame over the whole
                // control, a button panel clipped to the arrow area, and a divider between the
                // two. The order matters, since the panel has to cover the frame's end.
                if (combo->editable) {
                    QStyleOptionFrame frame;
                    // Calling the base operator copies just the fields common to all options, such
                    // as state, palette, direction and font metrics. The frame keeps its own type,
                    // which the receiving drawPrimitive needs for its cast.
                    frame.QStyleOption::operator=(*combo);
                    frame.rect = whole;
                    // The keyboard-focus flag is added unconditionally, so focus gained by a mouse
                    // click counts the same as focus gained by Tab. The read-only branch below
                    // passes the flag on only if it was already set.
                    frame.state = (combo->state & (State_Enabled | State_MouseOver | State_HasFocus))
                        | State_KeyboardFocusChange;
                    // While the list is open the control looks pressed, and the hover flag is
                    // removed so the two looks do not mix.
                    if (sunken) {
                        frame.state |= State_Sunken;
                        frame.state &= ~State_MouseOver;
                    }
                    proxy()->drawPrimitive(PE_FrameLineEdit, &frame, p, widget);
                    p->save();
                    // The panel is made 6 pixels longer on the text side than the clip allows, so
                    // its inner edge is cut away and only the outer end is seen. With the arrow
                    // starting at 80, the panel starts at 74 and columns 74 to 79 stay hidden.
                    p->setClipRect(arrow.adjusted(0, 0, 1, 0));
                    QStyleOptionFrame button = frame;
                    if (rtl)
                        button.rect.setRight(arrow.right() + 6);
                    else
                        button.rect.setLeft(arrow.left() - 6);
                    proxy()->drawPrimitive(PE_PanelButtonCommand, &button, p, widget);
                    p->restore();
                    p->setPen(focus ? QPen(palette.highlight(), 1) : QPen(outline.lighter(110)));
                    // In the open state the line is shortened by a further pixel at each end, and
                    // in a right-to-left layout it also moves one pixel outwards.
                    if (!sunken) {
                        const int x = rtl ? arrow.right() - 1 : arrow.left();
                        p->drawLine(x, arrow.top() + 1, x, arrow.bottom() - 1);
                    } else {
                        const int x = rtl ? arrow.right() : arrow.left();
                        p->drawLine(x, arrow.top() + 2, x, arrow.bottom() - 2);
                    }
                } else {
                    QStyleOptionButton button;
                    button.QStyleOption::operator=(*combo);
                    button.rect = whole;
                    button.state = combo->state
                        & (State_Enabled | State_MouseOver | State_HasFocus | State_KeyboardFocusChange);
                    if (sunken) {
                        button.state |= State_Sunken;
                        button.state &= ~State_MouseOver;
                    }
                    proxy()->drawPrimitive(PE_PanelButtonCommand, &button, p, widget);
                }
                if (combo->subControls & SC_ComboBoxArrow) {
                    p->setRenderHint(QPainter::Antialiasing, true);
                    p->setPen(Qt::NoPen);
                    p->setBrush(palette.buttonText().color());
                    // The triangle is 8 wide and 6 high and hangs from the right edge of the arrow
                    // area. With a height of 24 and a right edge of 99, m is 10 and the corners
                    // are (87, 10), (95, 10) and (91, 16).
                    const int m = arrow.height() / 2 - 2;
                    const QPoint triangle[] = {QPoint(arrow.right() - 12, m), QPoint(arrow.right() - 4, m),
                                               QPoint(arrow.right() - 8, m + 6)};
                    p->drawPolygon(triangle, 3, Qt::OddEvenFill);
                }
            });
            painter->drawPixmap(combo->rect.topLeft(), pixmap);
            painter->restore();
        }
        return;
    case CC_ScrollBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            painter->save();
            // Decides between two looks: transient bars get a narrow groove with a rounded thumb
            // and no arrow buttons, the others a full-width thumb with both buttons.
            const bool transient = proxy()->styleHint(SH_ScrollBar_Transient, option, widget);
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const bool sunken = bar->state & State_Sunken;
            // One of these is 1 and the other 0, so they act as switches in the arithmetic below
            // and let a single expression serve both orientations.
            const int hz = horizontal ? 1 : 0;
            const int vt = 1 - hz;
            const QRect subLine = proxy()->subControlRect(control, bar, SC_ScrollBarSubLine, widget);
            const QRect addLine = proxy()->subControlRect(control, bar, SC_ScrollBarAddLine, widget);
            QRect slider = proxy()->subControlRect(control, bar, SC_ScrollBarSlider, widget);
            QRect groove = proxy()->subControlRect(control, bar, SC_ScrollBarGroove, widget);
            QColor alphaOutline = outline;
            alphaOutline.setAlpha(180);
            // Only the near edge moves, so the bar becomes thinner but stays against the far side.
            // For a horizontal bar covering rows 0 to 13, 0 + 5.5 is cut to 5, which leaves rows 5
            // to 13, 9 pixels. Groove and slider must move alike to stay aligned.
            if (transient) {
                if (horizontal) {
                    slider.setTop(int(slider.top() + 4.5 + 1.0));
                    groove.setTop(int(groove.top() + 4.5 + 1.0));
                } else {
                    slider.setLeft(int(slider.left() + 4.5 + 1.0));
                    groove.setLeft(int(groove.left() + 4.5 + 1.0));
                }
            }
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(Qt::NoPen);
            painter->setBrush(windowShifted(palette, -12));
            painter->drawRect(groove);
            painter->restore();

            // The gradient runs across the thickness of the bar, not along its travel, so the
            // shading does not change as the slider moves or grows.
            QLinearGradient normal = horizontal
                ? QLinearGradient(QPoint(slider.center().x(), slider.top()), QPoint(slider.center().x(), slider.bottom()))
                : QLinearGradient(QPoint(slider.left(), slider.center().y()), QPoint(slider.right(), slider.center().y()));
            // Copied before the colours are set, so both gradients share the geometry and differ
            // only in their stops.
            QLinearGradient highlighted = normal;
            normal.setColorAt(0, face.lighter(108));
            normal.setColorAt(1, face);
            highlighted.setColorAt(0, gradientStart.darker(102));
            highlighted.setColorAt(1, gradientStop.lighter(102));
            const QColor mid = blendColors(gradientStart, gradientStop, 40);

            if (bar->subControls & SC_ScrollBarSlider) {
                if (transient) {
                    painter->setPen(Qt::NoPen);
                    painter->setBrush(windowShifted(palette, (bar->state & State_MouseOver) ? 40 : 20));
                    // The radius is half the shorter side, which rounds the ends fully. A vertical
                    // thumb over columns 5 to 13 and rows 0 to 39 gives w = 8 - 2 = 6, h = 39 - 1
                    // = 38 and radius 3, drawn from (6, 1) at 7 by 38.
                    const int a = hz ? 1 : 2;
                    const int b = hz ? 2 : 1;
                    const int w = slider.right() - slider.left() - a;
                    const int h = slider.bottom() - slider.top() - b;
                    painter->save();
                    painter->setRenderHint(QPainter::Antialiasing, true);
                    const int radius = std::min(w, h) / 2;
                    painter->drawRoundedRect(QRectF(slider.left() + a - 1, slider.top() + b, w + 1, h), radius, radius);
                    painter->restore();
                } else {
                    painter->setPen(QPen(alphaOutline));
                    // Hover and press count only when the slider itself is the active part;
                    // otherwise pointing at an arrow button would light up the slider too.
                    if (sunken && (bar->activeSubControls & SC_ScrollBarSlider))
                        painter->setBrush(mid);
                    else if ((bar->state & State_MouseOver) && (bar->activeSubControls & SC_ScrollBarSlider))
                        painter->setBrush(highlighted);
                    else
                        painter->setBrush(normal);
                    // The outline is pushed one pixel past both ends of the slider so that it
                    // meets its neighbours. For a vertical slider over columns 0 to 13 and rows 20
                    // to 59 the horizontal lines fall on rows 19 and 60. The lighter rim drawn
                    // next stays inside this outline.
                    painter->drawRect(QRect(QPoint(slider.left() - hz, slider.top() - vt),
                                            QPoint(slider.right() + vt, slider.bottom() + hz)));
                    painter->setPen(innerRim());
                    painter->setBrush(Qt::NoBrush);
                    painter->drawRect(QRect(QPoint(slider.left() + vt, slider.top() + hz),
                                            QPoint(slider.right() - 1, slider.bottom() - 1)));
                }
            }
            // This early return needs its own restore to balance the save at the top of the case;
            // without it the painter would go back to the caller with the wrong state.
            if (transient) {
                painter->restore();
                return;
            }
            const QColor arrow = arrowColor(palette);
            const bool rtl = bar->direction == Qt::RightToLeft;
            if (bar->subControls & SC_ScrollBarSubLine) {
                const bool active = bar->activeSubControls & SC_ScrollBarSubLine;
                if (active && sunken)
                    painter->setBrush(gradientStop);
                else if (active)
                    painter->setBrush(highlighted);
                else
                    painter->setBrush(normal);
                painter->setPen(Qt::NoPen);
                painter->drawRect(subLine.adjusted(vt, hz, 0, 0));
                painter->setPen(QPen(alphaOutline, 1));
                // The line goes on the button edge that faces the groove. In a right-to-left
                // layout the button sits at the other end of the bar, so that edge is the left
                // one.
                if (bar->state & State_Horizontal) {
                    const int x = rtl ? subLine.left() : subLine.right();
                    painter->drawLine(x, slider.top(), x, slider.bottom());
                } else {
                    painter->drawLine(slider.left(), subLine.bottom(), slider.right(), subLine.bottom());
                }
                painter->setBrush(Qt::NoBrush);
                painter->setPen(innerRim());
                painter->drawRect(subLine.adjusted(vt, hz, hz ? -2 : -1, hz ? -1 : -2));
                // The unrotated image points up, as in the spin box, so a vertical bar needs no
                // turn. Horizontally the arrow points away from the groove: left at -90, or right
                // at 90 when the layout is mirrored.
                const int rotation = (bar->state & State_Horizontal) ? (rtl ? 90 : -90) : 0;
                const QPixmap pixmap = tintedPixmap(QString::fromLatin1(ArrowImage), arrow, rotation);
                drawHalfArrow(painter, pixmap, subLine.center() + QPoint(hz ? -2 : -1, 0), 2, 1);
            }
            // The counterpart at the far end: the divider edge and the rotations are the opposite
            // of those above. On hover it is filled with the single colour mid, where the other
            // button uses the highlighted gradient.
            if (bar->subControls & SC_ScrollBarAddLine) {
                const bool active = bar->activeSubControls & SC_ScrollBarAddLine;
                if (active && sunken)
                    painter->setBrush(gradientStop);
                else if (active)
                    painter->setBrush(mid);
                else
                    painter->setBrush(normal);
                painter->setPen(Qt::NoPen);
                painter->drawRect(addLine.adjusted(vt, hz, 0, 0));
                painter->setPen(QPen(alphaOutline, 1));
                if (bar->state & State_Horizontal) {
                    const int x = rtl ? addLine.right() : addLine.left();
                    painter->drawLine(x, slider.top(), x, slider.bottom());
                } else {
                    painter->drawLine(slider.left(), addLine.top(), slider.right(), addLine.top());
                }
                painter->setPen(innerRim());
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(addLine.adjusted(1, 1, -1, -1));
                const int rotation = (bar->state & State_Horizontal) ? (rtl ? -90 : 90) : 180;
                const QPixmap pixmap = tintedPixmap(QString::fromLatin1(ArrowImage), arrow, rotation);
                drawHalfArrow(painter, pixmap, addLine.center() + QPoint(-1, 1), 2, 0);
            }
            painter->restore();
        }
        return;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // This case saves just the brush and the pen and puts them back at its end. Other
            // painter state, such as a clip, needs its own save and restore, as the filled strip
            // below has.
            const QBrush savedBrush = painter->brush();
            const QPen savedPen = painter->pen();
            const QRect groove = proxy()->subControlRect(CC_Slider, option, SC_SliderGroove, widget);
            const QRect handle = proxy()->subControlRect(CC_Slider, option, SC_SliderHandle, widget);
            const bool horizontal = slider->orientation == Qt::Horizontal;
            const int hz = horizontal ? 1 : 0;
            const QColor tickPen = ((option->state & State_HasFocus) && (option->state & State_KeyboardFocusChange))
                ? focusOutlineColor(palette) : outline;

            // The inclusive edges make this a test for at least one pixel each way, so no pixmap
            // of zero size is asked for.
            if ((option->subControls & SC_SliderGroove) && groove.right() >= groove.left()
                && groove.bottom() >= groove.top()) {
                const int gw = groove.width();
                const int gh = groove.height();
                const QString key = StyleHelper::uniqueName(QStringLiteral("slider_groove"), option, groove.size());
                const QPixmap background = StyleHelper::cachedPixmap(key, groove.size(), [&](QPainter* p) {
                    p->setRenderHint(QPainter::Antialiasing, true);
                    p->translate(0.5, 0.5);
                    p->setPen(Qt::NoPen);
                    p->setBrush(QColor(11, 11, 11, 128));
                    p->drawRoundedRect(QRectF(hz, hz + 1, gw - 2 - hz, gh - 3), 3, 3);
                });
                painter->drawPixmap(groove.topLeft(), background);
                // The groove has two pictures of the same size from the same option. The suffix
                // keeps them apart in the cache; with one key the second request could return the
                // first picture.
                const QPixmap filled = StyleHelper::cachedPixmap(key + QStringLiteral("_blue"), groove.size(), [&](QPainter* p) {
                    p->setRenderHint(QPainter::Antialiasing, true);
                    p->translate(0.5, 0.5);
                    p->setPen(QPen(QColor(11, 11, 11), 1));
                    p->setBrush(QColor(65, 155, 249, (option->state & State_MouseOver) ? 255 : 200));
                    p->drawRoundedRect(horizontal ? QRectF(1, 1, gw - 3, gh - 2) : QRectF(0, 0, gw - 2, gh - 2), 2, 2);
                });
                // The coloured strip is rendered at full groove length and then clipped to one
                // side of the handle, so moving the handle needs no new picture. upsideDown
                // selects the side, and an ordinary vertical QSlider sets it, so its colour rises
                // from the bottom.
                QRect clip;
                if (horizontal && !slider->upsideDown)
                    clip = QRect(groove.left(), groove.top(), handle.left(), gh);
                else if (horizontal)
                    clip = QRect(handle.right(), groove.top(), groove.right() - handle.right(), gh);
                else if (!slider->upsideDown)
                    clip = QRect(groove.left(), groove.top(), gw, handle.top() - groove.top());
                else
                    clip = QRect(groove.left(), handle.bottom(), gw, gh - handle.bottom());
                // The extra pixel carries the strip up to the handle. With the groove's top at 2
                // and the handle's at 40, the third case gives a height of 38, and 39 after this
                // line, so rows 2 to 40 are shown. The handle is painted later and covers the
                // overlap.
                clip = clip.adjusted(0, 0, 1, 1);
                painter->save();
                // Intersecting keeps a clip already set by the caller in force, where replacing it
                // would allow painting outside the area being updated.
                painter->setClipRect(clip, Qt::IntersectClip);
                painter->drawPixmap(groove.topLeft(), filled);
                painter->restore();
            }

            if (option->subControls & SC_SliderTickmarks) {
                painter->setPen(tickPen);
                const int tickSize = proxy()->pixelMetric(PM_SliderTickmarkOffset, option, widget);
                const int available = proxy()->pixelMetric(PM_SliderSpaceAvailable, slider, widget);
                const int length = proxy()->pixelMetric(PM_SliderLength, slider, widget);
                // Without a tick interval the single step is used, unless its marks would be under
                // 3 pixels apart. For a range of 0 to 100 over 200 pixels, a step of 1 covers 2
                // pixels, so the page step takes over.
                int interval = slider->tickInterval;
                if (interval < 1) {
                    interval = slider->singleStep;
                    if (sliderPositionFromValue(slider->minimum, slider->maximum, interval, available)
                            - sliderPositionFromValue(slider->minimum, slider->maximum, 0, available) < 3)
                        interval = slider->pageStep;
                }
                // Both steps can be 0, and with an interval of 0 the loop below would not advance.
                if (interval < 1)
                    interval = 1;
                const QRect r = slider->rect;
                // The loop goes one past the maximum so that a last step landing there is clamped
                // to a mark at the end: 0 to 99 in tens gives 0 to 90, then 100, drawn as 99. With
                // an interval of 1 that step would only repeat the final mark, hence the break.
                // The 64-bit counter keeps both maximum + 1 and the additions from overflowing
                // near the int limit.
                const qint64 last = qint64(slider->maximum) + 1;
                for (qint64 v = slider->minimum; v <= last; v += interval) {
                    if (v == last && interval == 1)
                        break;
                    const int value = int(std::min<qint64>(v, slider->maximum));
                    // The handle's centre travels the full length minus one handle length, so half
                    // a handle is added to put the mark under that centre. With a width of 215, a
                    // handle of 15 and the value 50 in 0 to 100, the position is 100 + 7 = 107.
                    const int pos = sliderPositionFromValue(slider->minimum, slider->maximum, value,
                                                            (horizontal ? r.width() : r.height()) - length,
                                                            slider->upsideDown) + length / 2;
                    // Marks at the two ends start one pixel nearer the border and are thus one
                    // pixel longer. With a tick size of 4 an end mark above the slider covers rows
                    // 1 to 4 and an inner one rows 2 to 4.
                    const int extra = (value == slider->minimum || value == slider->maximum) ? 1 : 2;
                    if (horizontal) {
                        if (slider->tickPosition & QSlider::TicksAbove)
                            painter->drawLine(pos, r.top() + extra, pos, r.top() + tickSize);
                        if (slider->tickPosition & QSlider::TicksBelow)
                            painter->drawLine(pos, r.bottom() - extra, pos, r.bottom() - tickSize);
                    } else {
                        if (slider->tickPosition & QSlider::TicksAbove)
                            painter->drawLine(r.left() + extra, pos, r.left() + tickSize, pos);
                        if (slider->tickPosition & QSlider::TicksBelow)
                            painter->drawLine(r.right() - extra, pos, r.right() - tickSize, pos);
                    }
                }
            }

            // Comes after the groove and the tick marks so that the handle lies on top of both.
            if (option->subControls & SC_SliderHandle) {
                const QString key = StyleHelper::uniqueName(QStringLiteral("slider_handle"), option, handle.size());
                const QPixmap pixmap = StyleHelper::cachedPixmap(key, handle.size(), [&](QPainter* p) {
                    p->setRenderHint(QPainter::Antialiasing, true);
                    p->setPen(Qt::NoPen);
                    // The discs have fixed sizes, 12 and 4 pixels across, because a QRect made
                    // from two points includes both. In a handle of 15 by 15 the centre is (7, 8)
                    // and the grey disc covers columns 1 to 12 and rows 2 to 13.
                    const int cx = (handle.width() - 1) / 2;
                    const int cy = (handle.height() + 1) / 2;
                    p->setBrush(Qt::gray);
                    p->drawEllipse(QRect(QPoint(cx - 6, cy - 6), QPoint(cx + 5, cy + 5)));
                    p->setBrush(QColor(11, 11, 11));
                    p->drawEllipse(QRect(QPoint(cx - 2, cy - 2), QPoint(cx + 1, cy + 1)));
                });
                painter->drawPixmap(handle.topLeft(), pixmap);
            }
            painter->setBrush(savedBrush);
            painter->setPen(savedPen);
        }
        return;
    case CC_TitleBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option)) {
            painter->save();
            const QRect r = bar->rect;
            const int l = r.left();
            const int t = r.top();
            const int rt = r.right();
            const int b = r.bottom();
            const bool active = bar->titleBarState & State_Active;
            const QColor highlight = palette.highlight().color();
            const QColor border = active ? highlight.darker(180) : outline.darker(110);
            const QColor topHighlight = active ? highlight.lighter(120) : palette.window().color().lighter(120);
            const QColor textColor = active ? QColor(Qt::white) : QColor(Qt::black);
            const QColor textAlphaColor = textColor;

            // The stops at 0.5 and 0.51 lie so close together that the colour jumps there, which
            // gives a visible edge at mid-height instead of one smooth fade.
            const QColor barColor = active ? highlight : palette.window().color();
            QLinearGradient gradient(QPoint(r.center().x(), t), QPoint(r.center().x(), b));
            gradient.setColorAt(0, barColor.lighter(114));
            gradient.setColorAt(qreal(0.5), barColor.lighter(102));
            gradient.setColorAt(qreal(0.51), barColor.darker(104));
            gradient.setColorAt(1, barColor);
            painter->fillRect(r.adjusted(1, 1, -1, 0), gradient);

            // The line and the single points trace corners whose rows begin 5, 3, 2, 1 and 1
            // pixels in, the same steps that styleHint cuts out for SH_WindowFrame_Mask. If the
            // two differ, the border is either cut off or leaves a gap at the corners.
            painter->setPen(border);
            painter->drawLine(l + 5, t, rt - 5, t);
            painter->drawLine(l, t + 4, l, b);
            for (const QPoint& pt : {QPoint(l + 4, t + 1), QPoint(l + 3, t + 1), QPoint(l + 2, t + 2),
                                     QPoint(l + 1, t + 3), QPoint(l + 1, t + 4)})
                painter->drawPoint(pt);
            painter->drawLine(rt, t + 4, rt, b);
            for (const QPoint& pt : {QPoint(rt - 3, t + 1), QPoint(rt - 4, t + 1), QPoint(rt - 2, t + 2),
                                     QPoint(rt - 1, t + 3), QPoint(rt - 1, t + 4)})
                painter->drawPoint(pt);
            painter->drawLine(rt, b, l, b);
            painter->setPen(topHighlight);
            painter->drawLine(l + 6, t + 1, rt - 6, t + 1);

            const QRect textRect = proxy()->subControlRect(CC_TitleBar, bar, SC_TitleBarLabel, widget);
            painter->setPen(active ? palette.text().color().lighter(120) : palette.text().color());
            // The title is shortened to 14 pixels less than the label area, so a label 100 wide
            // leaves 86 for text and the centred title keeps some space on both sides.
            const QString title = painter->fontMetrics().elidedText(bar->text, Qt::ElideRight, textRect.width() - 14);
            const QTextOption centred(Qt::AlignHCenter | Qt::AlignVCenter);
            painter->drawText(QRectF(textRect.adjusted(1, 1, 1, 1)), title, centred);
            // On an active window the first pass, set one pixel down and right, becomes a shadow
            // under this white one. An inactive title has only that first pass.
            if (active) {
                painter->setPen(Qt::white);
                painter->drawText(QRectF(textRect), title, centred);
            }

            const Qt::WindowFlags flags = bar->titleBarFlags;
            const bool minimised = bar->titleBarState & Qt::WindowMinimized;
            const bool maximised = bar->titleBarState & Qt::WindowMaximized;
            // Yields an empty rectangle when the button is not requested, its condition fails or
            // the layout has no place for it. In those cases hover and sunken are not written and
            // may still hold the previous button's values, so read them only after br.isValid()
            // has succeeded.
            auto buttonRect = [&](SubControl sc, bool condition, bool* hover, bool* sunken) -> QRect {
                if (!(bar->subControls & sc) || !condition)
                    return QRect();
                const QRect br = proxy()->subControlRect(CC_TitleBar, bar, sc, widget);
                if (!br.isValid())
                    return QRect();
                *hover = (bar->activeSubControls & sc) && (bar->state & State_MouseOver);
                *sunken = (bar->activeSubControls & sc) && (bar->state & State_Sunken);
                return br;
            };
            bool hover = false;
            bool sunken = false;
            QRect br = buttonRect(SC_TitleBarMinButton, (flags & Qt::WindowMinimizeButtonHint) && !minimised, &hover, &sunken);
            if (br.isValid()) {
                drawTitleButtonFrame(painter, bar, br, hover, sunken);
                // The symbol is a bar two rows high, below the centre. For a centre at x = 10 it
                // covers columns 7 to 14, with the end columns drawn separately.
                const QPoint c = br.adjusted(5, 5, -5, -5).center();
                painter->setPen(textColor);
                painter->drawLine(c.x() - 2, c.y() + 3, c.x() + 3, c.y() + 3);
                painter->drawLine(c.x() - 2, c.y() + 4, c.x() + 3, c.y() + 4);
                painter->setPen(textAlphaColor);
                painter->drawLine(c.x() - 3, c.y() + 3, c.x() - 3, c.y() + 4);
                painter->drawLine(c.x() + 4, c.y() + 3, c.x() + 4, c.y() + 4);
            }
            br = buttonRect(SC_TitleBarMaxButton, (flags & Qt::WindowMaximizeButtonHint) && !maximised, &hover, &sunken);
            if (br.isValid()) {
                drawTitleButtonFrame(painter, bar, br, hover, sunken);
                // An outline drawn by a one-pixel pen reaches one pixel beyond the rectangle's
                // width and height, so the size is reduced by one first. A 10-wide area starting
                // at 0 then has its sides on columns 0 and 9. The second line thickens the top
                // like a title bar.
                const QRect i = br.adjusted(5, 5, -5, -5);
                painter->setPen(textColor);
                painter->drawRect(i.adjusted(0, 0, -1, -1));
                painter->drawLine(i.left() + 1, i.top() + 1, i.right() - 1, i.top() + 1);
                painter->setPen(textAlphaColor);
                drawCorners(painter, i);
            }
            // The close button has no window flag test of its own here: it appears with the system
            // menu hint, the same flag that admits the menu icon further down.
            br = buttonRect(SC_TitleBarCloseButton, flags & Qt::WindowSystemMenuHint, &hover, &sunken);
            if (br.isValid()) {
                drawTitleButtonFrame(painter, bar, br, hover, sunken);
                const QRect i = br.adjusted(5, 5, -5, -5);
                painter->setPen(textAlphaColor);
                // Each diagonal is drawn three times, with the two outer strokes shifted by one
                // pixel to either side, so the cross looks thick without a wider pen.
                painter->drawLine(i.left() + 1, i.top(), i.right(), i.bottom() - 1);
                painter->drawLine(i.left(), i.top() + 1, i.right() - 1, i.bottom());
                painter->drawLine(i.right() - 1, i.top(), i.left(), i.bottom() - 1);
                painter->drawLine(i.right(), i.top() + 1, i.left() + 1, i.bottom());
                drawCorners(painter, i);
                painter->setPen(textColor);
                painter->drawLine(i.left() + 1, i.top() + 1, i.right() - 1, i.bottom() - 1);
                painter->drawLine(i.left() + 1, i.bottom() - 1, i.right() - 1, i.top() + 1);
            }
            // Takes the place of the button that brought the window into its state: a minimised
            // window shows it instead of minimise, a maximised one instead of maximise. The
            // matching hint is still required.
            br = buttonRect(SC_TitleBarNormalButton,
                            ((flags & Qt::WindowMinimizeButtonHint) && minimised)
                                || ((flags & Qt::WindowMaximizeButtonHint) && maximised),
                            &hover, &sunken);
            if (br.isValid()) {
                drawTitleButtonFrame(painter, bar, br, hover, sunken);
                const QRect i = br.adjusted(5, 5, -5, -5);
                // Two overlapping frames, offset by 3 pixels. In a 10 by 10 area the front one
                // covers columns 0 to 6 and rows 3 to 9, the back one columns 3 to 9 and rows 0 to
                // 6. The back frame is clipped to the region outside the front one, as its lines
                // would otherwise run through it.
                const QRect front = i.adjusted(0, 3, -3, 0);
                const QRect back = i.adjusted(3, 0, 0, -3);
                auto window = [&](const QRect& w) {
                    painter->setPen(textColor);
                    painter->drawRect(w.adjusted(0, 0, -1, -1));
                    painter->drawLine(w.topLeft() + QPoint(1, 1), w.topRight() + QPoint(-1, 1));
                    painter->setPen(textAlphaColor);
                    drawCorners(painter, w);
                };
                window(front);
                painter->save();
                painter->setClipRegion(QRegion(back) - front);
                window(back);
                painter->restore();
            }
            br = buttonRect(SC_TitleBarContextHelpButton, flags & Qt::WindowContextHelpButtonHint, &hover, &sunken);
            if (br.isValid()) {
                drawTitleButtonFrame(painter, bar, br, hover, sunken);
                // Half-transparent copies of the text colour fill the '+' cells of the glyph. The
                // 10 by 10 image is stretched to the button less 4 pixels per side, so smooth
                // scaling is switched on for this one draw.
                QColor second = textAlphaColor;
                second.setAlpha(128);
                const QImage glyph = helpGlyph(textColor, second);
                painter->save();
                painter->setRenderHint(QPainter::SmoothPixmapTransform);
                painter->drawImage(QRectF(br.adjusted(4, 4, -4, -4)), glyph, QRectF(glyph.rect()));
                painter->restore();
            }
            br = buttonRect(SC_TitleBarShadeButton, flags & Qt::WindowShadeButtonHint, &hover, &sunken);
            if (br.isValid()) {
                drawTitleButtonFrame(painter, bar, br, hover, sunken);
                painter->drawPixmap(br.adjusted(5, 7, -5, -7), tintedPixmap(QString::fromLatin1(ArrowImage), textColor, 0));
            }
            // The same window flag admits both shade and unshade. Which of them appears is left to
            // the option's subControls and to subControlRect, which may give no valid rectangle.
            br = buttonRect(SC_TitleBarUnshadeButton, flags & Qt::WindowShadeButtonHint, &hover, &sunken);
            if (br.isValid()) {
                drawTitleButtonFrame(painter, bar, br, hover, sunken);
                painter->drawPixmap(br.adjusted(5, 7, -5, -7), tintedPixmap(QString::fromLatin1(ArrowImage), textColor, 180));
            }
            br = buttonRect(SC_TitleBarSysMenu, flags & Qt::WindowSystemMenuHint, &hover, &sunken);
            // This entry gets no button frame and ignores hover and press. If the window has no
            // icon, a 16 by 16 standard icon is centred in its place, requested through proxy()
            // with an option that carries just the bar's palette.
            if (br.isValid()) {
                if (!bar->icon.isNull()) {
                    bar->icon.paint(painter, br, Qt::AlignCenter, QIcon::Normal, QIcon::Off);
                } else {
                    QStyleOption tool;
                    tool.palette = bar->palette;
                    const QPixmap pm = proxy()->standardIcon(SP_TitleBarMenuButton, &tool, widget).pixmap(16, 16);
                    painter->save();
                    proxy()->drawItemPixmap(painter, br, Qt::AlignCenter, pm);
                    painter->restore();
                }
            }
            painter->restore();
        }
        return;
    case CC_Dial:
        if (const auto* dial = qstyleoption_cast<const QStyleOptionSlider*>(option))
            StyleHelper::drawDial(dial, painter);
        return;
    case CC_GroupBox:
        if (const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            painter->save();
            const QRect textRect = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxLabel, widget);
            const QRect checkRect = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxCheckBox, widget);
            // The frame is painted first so that the label and the check box end up above its
            // line.
            if (group->subControls & SC_GroupBoxFrame) {
                QStyleOptionFrame frame;
                frame.QStyleOption::operator=(*group);
                frame.features = group->features;
                frame.lineWidth = group->lineWidth;
                frame.midLineWidth = group->midLineWidth;
                frame.rect = proxy()->subControlRect(CC_GroupBox, group, SC_GroupBoxFrame, widget);
                proxy()->drawPrimitive(PE_FrameGroupBox, &frame, painter, widget);
            }
            if ((group->subControls & SC_GroupBoxLabel) && !group->text.isEmpty()) {
                // The pen set here is what colours the title, because drawItemText is called with
                // NoRole and then uses the painter's current pen.
                painter->setPen(QPen(palette.windowText(), 1));
                int alignment = int(group->textAlignment) | Qt::TextShowMnemonic | Qt::AlignLeft;
                // The ampersand marker is always interpreted, so it does not show up as a
                // character; the hint decides only whether the shortcut letter is underlined.
                if (!proxy()->styleHint(SH_UnderlineShortcut, option, widget))
                    alignment |= Qt::TextHideMnemonic;
                proxy()->drawItemText(painter, textRect, alignment, group->palette,
                                      group->state & State_Enabled, group->text, QPalette::NoRole);
                // Placed inside the label branch, so a focused group box without a title gets no
                // focus rectangle. The frame stands 2 pixels off the text at the sides and 1 above
                // and below.
                if (group->state & State_HasFocus) {
                    QStyleOptionFocusRect focus;
                    focus.QStyleOption::operator=(*group);
                    focus.rect = textRect.adjusted(-2, -1, 2, 1);
                    proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
                }
            }
            if (group->subControls & SC_GroupBoxCheckBox) {
                // Copying the common fields brings the group's state along, including checked and
                // enabled, so the indicator matches the box. The rectangle has to be set
                // afterwards because the copy overwrites it.
                QStyleOptionButton box;
                box.QStyleOption::operator=(*group);
                box.rect = checkRect;
                proxy()->drawPrimitive(PE_IndicatorCheckBox, &box, painter, widget);
            }
            painter->restore();
        }
        return;
    default:
        QCommonStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
}
