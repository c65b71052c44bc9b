/*
 * Paints style elements into three fixed-size pictures by calling a QStyle's draw functions
 * directly, with style options filled by hand instead of by live widgets. Each sheet function
 * creates a Sheet, calls cell() once per picture and ends with take(), which closes the painter
 * and hands out the image. Inside a cell, option() builds a style option with the shared palette
 * and font metrics, the callback sets the fields that matter for that element, and the style
 * paints it. A cell's place depends only on how many cells came before it, so inserting, removing
 * or reordering one moves the pictures after it.
 */
#include "StyleSheets.h"

#include "StyleTestSupport.h"

#include <QAbstractSpinBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QStyleOption>
#include <QTabBar>
#include <functional>

namespace styletest {

namespace {

// Lays cells of one size left to right, wrapping at the sheet's width.
class Sheet {
public:
    // The order in the body matters. A new QImage holds uninitialised pixels, so it is filled
    // before anything is painted, and the font is set after begin() because begin() resets the
    // painter's settings.
    Sheet(const QSize& size, const QSize& cell) : m_image(size, QImage::Format_ARGB32_Premultiplied), m_cell(cell)
    {
        m_image.fill(darkPalette().window().color());
        m_painter.begin(&m_image);
        m_painter.setFont(pinnedFont());
    }
    // Paints into the next cell's rectangle (inset by 4) with the painter translated so the
    // rectangle starts at (0, 0) and clipped to the cell.
    void cell(const std::function<void(QPainter*, const QRect&)>& paint)
    {
        // Wraps when the next cell would cross the right edge. With a width of 480 and cells of
        // 48, ten cells fit; at the eleventh call m_x is 480, 528 exceeds 480, and painting goes
        // on at x 0 one row down. The height is not tested, so a sheet must be created tall enough
        // for its rows.
        if (m_x + m_cell.width() > m_image.width()) {
            m_x = 0;
            m_y += m_cell.height();
        }
        // save() and restore() bracket the callback because translate() adds to the current
        // transform: without them each cell's offset would pile onto the previous one. They also
        // undo the pens, fonts and clips that the painted element leaves behind.
        m_painter.save();
        m_painter.translate(m_x + 4, m_y + 4);
        // Each element stays in its cell, as a widget's painting stays in the widget.
        m_painter.setClipRect(QRect(-4, -4, m_cell.width(), m_cell.height()));
        // The callback runs at once, before cell() returns, so lambdas may capture locals by
        // reference. It gets the inner area only: a 48 by 40 cell passes 40 by 32, while the clip
        // still lets 4 pixels of overhang show on each side.
        paint(&m_painter, QRect(0, 0, m_cell.width() - 8, m_cell.height() - 8));
        m_painter.restore();
        m_x += m_cell.width();
    }
    // Must be the last call on a sheet: it ends the painter, so a later cell() would have nothing
    // to paint on. Ending first also lets the image be returned without an active painter on it.
    QImage take()
    {
        m_painter.end();
        return m_image;
    }

private:
    // Declared before m_painter, so it is destroyed after it. A painter must not outlive the image
    // it is painting on.
    QImage m_image;
    QPainter m_painter;
    QSize m_cell;
    int m_x = 0;
    int m_y = 0;
};

// Builds the concrete option type, whose constructor sets the type and version that
// qstyleoption_cast checks, then fills the common part through initOption. Fields specific to the
// type keep Qt's defaults until the cell sets them.
template <typename Option>
Option option(const QRect& rect, QStyle::State state = QStyle::State_Enabled)
{
    Option o;
    initOption(o, rect, state);
    return o;
}

// Typed as the flag set QStyle::State, not as the single enum value, so that it and combinations
// such as E | QStyle::State_On have one type and can share a braced list in the loops below.
const QStyle::State E = QStyle::State_Enabled;

} // namespace

// Ten columns by six rows give room for 60 cells. The calls below fill 38, which is three full
// rows and eight cells of the fourth.
QImage primitivesSheet(const QStyle& style)
{
    Sheet sheet(QSize(480, 240), QSize(48, 40));
    // Shortcut for elements painted from a plain QStyleOption over the full 40 by 32 area.
    // Elements that need extra fields or a different rectangle call sheet.cell() themselves with
    // the matching option type.
    auto primitive = [&](QStyle::PrimitiveElement element, QStyle::State state = E) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            QStyleOption o = option<QStyleOption>(r, state);
            style.drawPrimitive(element, &o, p);
        });
    };
    primitive(QStyle::PE_Frame);
    primitive(QStyle::PE_FrameDockWidget);
    primitive(QStyle::PE_FrameWindow);
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionFocusRect>(r, E | QStyle::State_KeyboardFocusChange);
        style.drawPrimitive(QStyle::PE_FrameFocusRect, &o, p);
    });
    sheet.cell([&](QPainter* p, const QRect& r) {
        // The rectangle starts 14 pixels above the cell's inner area, at y -14 with a height of
        // 46. The clip begins at y -4, so whatever the style paints in the top ten rows does not
        // appear in the sheet.
        auto o = option<QStyleOptionFrame>(r.adjusted(0, -14, 0, 0));
        style.drawPrimitive(QStyle::PE_FrameGroupBox, &o, p);
    });
    primitive(QStyle::PE_FrameLineEdit);
    primitive(QStyle::PE_FrameMenu);
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionTabWidgetFrame>(r);
        style.drawPrimitive(QStyle::PE_FrameTabWidget, &o, p);
    });
    sheet.cell([&](QPainter* p, const QRect& r) {
        // The base starts at y 10, and the selected tab's rectangle covers y 8 to 11, so the tab
        // overlaps the base's top edge, as a selected tab does in a real tab bar.
        auto o = option<QStyleOptionTabBarBase>(r.adjusted(0, 10, 0, 0));
        o.shape = QTabBar::RoundedNorth;
        o.selectedTabRect = QRect(8, 8, 16, 4);
        style.drawPrimitive(QStyle::PE_FrameTabBarBase, &o, p);
    });
    primitive(QStyle::PE_PanelMenu);
    for (QStyle::State s : {E, E | QStyle::State_Sunken, E | QStyle::State_On}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionButton>(r, s);
            style.drawPrimitive(QStyle::PE_PanelButtonCommand, &o, p);
        });
    }
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionButton>(r);
        o.features = QStyleOptionButton::Flat | QStyleOptionButton::DefaultButton;
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, &o, p);
    });
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionFrame>(r.adjusted(0, 6, 0, -6));
        // QStyleOptionFrame starts with a line width of 0, which stands for no frame, so the width
        // is set to ask for a framed panel.
        o.lineWidth = 1;
        style.drawPrimitive(QStyle::PE_PanelLineEdit, &o, p);
    });
    for (auto arrow : {QStyle::PE_IndicatorArrowUp, QStyle::PE_IndicatorArrowDown, QStyle::PE_IndicatorArrowLeft,
                       QStyle::PE_IndicatorArrowRight})
        primitive(arrow);
    primitive(QStyle::PE_IndicatorBranch, E | QStyle::State_Children);
    primitive(QStyle::PE_IndicatorBranch, E | QStyle::State_Children | QStyle::State_Open);
    for (QStyle::State s : {E | QStyle::State_On, E | QStyle::State_NoChange, E | QStyle::State_Off}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            // Centres a 14 by 14 indicator. For the 40 by 32 area, QRect::center() rounds down to
            // (19, 15), so the indicator starts at (12, 8) and covers x 12 to 25 and y 8 to 21.
            // The radio buttons below use the same placing.
            auto o = option<QStyleOptionButton>(QRect(r.center() - QPoint(7, 7), QSize(14, 14)), s);
            style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, p);
        });
    }
    for (QStyle::State s : {E | QStyle::State_On, E | QStyle::State_Off, E | QStyle::State_Sunken,
                            E | QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionButton>(QRect(r.center() - QPoint(7, 7), QSize(14, 14)), s);
            style.drawPrimitive(QStyle::PE_IndicatorRadioButton, &o, p);
        });
    }
    // The handle and the separator are each painted twice, with and without State_Horizontal,
    // because a plain QStyleOption has no orientation field and this flag is what tells the two
    // directions apart.
    primitive(QStyle::PE_IndicatorToolBarHandle, E | QStyle::State_Horizontal);
    primitive(QStyle::PE_IndicatorToolBarHandle, E);
    primitive(QStyle::PE_IndicatorToolBarSeparator, E | QStyle::State_Horizontal);
    primitive(QStyle::PE_IndicatorToolBarSeparator, E);
    primitive(QStyle::PE_PanelTipLabel);
    primitive(QStyle::PE_PanelScrollAreaCorner);
    primitive(QStyle::PE_IndicatorTabClose, E | QStyle::State_MouseOver);
    for (auto sort : {QStyleOptionHeader::SortUp, QStyleOptionHeader::SortDown}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionHeader>(r);
            o.sortIndicator = sort;
            style.drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &o, p);
        });
    }
    primitive(QStyle::PE_IndicatorDockWidgetResizeHandle, E);
    return sheet.take();
}

