/*
 * Supplies the measurements, behaviour hints, title-bar pixmaps and item text painting of a Qt
 * style built on QCommonStyle. Qt calls polish when a widget takes on the style, then asks for
 * metrics and sizes during layout and for hints and pixmaps as it paints or reacts to input. Apart
 * from two fixed values, the lengths chosen in pixelMetric pass through scaled and so follow the
 * DPI factor, while sizeFromContents largely adjusts the base style's answer by fixed pixels.
 * Requests without a case of their own fall through to QCommonStyle.
 */
#include "libwidgets/style/DarkFusionStyle.h"

#include "libwidgets/style/DarkFusionStylePrivate.h"
#include "libwidgets/style/QtStyleInternals.h"
#include "libwidgets/style/StyleHelper.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitterHandle>
#include <QStyleOption>
#include <algorithm>

namespace {

// XPM data: the first string announces 11 columns, 13 rows, 7 colours and 1 character per pixel,
// then come the seven colour entries and the thirteen rows. The counts must stay in step with the
// strings below them, since the parser relies on them. The dot is the transparent colour.
const char* const restoreImage[] = {
    "11 13 7 1",
    ". c None", "a c #8F8B88", "b c #6C6A67", "c c #ABA6A3", "d c #B5B0AC", "e c #A4A09D",
    "f c #D5CFCB",
    "...........",
    ".abbbbbbba.",
    "ac.......ca",
    "b...cbbbc.b",
    "b...b...b.b",
    "b.cbbbc.b.b",
    "b.b...b.b.b",
    "b.b...bbb.b",
    "b.b...b...b",
    "b.cbbbc...b",
    "ae.......ca",
    ".abbbbbbba.",
    "...........",
};

const char* const minimiseImage[] = {
    "11 13 7 1",
    ". c None", "a c #8F8B88", "b c #6C6A67", "c c #ABA6A3", "d c #B5B0AC", "e c #A4A09D",
    "f c #D5CFCB",
    "...........",
    ".abbbbbbba.",
    "ac.......ca",
    "b.........b",
    "b.........b",
    "b.........b",
    "b.bbbbbbb.b",
    "b.bbbbbbb.b",
    "b.........b",
    "b.........b",
    "ae.......ca",
    ".abbbbbbba.",
    "...........",
};

// One image serves both the sub-window and the dock widget close button, so a change here shows in
// both places.
const char* const closeImage[] = {
    "11 13 7 1",
    ". c None", "a c #8F8B88", "b c #6C6A67", "c c #ABA6A3", "d c #B5B0AC", "e c #A4A09D",
    "f c #D5CFCB",
    "...........",
    ".abbbbbbba.",
    "ac.......ca",
    "b.db...bd.b",
    "b.bbb.bbb.b",
    "b..bbbbb..b",
    "b...bbb...b",
    "b..bbbbb..b",
    "b.bbb.bbb.b",
    "b.db...bd.b",
    "ae.......ca",
    ".abbbbbbba.",
    "...........",
};

// Widgets whose look follows the mouse.
bool tracksHover(QWidget* widget)
{
    // The two separator kinds are matched by class name through inherits, which needs no class
    // declaration, unlike the casts. The casts accept a null pointer but inherits is called on the
    // widget itself, so widget must not be null.
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget)
        || qobject_cast<QProgressBar*>(widget) || qobject_cast<QScrollBar*>(widget)
        || qobject_cast<QSplitterHandle*>(widget) || qobject_cast<QAbstractSlider*>(widget)
        || qobject_cast<QAbstractSpinBox*>(widget) || widget->inherits("QDockSeparator")
        || widget->inherits("QDockWidgetSeparator");
}

int scaled(double value) { return int(StyleHelper::dpiScaled(value)); }

} // namespace

// The private object is passed up the constructor chain and ends up owned by the QObject base,
// which deletes it; nothing here may delete it as well.
DarkFusionStyle::DarkFusionStyle() : QCommonStyle(*new DarkFusionStylePrivate)
{
    setObjectName(QStringLiteral("DarkFusion"));
}

DarkFusionStyle::DarkFusionStyle(DarkFusionStylePrivate& dd) : QCommonStyle(dd) {}

DarkFusionStyle::~DarkFusionStyle() = default;

