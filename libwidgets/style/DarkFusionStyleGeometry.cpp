// Where the parts of a control lie under the dark style.
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/StyleHelper.h"

#include <QSlider>
#include <QStyleOption>
#include <algorithm>

namespace {

// Works out where the dark style puts the parts of compound controls and a few simple elements,
// starting from the rectangle QCommonStyle gives and replacing it only where this style differs.
// Parts are mostly laid out as if the text ran left to right, and visualRect then mirrors them
// inside the control for right-to-left layouts. Sliders are instead moved across their axis by the
// tick shift: ticks above push the groove and handle by plus the offset, ticks below by minus it,
// and ticks on both sides cancel to zero. Sizes come from pixel metrics, DPI-scaled constants and
// font metrics.
int sliderTickShift(const QStyleOptionSlider* slider, int offset)
{
    int shift = 0;
    if (slider->tickPosition & QSlider::TicksAbove)
        shift += offset;
    if (slider->tickPosition & QSlider::TicksBelow)
        shift -= offset;
    return shift;
}

} // namespace

QRect DarkFusionStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                      SubControl subControl, const QWidget* widget) const
{
    if (!option)
        return QRect();
    // The base result is the fallback: a control, part or option type not handled below keeps it,
    // so it must be computed before the switch.
    QRect rect = QCommonStyle::subControlRect(control, option, subControl, widget);
    switch (control) {
    case CC_SpinBox:
        if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
            const QRect r = spin->rect;
            const int fw = spin->frame ? 3 : 0;
            const int bw = int(StyleHelper::dpiScaled(14));
            const int centre = r.height() / 2;
            // The 2 added pixels push the buttons into the frame's inner margin. With a width of
            // 100, a 3 pixel frame and 14 pixel buttons, x is 100 - 3 - 14 + 2 = 85, so the
            // buttons cover columns 85 to 98.
            const int x = r.width() - fw - bw + 2;
            const int bottom = r.height() - 1;
            const bool noButtons = spin->buttonSymbols == QAbstractSpinBox::NoButtons;
            switch (subControl) {
            case SC_SpinBoxUp:
                rect = noButtons ? QRect() : QRect(x, fw, bw, centre - fw);
                break;
            case SC_SpinBoxDown:
                // Starts on the row where the up button ends. For a height of 25 the centre is 12,
                // so up gets 9 rows and down gets 24 - 12 - 3 + 1 = 10: the odd row goes to the
                // lower button.
                rect = noButtons ? QRect() : QRect(x, centre, bw, bottom - centre - fw + 1);
                break;
            case SC_SpinBoxEditField:
                // Without buttons the field fills the frame's inside. With them it stops short of
                // x by fw - 1 pixels, clamped at zero for a frameless box: at x = 85 and fw = 3 it
                // is 80 wide and ends at column 82.
                rect = noButtons
                    ? QRect(fw, fw, r.width() - 2 * fw, r.height() - 2 * fw)
                    : QRect(fw, fw, x - fw - std::max(fw - 1, 0), r.height() - 2 * fw);
                break;
            case SC_SpinBoxFrame:
                return r;
            default:
                break;
            }
            return visualRect(spin->direction, r, rect);
        }
        break;
    case CC_ComboBox:
        switch (subControl) {
        case SC_ComboBoxArrow: {
            // The base rectangle is already mirrored for right-to-left, and visualRect undoes its
            // own mirroring. Going back to left-to-right coordinates lets the arrow be measured
            // from the right edge in both directions, before it is mirrored again on return.
            const QRect a = visualRect(option->direction, option->rect, rect);
            QRect arrow;
            // Both edges are inclusive, so the arrow area is 19 pixels wide.
            arrow.setLeft(a.right() - 18);
            arrow.setTop(a.top() - 2);
            arrow.setRight(a.right());
            arrow.setBottom(a.bottom() + 2);
            return visualRect(option->direction, option->rect, arrow);
        }
        case SC_ComboBoxEditField: {
            const QRect r = option->rect;
            // Keeps 2 pixels free on the left and 21 on the right for the arrow: a box 100 wide
            // gives columns 2 to 78.
            QRect edit(r.left() + 2, r.top() + 2, r.width() - 23, r.height() - 4);
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
                if (!combo->editable) {
                    // setLeft moves only the left edge, so the text area narrows by 2 instead of
                    // sliding towards the arrow.
                    edit.setLeft(edit.left() + 2);
                    // A pressed or open read-only box nudges its text by a pixel to look pushed
                    // in.
                    if (combo->state & (State_Sunken | State_On))
                        edit.translate(1, 1);
                }
            }
            return visualRect(option->direction, r, edit);
        }
        default:
            break;
        }
        break;
    case CC_Slider:
        if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            const int shift = sliderTickShift(
                slider, proxy()->pixelMetric(PM_SliderTickmarkOffset, option, widget));
            const bool horizontal = slider->orientation == Qt::Horizontal;
            const QPoint centre = slider->rect.center();
            if (subControl == SC_SliderGroove) {
                const int thickness = int(StyleHelper::dpiScaled(7));
                if (horizontal) {
                    // The base rectangle's extent along the slider is kept. Only the thickness and
                    // the position across it change, measured from the centre of the whole slider
                    // so that groove and handle take the same shift.
                    rect.setHeight(thickness);
                    rect.moveCenter(QPoint(rect.center().x(), centre.y() + shift));
                } else {
                    rect.setWidth(thickness);
                    rect.moveCenter(QPoint(centre.x() + shift, rect.center().y()));
                }
            } else if (subControl == SC_SliderHandle) {
                const int length = proxy()->pixelMetric(PM_SliderLength);
                const int thickness = proxy()->pixelMetric(PM_SliderThickness);
                if (horizontal) {
                    rect.setWidth(length);
                    rect.setHeight(thickness);
                    // Only the top moves, because the left edge carries the slider's current
                    // position from the base class.
                    rect.moveTop(centre.y() - thickness / 2 + shift);
                } else {
                    rect.setHeight(length);
                    rect.setWidth(thickness);
                    rect.moveLeft(centre.x() - thickness / 2 + shift);
                }
            }
        }
        break;
    case CC_TitleBar:
        if (const auto* bar = qstyleoption_cast<const QStyleOptionTitleBar*>(option)) {
            const QRect r = bar->rect;
            const int controlHeight = r.height() - 6;
            // One button plus the 2 pixel gap to the next.
            const int delta = controlHeight + 2;
            const Qt::WindowFlags flags = bar->titleBarFlags;
            const bool minimised = bar->titleBarState & Qt::WindowMinimized;
            const bool maximised = bar->titleBarState & Qt::WindowMaximized;
            const bool showsHelp = flags & Qt::WindowContextHelpButtonHint;
            const bool showsMin = !minimised && (flags & Qt::WindowMinimizeButtonHint);
            // The restore button stands in for whichever button the current state hides: minimise
            // while minimised, maximise while maximised. It needs that button's hint to be set.
            const bool showsNormal = (minimised && (flags & Qt::WindowMinimizeButtonHint))
                || (maximised && (flags & Qt::WindowMaximizeButtonHint));
            const bool showsMax = !maximised && (flags & Qt::WindowMaximizeButtonHint);
            const bool showsShade = !minimised && (flags & Qt::WindowShadeButtonHint);
            const bool showsUnshade = minimised && (flags & Qt::WindowShadeButtonHint);
            const bool showsClose = flags & Qt::WindowSystemMenuHint;
            // Buttons from the left; each one's offset sums the buttons at or right of it.
            const SubControl order[] = {SC_TitleBarContextHelpButton, SC_TitleBarMinButton,
                                        SC_TitleBarNormalButton, SC_TitleBarMaxButton,
                                        SC_TitleBarShadeButton, SC_TitleBarUnshadeButton,
                                        SC_TitleBarCloseButton};
            const bool shown[] = {showsHelp, showsMin, showsNormal, showsMax,
                                  showsShade, showsUnshade, showsClose};
            int index = -1;
            for (int i = 0; i < 7; ++i)
                if (order[i] == subControl)
                    index = i;
            if (index >= 0) {
                if (index > 0 && !shown[index])
                    return rect;
                int offset = 0;
                for (int i = index; i < 7; ++i)
                    if (shown[i])
                        offset += delta;
                // For a bar 200 wide and 26 high, controlHeight is 20 and delta 22. Close starts
                // at 199 - 3 - 22 = 174, and a maximise button beside it at 199 - 3 - 44 = 152.
                rect = QRect(r.right() - 3 - offset, r.top() + 3, controlHeight, controlHeight);
            } else if (subControl == SC_TitleBarSysMenu) {
                if (flags & Qt::WindowSystemMenuHint)
                    rect = QRect(r.left() + 5, r.top() + 3, controlHeight, controlHeight);
            } else if (subControl == SC_TitleBarLabel) {
                if (flags & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint)) {
                    rect = r;
                    // Room for the system menu on the left and for the close button on the right,
                    // which share one flag.
                    if (flags & Qt::WindowSystemMenuHint)
                        rect.adjust(delta, 0, -delta, 0);
                    // The hints are tested here rather than the shown values, since a restore or
                    // unshade button takes the same slot as the button it replaces.
                    if (flags & Qt::WindowMinimizeButtonHint)
                        rect.adjust(0, 0, -delta, 0);
                    if (flags & Qt::WindowMaximizeButtonHint)
                        rect.adjust(0, 0, -delta, 0);
                    if (flags & Qt::WindowShadeButtonHint)
                        rect.adjust(0, 0, -delta, 0);
                    if (flags & Qt::WindowContextHelpButtonHint)
                        rect.adjust(0, 0, -delta, 0);
                }
            }
            return visualRect(bar->direction, r, rect);
        }
        break;
    case CC_GroupBox:
        if (const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
            const QRect r = group->rect;
            switch (subControl) {
            case SC_GroupBoxFrame:
                return r;
            case SC_GroupBoxContents: {
                // The taller of indicator and text sets the title height, as it does for
                // PE_FrameGroupBox in drawPrimitive. At 16 the frame starts at row 19 and the
                // contents at row 22, so the two sums must change together.
                const int top = std::max(pixelMetric(PM_ExclusiveIndicatorHeight),
                                         group->fontMetrics.height());
                return r.adjusted(3, 3 + top + 3, -3, -3);
            }
            case SC_GroupBoxLabel:
            case SC_GroupBoxCheckBox: {
                const QSize textSize = group->fontMetrics.boundingRect(group->text).size()
                    + QSize(2, 2);
                const int indicatorWidth = proxy()->pixelMetric(PM_IndicatorWidth, option, widget);
                const int indicatorHeight =
                    proxy()->pixelMetric(PM_IndicatorHeight, option, widget);
                QRect result;
                if (subControl == SC_GroupBoxCheckBox) {
                    // Centres the indicator on taller text: 18 against 13 gives row 2. Shorter
                    // text would give a negative row, hence the zero.
                    const int y = textSize.height() > indicatorHeight
                        ? (textSize.height() - indicatorHeight) / 2 : 0;
                    result = QRect(1, y, indicatorWidth, indicatorHeight);
                } else {
                    result = QRect(QPoint(0, 1), textSize);
                    // The label moves over only if the group box has a check box. An indicator 13
                    // wide covers columns 1 to 13 and the text starts at 18.
                    if (group->subControls & SC_GroupBoxCheckBox)
                        result.translate(indicatorWidth + 5, 0);
                }
                return visualRect(group->direction, r, result);
            }
            default:
                break;
            }
        }
        break;
    default:
        break;
    }
    return rect;
}

QRect DarkFusionStyle::subElementRect(SubElement element, const QStyleOption* option,
                                      const QWidget* widget) const
{
    if (!option)
        return QRect();
    QRect rect = QCommonStyle::subElementRect(element, option, widget);
    switch (element) {
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel:
        // Groove, contents and label share the full rectangle, so the label lies over the bar
        // instead of beside it.
        return option->rect;
    case SE_PushButtonFocusRect:
        return rect.adjusted(0, 1, 0, -1);
    case SE_DockWidgetTitleBarText:
        if (const auto* dock = qstyleoption_cast<const QStyleOptionDockWidget*>(option)) {
            // No visualRect follows here, so the side is picked by hand: the 4 pixels come off the
            // bottom of a vertical title bar, otherwise off the side where the text starts.
            if (dock->verticalTitleBar)
                rect.adjust(0, 0, 0, -4);
            else if (option->direction == Qt::LeftToRight)
                rect.adjust(4, 0, 0, 0);
            else
                rect.adjust(0, 0, -4, 0);
        }
        return rect;
    default:
        return rect;
    }
}