// Five columns by eight rows of cells with an inner area of 120 by 32. The calls below fill 32 of
// the 40 places, ending with two cells in the seventh row.
QImage controlsSheet(const QStyle& style)
{
    Sheet sheet(QSize(640, 320), QSize(128, 40));
    // The third state has no flags at all, so State_Enabled is missing and the button is painted
    // disabled. The cast gives it the same type as the other two, which the braced list requires.
    for (QStyle::State s : {E, E | QStyle::State_Sunken, QStyle::State(QStyle::State_None)}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionButton>(r, s);
            o.text = QStringLiteral("Cut");
            style.drawControl(QStyle::CE_PushButton, &o, p);
        });
    }
    sheet.cell([&](QPainter* p, const QRect& r) {
        // The one cell in these sheets that also passes a widget to the style, so a style that
        // looks at the button itself sees the same checked state as State_On in the option.
        // setCheckable() has to come first, since setChecked() does nothing on a button that is
        // not checkable.
        QPushButton checked;
        checked.setCheckable(true);
        checked.setChecked(true);
        auto o = option<QStyleOptionButton>(r, E | QStyle::State_On);
        o.text = QStringLiteral("Live");
        style.drawControl(QStyle::CE_PushButton, &o, p, &checked);
    });
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionButton>(r);
        o.text = QStringLiteral("Menu");
        o.features = QStyleOptionButton::HasMenu;
        style.drawControl(QStyle::CE_PushButton, &o, p);
    });
    const QTabBar::Shape shapes[] = {QTabBar::RoundedNorth, QTabBar::RoundedSouth, QTabBar::RoundedWest};
    for (QTabBar::Shape shape : shapes) {
        for (bool selected : {true, false}) {
            sheet.cell([&](QPainter* p, const QRect& r) {
                // Tabs on the west side stand upright, so they get a narrow rectangle of 32 by 32
                // here, while north and south tabs get 80 by 26. Each shape is painted selected
                // first, then unselected.
                const QRect tab = shape == QTabBar::RoundedWest ? QRect(0, 0, 32, r.height()) : QRect(0, 0, 80, 26);
                auto o = option<QStyleOptionTab>(tab, selected ? E | QStyle::State_Selected : E);
                o.shape = shape;
                o.position = QStyleOptionTab::Middle;
                style.drawControl(QStyle::CE_TabBarTabShape, &o, p);
            });
        }
    }
    // The value -1 stands for a busy bar: maximum becomes 0 like the minimum, which is Qt's sign
    // for unknown progress, the progress is raised to 0 and the text stays empty. A value of 40
    // gives the range 0 to 100 and the text "40%".
    for (int progress : {0, 40, 100, -1}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionProgressBar>(r.adjusted(0, 8, 0, -8));
            o.minimum = 0;
            o.maximum = progress < 0 ? 0 : 100;
            o.progress = std::max(progress, 0);
            o.text = progress < 0 ? QString() : QString("%1%").arg(progress);
            o.textVisible = true;
            // The three parts share one rectangle and are painted back to front: groove, then
            // contents, then label. In another order the groove or the bar could cover the text.
            style.drawControl(QStyle::CE_ProgressBarGroove, &o, p);
            style.drawControl(QStyle::CE_ProgressBarContents, &o, p);
            style.drawControl(QStyle::CE_ProgressBarLabel, &o, p);
        });
    }
    // One row per menu entry. A tab character in the text separates the label from the shortcut,
    // which is how Qt passes both in a single string.
    struct Item {
        QStyleOptionMenuItem::MenuItemType type;
        QStyleOptionMenuItem::CheckType check;
        bool checked;
        QStyle::State state;
        const char* text;
    } const items[] = {
        {QStyleOptionMenuItem::Normal, QStyleOptionMenuItem::NotCheckable, false, E, "Open\tCtrl+O"},
        {QStyleOptionMenuItem::Normal, QStyleOptionMenuItem::NotCheckable, false, E | QStyle::State_Selected, "Save"},
        {QStyleOptionMenuItem::Normal, QStyleOptionMenuItem::NonExclusive, true, E, "Loop"},
        {QStyleOptionMenuItem::Normal, QStyleOptionMenuItem::Exclusive, true, E, "PAL"},
        {QStyleOptionMenuItem::Separator, QStyleOptionMenuItem::NotCheckable, false, E, "Outputs"},
        {QStyleOptionMenuItem::SubMenu, QStyleOptionMenuItem::NotCheckable, false, E, "Recent"},
        {QStyleOptionMenuItem::Normal, QStyleOptionMenuItem::NotCheckable, false, QStyle::State_None, "Quit\tCtrl+Q"},
        {QStyleOptionMenuItem::DefaultItem, QStyleOptionMenuItem::NotCheckable, false, E, "Start"},
    };
    for (const Item& item : items) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionMenuItem>(QRect(0, 4, r.width(), 22), item.state);
            o.menuItemType = item.type;
            o.checkType = item.check;
            o.checked = item.checked;
            o.text = QString::fromLatin1(item.text);
            // initOption() fills only the font metrics, so the option's own font field is set here
            // to keep text and measurements on the same font.
            o.font = pinnedFont();
            o.maxIconWidth = 0;
            // Reserves 40 pixels of shortcut column for texts starting with O or Q. That covers
            // the two entries with shortcuts, Open and Quit, and also the Outputs separator; the
            // other entries get 0. A new entry with a shortcut needs its first letter added here.
            o.tabWidth = item.text[0] == 'O' || item.text[0] == 'Q' ? 40 : 0;
            style.drawControl(QStyle::CE_MenuItem, &o, p);
        });
    }
    for (QStyle::State s : {E, E | QStyle::State_Selected | QStyle::State_Sunken}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionMenuItem>(QRect(0, 0, 60, 26), s);
            o.text = QStringLiteral("&File");
            o.menuItemType = QStyleOptionMenuItem::Normal;
            style.drawControl(QStyle::CE_MenuBarItem, &o, p);
            // The empty area begins at x 60, exactly where the 60 pixel wide item ends, and takes
            // the remaining 60 of the 120 pixels, so the two parts meet without overlapping.
            QStyleOption empty = option<QStyleOption>(QRect(60, 0, r.width() - 60, 26));
            style.drawControl(QStyle::CE_MenuBarEmptyArea, &empty, p);
        });
    }
    for (auto position : {QStyleOptionHeader::Beginning, QStyleOptionHeader::End}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionHeader>(QRect(0, 4, r.width(), 22));
            o.position = position;
            o.orientation = Qt::Horizontal;
            o.text = QStringLiteral("Name");
            style.drawControl(QStyle::CE_HeaderSection, &o, p);
            style.drawControl(QStyle::CE_HeaderLabel, &o, p);
        });
    }
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionToolButton>(r);
        o.text = QStringLiteral("Tool");
        o.font = pinnedFont();
        o.toolButtonStyle = Qt::ToolButtonTextBesideIcon;
        o.features = QStyleOptionToolButton::Arrow;
        o.arrowType = Qt::DownArrow;
        o.iconSize = QSize(16, 16);
        style.drawControl(QStyle::CE_ToolButtonLabel, &o, p);
    });
    // Three small controls share this cell side by side: the grip in x 0 to 29, the splitter in 40
    // to 47 and the rubber band in 60 to 109. The gaps keep one from painting over another.
    sheet.cell([&](QPainter* p, const QRect& r) {
        QStyleOption grip = option<QStyleOption>(QRect(0, 0, 30, r.height()));
        style.drawControl(QStyle::CE_SizeGrip, &grip, p);
        QStyleOption split = option<QStyleOption>(QRect(40, 0, 8, r.height()), E | QStyle::State_Horizontal);
        style.drawControl(QStyle::CE_Splitter, &split, p);
        auto band = option<QStyleOptionRubberBand>(QRect(60, 2, 50, r.height() - 4));
        style.drawControl(QStyle::CE_RubberBand, &band, p);
    });
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionDockWidget>(r);
        o.title = QStringLiteral("Audio mixer");
        style.drawControl(QStyle::CE_DockWidgetTitle, &o, p);
    });
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionComboBox>(r);
        o.currentText = QStringLiteral("1080p50");
        o.subControls = QStyle::SC_All;
        style.drawControl(QStyle::CE_ComboBoxLabel, &o, p);
    });
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionToolBar>(r, E | QStyle::State_Horizontal);
        o.toolBarArea = Qt::TopToolBarArea;
        o.positionOfLine = QStyleOptionToolBar::OnlyOne;
        style.drawControl(QStyle::CE_ToolBar, &o, p);
    });
    return sheet.take();
}