void DarkFusionStyle::polish(QWidget* widget)
{
    QCommonStyle::polish(widget);
    if (tracksHover(widget)) {
        // WA_Hover makes Qt repaint the widget when the mouse enters or leaves, without which a
        // highlight would appear or vanish only at the next unrelated repaint. Clearing
        // WA_OpaquePaintEvent lets the background be painted first, which shapes with rounded or
        // translucent edges need around them.
        widget->setAttribute(Qt::WA_Hover, true);
        widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
}

void DarkFusionStyle::unpolish(QWidget* widget)
{
    QCommonStyle::unpolish(widget);
    if (tracksHover(widget))
        widget->setAttribute(Qt::WA_Hover, false);
}

// Declaring polish and unpolish for widgets hides the base class overloads of the same name, so
// these forwarders keep the application and palette versions callable on a DarkFusionStyle.
void DarkFusionStyle::polish(QApplication* application) { QCommonStyle::polish(application); }
void DarkFusionStyle::unpolish(QApplication* application) { QCommonStyle::unpolish(application); }
void DarkFusionStyle::polish(QPalette& palette) { QCommonStyle::polish(palette); }

QRect DarkFusionStyle::itemPixmapRect(const QRect& rect, int flags, const QPixmap& pixmap) const
{
    return QCommonStyle::itemPixmapRect(rect, flags, pixmap);
}

void DarkFusionStyle::drawItemText(QPainter* painter, const QRect& rect, int alignment,
                                   const QPalette& palette, bool enabled, const QString& text,
                                   QPalette::ColorRole textRole) const
{
    if (text.isEmpty())
        return;
    QPen savedPen;
    // With NoRole the text takes whatever pen the painter already has; the group box in
    // drawComplexControl relies on this by setting its own pen first. With a real role the pen is
    // replaced for this one call, keeping its width, and put back afterwards so the caller's later
    // lines keep their colour.
    if (textRole != QPalette::NoRole) {
        savedPen = painter->pen();
        painter->setPen(QPen(palette.brush(textRole), savedPen.widthF()));
    }
    painter->drawText(rect, alignment, text);
    if (textRole != QPalette::NoRole)
        painter->setPen(savedPen);
}

void DarkFusionStyle::drawItemPixmap(QPainter* painter, const QRect& rect, int alignment,
                                     const QPixmap& pixmap) const
{
    QCommonStyle::drawItemPixmap(painter, rect, alignment, pixmap);
}

QPalette DarkFusionStyle::standardPalette() const { return qt_fusionPalette(); }

QStyle::SubControl DarkFusionStyle::hitTestComplexControl(ComplexControl control,
                                                          const QStyleOptionComplex* option,
                                                          const QPoint& position,
                                                          const QWidget* widget) const
{
    return QCommonStyle::hitTestComplexControl(control, option, position, widget);
}

QIcon DarkFusionStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                    const QWidget* widget) const
{
    return QCommonStyle::standardIcon(icon, option, widget);
}

QPixmap DarkFusionStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap,
                                             const QStyleOption* option) const
{
    return QCommonStyle::generatedIconPixmap(mode, pixmap, option);
}

QPixmap DarkFusionStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption* option,
                                        const QWidget* widget) const
{
    // The embedded images have a fixed pixel size and do not follow the DPI factor. Buttons
    // without an image here, such as maximise, get the base style's pixmap.
    switch (pixmap) {
    case SP_TitleBarMinButton:
        return QPixmap(minimiseImage);
    case SP_TitleBarCloseButton:
    case SP_DockWidgetCloseButton:
        return QPixmap(closeImage);
    case SP_TitleBarNormalButton:
        return QPixmap(restoreImage);
    default:
        return QCommonStyle::standardPixmap(pixmap, option, widget);
    }
}

int DarkFusionStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const
{
    switch (metric) {
    case PM_DefaultFrameWidth:
        return 1;
    // A value of -1 means no limit: a slider keeps following the drag however far the mouse strays
    // from it.
    case PM_MaximumDragDistance:
        return -1;
    case PM_SpinBoxFrameWidth:
        return scaled(3);
    case PM_ScrollBarExtent:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return scaled(14);
    case PM_ScrollBarSliderMin:
    case PM_DialogButtonsSeparator:
        return scaled(26);
    case PM_SliderThickness:
    case PM_SliderLength:
        return scaled(15);
    case PM_SliderTickmarkOffset:
    case PM_DockWidgetHandleExtent:
    case PM_SplitterWidth:
        return scaled(4);
    case PM_TabBarTabOverlap:
    case PM_ToolBarItemSpacing:
    case PM_DockWidgetTitleMargin:
        return scaled(1);
    case PM_TabBarTabVSpace:
        return scaled(12);
    case PM_TabBarBaseOverlap:
    case PM_HeaderMargin:
    case PM_ToolBarFrameWidth:
    case PM_ToolBarItemMargin:
    case PM_ToolTipLabelFrameWidth:
    case PM_DockWidgetTitleBarButtonMargin:
        return scaled(2);
    case PM_TitleBarHeight:
    case PM_ListViewIconSize:
        return scaled(24);
    case PM_MenuBarItemSpacing:
        return scaled(6);
    case PM_ToolBarHandleExtent:
        return scaled(9);
    case PM_SmallIconSize:
    case PM_ButtonIconSize:
        return scaled(16);
    case PM_MessageBoxIconSize:
        return scaled(48);
    case PM_TabCloseIndicatorWidth:
    case PM_TabCloseIndicatorHeight:
        return scaled(20);
    case PM_ButtonDefaultIndicator:
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
    case PM_MenuHMargin:
    case PM_MenuVMargin:
    case PM_MenuPanelWidth:
    case PM_MenuBarPanelWidth:
    case PM_MenuBarVMargin:
    case PM_MenuBarHMargin:
    case PM_ScrollView_ScrollBarSpacing:
        return scaled(0);
    // The overlap equals the full scroll bar extent while bars are transient, so the bar lies over
    // the contents and takes no room in the layout. Both questions go through proxy(), so a
    // derived style that turns the transient hint off gets an overlap of 0 without overriding this
    // metric.
    case PM_ScrollView_ScrollBarOverlap:
        if (proxy()->styleHint(SH_ScrollBar_Transient, option, widget))
            return proxy()->pixelMetric(PM_ScrollBarExtent, option, widget);
        return scaled(0);
    case PM_SubMenuOverlap:
        return scaled(-1);
    default:
        return QCommonStyle::pixelMetric(metric, option, widget);
    }
}

QSize DarkFusionStyle::sizeFromContents(ContentsType type, const QStyleOption* option,
                                        const QSize& size, const QWidget* widget) const
{
    QSize result = QCommonStyle::sizeFromContents(type, option, size, widget);
    switch (type) {
    case CT_PushButton:
        // Traced for a button the base style sizes at 48 by 22: with text the width rises to 60
        // and the height to 25. If it also has an icon 24 pixels high, 2 come off before the 3 are
        // added, giving 60 by 23. A button without text keeps its natural width.
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            if (!button->text.isEmpty() && result.width() < 60)
                result.setWidth(60);
            if (!button->icon.isNull() && button->iconSize.height() > 16)
                result -= QSize(0, 2);
            result += QSize(0, 3);
        }
        break;
    case CT_CheckBox:
    case CT_RadioButton:
        result += QSize(0, 1);
        break;
    case CT_ToolButton:
        result += QSize(2, 2);
        break;
    case CT_ComboBox:
        result += QSize(28, 8);
        break;
    case CT_LineEdit:
        result += QSize(0, 4);
        break;
    case CT_SpinBox:
        result += QSize(0, -3);
        break;
    case CT_SizeGrip:
        result += QSize(4, 4);
        break;
    case CT_MenuBarItem:
        result += QSize(8, 5);
        break;
    case CT_GroupBox:
        // Room for the title row is the taller of the check indicator and the font, plus 3. With
        // an indicator of 14 and a font height of 17 the box grows by 10 by 20.
        if (option) {
            const int top = std::max(pixelMetric(PM_ExclusiveIndicatorHeight),
                                     option->fontMetrics.height());
            result += QSize(10, top + 3);
        }
        break;
    case CT_MdiControls:
        // The base result is discarded here. The width is 20 per button present, so minimise and
        // close together give 40 by 19; without a usable option, room for all three is assumed, 60
        // by 19.
        if (const auto* complex = qstyleoption_cast<const QStyleOptionComplex*>(option)) {
            int width = 0;
            if (complex->subControls & SC_MdiMinButton)
                width += 20;
            if (complex->subControls & SC_MdiNormalButton)
                width += 20;
            if (complex->subControls & SC_MdiCloseButton)
                width += 20;
            result = QSize(width, 19);
        } else {
            result = QSize(60, 19);
        }
        break;
    case CT_MenuItem:
        if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
            int width = result.width();
            // The chain takes the first match, so an item with a tab (a shortcut after the text)
            // gets 20 extra even if it opens a submenu. A default item is widened by the
            // difference between its bold and its normal text width, because the incoming size was
            // not necessarily measured in bold.
            if (item->text.contains(QLatin1Char('\t'))) {
                width += 20;
            } else if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
                width += 12;
            } else if (item->menuItemType == QStyleOptionMenuItem::DefaultItem) {
                QFont bold = item->font;
                bold.setWeight(75);
                const QFontMetrics boldMetrics(bold);
                const QFontMetrics metrics(item->font);
                width += boldMetrics.horizontalAdvance(item->text)
                    - metrics.horizontalAdvance(item->text);
            }
            // At least 12 pixels are kept for the icon column even when no item has an icon. A
            // base width of 70 with no icons gives 70 + 12 + 37 = 119, which the minimum then
            // lifts to 120.
            width += std::max(item->maxIconWidth, 12);
            width += 37;
            result.setWidth(std::max(width, 120));
            // A separator with text is as high as its font, and one without text keeps the base
            // height. An item with an icon is raised only when the widget is a combo box: icons 24
            // high need 26, so a base height of 22 becomes 26.
            if (item->menuItemType == QStyleOptionMenuItem::Separator) {
                if (!item->text.isEmpty())
                    result.setHeight(item->fontMetrics.height());
            } else if (!item->icon.isNull()) {
                if (const auto* combo = qobject_cast<const QComboBox*>(widget))
                    result.setHeight(std::max(combo->iconSize().height() + 2, result.height()));
            }
        }
        break;
    default:
        break;
    }
    return result;
}

int DarkFusionStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                               QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_EtchDisabledText:
    case SH_ScrollBar_MiddleClickAbsolutePosition:
    case SH_Slider_SnapToValue:
    case SH_PrintDialog_RightAlignButtons:
    case SH_FontDialog_SelectAssociatedText:
    case SH_MenuBar_AltKeyNavigation:
    case SH_ComboBox_ListMouseTracking:
    case SH_Menu_MouseTracking:
    case SH_MenuBar_MouseTracking:
    case SH_ItemView_ChangeHighlightOnFocus:
    case SH_TitleBar_NoBorder:
    case SH_Slider_StopMouseOverSlider:
    case SH_TitleBar_AutoRaise:
    case SH_ItemView_ShowDecorationSelected:
    case SH_ItemView_ArrowKeysNavigateIntoChildren:
    case SH_ScrollBar_Transient:
    case SH_Menu_SupportsSections:
        return 1;
    case SH_MainWindow_SpaceBelowMenuBar:
    case SH_Menu_AllowActiveAndDisabled:
    case SH_ScrollView_FrameOnlyAroundContents:
    case SH_ToolBox_SelectedPageTitleBold:
    case SH_RubberBand_Mask:
    case SH_DialogButtonBox_ButtonsHaveIcons:
    case SH_MessageBox_CenterButtons:
    case SH_WizardStyle:
        return 0;
    case SH_Menu_SubMenuPopupDelay:
        return 225;
    case SH_MessageBox_TextInteractionFlags:
        return Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse;
    case SH_ComboBox_Popup:
        // A read-only combo box opens its list as a popup over itself, while an editable one gets
        // a drop-down list, which leaves the text field visible.
        if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option))
            return combo->editable ? 0 : 1;
        return 0;
    case SH_Table_GridLineColor:
        // The colour travels through the int return value as a packed QRgb, so a caller has to
        // convert it back. Without an option there is no palette to ask, and the result is 0.
        return option ? int(option->palette.window().color().darker(120).rgb()) : 0;
    case SH_WindowFrame_Mask:
        // Cuts only the two top corners, in steps of 5, 3, 2, 1 and 1 pixels per row.
        // QRect::right() is the last column inside the rectangle, so for a width of 100 it is 99
        // and the first right-hand cut covers columns 95 to 99. The title bar's border in
        // drawComplexControl follows the same steps, so change both together. Returning 1 tells
        // the caller the region is filled in; without a mask object or an option the base style
        // answers.
        if (auto* mask = qstyleoption_cast<QStyleHintReturnMask*>(returnData)) {
            if (option) {
                const QRect r = option->rect;
                QRegion region(r);
                const int left = r.left();
                const int top = r.top();
                const int right = r.right();
                region -= QRect(left, top, 5, 1);
                region -= QRect(left, top + 1, 3, 1);
                region -= QRect(left, top + 2, 2, 1);
                region -= QRect(left, top + 3, 1, 2);
                region -= QRect(right - 4, top, 5, 1);
                region -= QRect(right - 2, top + 1, 3, 1);
                region -= QRect(right - 1, top + 2, 2, 1);
                region -= QRect(right, top + 3, 1, 2);
                mask->region = region;
                return 1;
            }
        }
        return QCommonStyle::styleHint(hint, option, widget, returnData);
    default:
        return QCommonStyle::styleHint(hint, option, widget, returnData);
    }
}