// Five columns by seven rows of cells with an inner area of 112 by 36. The calls below fill 21 of
// the 35 places, so the last one stands alone in the fifth row.
QImage complexSheet(const QStyle& style)
{
    Sheet sheet(QSize(600, 330), QSize(120, 44));
    // In the second and third rows the pressed button is the one whose step is not enabled: up is
    // active while only stepping down is allowed, and the reverse. They show how a press on a
    // button at its limit looks.
    struct Spin {
        bool frame;
        QAbstractSpinBox::ButtonSymbols symbols;
        QStyle::SubControl active;
        QAbstractSpinBox::StepEnabled steps;
    } const spins[] = {
        {true, QAbstractSpinBox::UpDownArrows, QStyle::SC_None, QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled},
        {true, QAbstractSpinBox::UpDownArrows, QStyle::SC_SpinBoxUp, QAbstractSpinBox::StepDownEnabled},
        {false, QAbstractSpinBox::UpDownArrows, QStyle::SC_SpinBoxDown, QAbstractSpinBox::StepUpEnabled},
        {true, QAbstractSpinBox::PlusMinus, QStyle::SC_None, QAbstractSpinBox::StepUpEnabled},
    };
    for (const Spin& s : spins) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            // State_Sunken is added only when a sub-control is active, so that the pressed state
            // and the button it belongs to are set together. SC_None is zero and leaves the box
            // unpressed.
            auto o = option<QStyleOptionSpinBox>(QRect(0, 6, 90, 24), E | (s.active ? QStyle::State_Sunken : QStyle::State_None));
            o.frame = s.frame;
            o.buttonSymbols = s.symbols;
            o.activeSubControls = s.active;
            o.stepEnabled = s.steps;
            o.subControls = QStyle::SC_All;
            style.drawComplexControl(QStyle::CC_SpinBox, &o, p);
        });
    }
    for (int i = 0; i < 4; ++i) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            // The index picks the variant: 0 is plain, 1 has State_On, 2 is editable and 3 runs
            // right to left, replacing the left-to-right direction that initOption() set.
            auto o = option<QStyleOptionComboBox>(QRect(0, 6, 100, 24), E | (i == 1 ? QStyle::State_On : QStyle::State_None));
            o.editable = i == 2;
            o.direction = i == 3 ? Qt::RightToLeft : Qt::LeftToRight;
            o.currentText = QStringLiteral("Program");
            o.subControls = QStyle::SC_All;
            style.drawComplexControl(QStyle::CC_ComboBox, &o, p);
            // The current text is a separate control element, as in QComboBox's own painting. It
            // comes second so that the box's background does not cover it.
            style.drawControl(QStyle::CE_ComboBoxLabel, &o, p);
        });
    }
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        for (bool hover : {false, true}) {
            sheet.cell([&](QPainter* p, const QRect& r) {
                const QRect bar = orientation == Qt::Horizontal ? QRect(0, 10, r.width(), 14) : QRect(40, 0, 14, r.height());
                // The direction is given twice, as State_Horizontal and in the orientation field.
                // Both must agree, because style code may read either one.
                auto o = option<QStyleOptionSlider>(bar, E | (hover ? QStyle::State_MouseOver : QStyle::State_None)
                                                             | (orientation == Qt::Horizontal ? QStyle::State_Horizontal : QStyle::State_None));
                o.orientation = orientation;
                o.minimum = 0;
                o.maximum = 100;
                // In Qt the page step is the visible part of a document as long as the range plus
                // the page step. Here that is 40 of 140, so a proportional handle takes about 29
                // percent of the groove.
                o.pageStep = 40;
                o.sliderPosition = o.sliderValue = 30;
                o.subControls = QStyle::SC_All;
                style.drawComplexControl(QStyle::CC_ScrollBar, &o, p);
            });
        }
    }
    struct Slide {
        Qt::Orientation orientation;
        QSlider::TickPosition ticks;
        QStyle::State extra;
        int value;
    } const slides[] = {
        {Qt::Horizontal, QSlider::NoTicks, {}, 30},
        {Qt::Horizontal, QSlider::TicksBothSides, QStyle::State_MouseOver, 70},
        {Qt::Horizontal, QSlider::TicksBelow, QStyle::State_HasFocus | QStyle::State_KeyboardFocusChange, 100},
        {Qt::Vertical, QSlider::TicksAbove, {}, 60},
    };
    // Horizontal sliders get 112 by 28 and the vertical one 28 by 36. With a tick interval of 10
    // over 0 to 100, a slider that shows ticks has 11 positions to mark, both ends included. The
    // third entry puts the handle at the very end of its range.
    for (const Slide& s : slides) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            const QRect rect = s.orientation == Qt::Horizontal ? QRect(0, 4, r.width(), 28) : QRect(30, 0, 28, r.height());
            auto o = option<QStyleOptionSlider>(rect, E | s.extra);
            o.orientation = s.orientation;
            o.tickPosition = s.ticks;
            o.minimum = 0;
            o.maximum = 100;
            o.tickInterval = 10;
            o.singleStep = 1;
            o.pageStep = 10;
            o.sliderPosition = o.sliderValue = s.value;
            o.subControls = QStyle::SC_All;
            style.drawComplexControl(QStyle::CC_Slider, &o, p);
        });
    }
    for (bool focus : {false, true}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            auto o = option<QStyleOptionSlider>(QRect(0, 0, 36, 36), E | (focus ? QStyle::State_HasFocus : QStyle::State_None));
            o.minimum = 0;
            o.maximum = 100;
            o.sliderPosition = o.sliderValue = focus ? 80 : 20;
            // These fields repeat what a QDial with default settings writes into its option:
            // upsideDown is true for a dial that is not inverted, and 3.7 is its default notch
            // target.
            o.upsideDown = true;
            o.notchTarget = 3.7;
            o.tickInterval = 10;
            o.pageStep = 20;
            // Tick marks are requested only for the focused dial, so the pair covers a bare dial
            // at 20 and a focused, marked one at 80.
            o.subControls = QStyle::SC_DialGroove | QStyle::SC_DialHandle | (focus ? QStyle::SC_DialTickmarks : QStyle::SC_None);
            style.drawComplexControl(QStyle::CC_Dial, &o, p);
        });
    }
    sheet.cell([&](QPainter* p, const QRect& r) {
        auto o = option<QStyleOptionGroupBox>(QRect(0, 0, r.width(), r.height()), E | QStyle::State_On);
        o.text = QStringLiteral("Audio");
        o.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxCheckBox;
        o.textAlignment = Qt::AlignLeft;
        style.drawComplexControl(QStyle::CC_GroupBox, &o, p);
    });
    for (bool active : {true, false}) {
        sheet.cell([&](QPainter* p, const QRect& r) {
            // The bar is 120 pixels wide, 8 more than the inner area. It starts at x 0 and the
            // clip ends after x 115, so the last 4 columns are cut off.
            auto o = option<QStyleOptionTitleBar>(QRect(0, 4, r.width() + 8, 24));
            o.text = QStringLiteral("Preview");
            // Whether the window is active travels in titleBarState, which is a plain int, hence
            // the cast. The option's general state is the same for both bars.
            o.titleBarState = active ? int(QStyle::State_Active) : 0;
            o.titleBarFlags = Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                | (active ? Qt::WindowContextHelpButtonHint : Qt::WindowShadeButtonHint);
            // Both bars request the help and the shade button, but the window flags above name
            // only one of them: help for the active bar, shade for the inactive one.
            o.subControls = QStyle::SC_TitleBarLabel | QStyle::SC_TitleBarMinButton | QStyle::SC_TitleBarMaxButton
                | QStyle::SC_TitleBarContextHelpButton | QStyle::SC_TitleBarShadeButton;
            o.activeSubControls = QStyle::SC_TitleBarMaxButton;
            // Added with |= to keep State_Enabled. Together with activeSubControls it describes a
            // mouse resting on the maximise button.
            o.state |= QStyle::State_MouseOver;
            style.drawComplexControl(QStyle::CC_TitleBar, &o, p);
        });
    }
    return sheet.take();
}

} // namespace styletest
