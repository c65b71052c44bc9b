// Geometry, metrics, sizes and hints of the dark style, read through the QStyle API.
#include "StyleTestSupport.h"

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOption>
#include <gtest/gtest.h>

using namespace styletest;

namespace {

// Asks DarkFusionStyle for rectangles, metrics, hints and sizes and compares them with pixel
// numbers, mostly without painting. The tests fill a style option by hand, set the fields the
// answer depends on and query the style, often from a table whose rows name themselves on failure.
// Where the style builds on its base class, the test calls the QCommonStyle version on the same
// object, which still uses this style's metrics, and checks the difference. This function turns a
// rectangle into text so that a mismatch prints readable coordinates.
std::string text(const QRect& r)
{
    return QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

TEST(StyleGeometry, SpinBoxSubControls)
{
    DarkFusionStyle style;
    // With a frame, 3 pixels go on each side: of the 24 rows 18 remain, split into two buttons of
    // 9 starting at rows 3 and 12. The edit field gets 80 - 2 * 3 - 14 = 60 pixels beside the
    // buttons and 74 without them. A default QRect means the style must answer with an empty
    // rectangle at the origin.
    struct Case {
        const char* name;
        bool frame;
        QAbstractSpinBox::ButtonSymbols symbols;
        Qt::LayoutDirection direction;
        QRect up, down, edit;
    } const cases[] = {
        {"framed", true, QAbstractSpinBox::UpDownArrows, Qt::LeftToRight,
         QRect(65, 3, 14, 9), QRect(65, 12, 14, 9), QRect(3, 3, 60, 18)},
        {"no buttons", true, QAbstractSpinBox::NoButtons, Qt::LeftToRight,
         QRect(), QRect(), QRect(3, 3, 74, 18)},
        {"frameless", false, QAbstractSpinBox::UpDownArrows, Qt::LeftToRight,
         QRect(68, 0, 14, 12), QRect(68, 12, 14, 12), QRect(0, 0, 68, 24)},
        {"right to left", true, QAbstractSpinBox::UpDownArrows, Qt::RightToLeft,
         QRect(1, 3, 14, 9), QRect(1, 12, 14, 9), QRect(17, 3, 60, 18)},
    };
    for (const Case& c : cases) {
        QStyleOptionSpinBox option;
        initOption(option, QRect(0, 0, 80, 24));
        option.frame = c.frame;
        option.buttonSymbols = c.symbols;
        // Right to left mirrors each rectangle within the 80 pixels: a button at 65 of width 14
        // moves to 80 - 65 - 14 = 1, and the edit field at 3 of width 60 moves to 17.
        option.direction = c.direction;
        option.subControls = QStyle::SC_All;
        EXPECT_EQ(text(style.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp)), text(c.up)) << c.name;
        EXPECT_EQ(text(style.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown)), text(c.down)) << c.name;
        EXPECT_EQ(text(style.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxEditField)), text(c.edit)) << c.name;
        // The frame is the full option rectangle in each row, even where buttons or frame are
        // turned off.
        EXPECT_EQ(style.subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxFrame), option.rect) << c.name;
    }
}

TEST(StyleGeometry, ComboBoxSubControls)
{
    DarkFusionStyle style;
    struct Case {
        const char* name;
        bool editable;
        QStyle::State extra;
        Qt::LayoutDirection direction;
        // Both corners are inclusive, as QRect defines them: (4,2) to (78,21) is 75 by 20 pixels.
        // Pressing the box or opening its popup moves the field one pixel right and down without
        // resizing it. An editable box starts at 2 and does not move, even when sunken.
        QPoint editTopLeft, editBottomRight;
    } const cases[] = {
        {"plain", false, {}, Qt::LeftToRight, {4, 2}, {78, 21}},
        {"pressed", false, QStyle::State_Sunken, Qt::LeftToRight, {5, 3}, {79, 22}},
        {"popup open", false, QStyle::State_On, Qt::LeftToRight, {5, 3}, {79, 22}},
        {"editable", true, QStyle::State_Sunken, Qt::LeftToRight, {2, 2}, {78, 21}},
    };
    for (const Case& c : cases) {
        QStyleOptionComboBox option;
        initOption(option, QRect(0, 0, 100, 24), QStyle::State_Enabled | c.extra);
        option.editable = c.editable;
        option.subControls = QStyle::SC_All;
        const QRect edit = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField);
        EXPECT_EQ(edit.topLeft(), c.editTopLeft) << c.name;
        EXPECT_EQ(edit.bottomRight(), c.editBottomRight) << c.name;
    }

    // The arrow is 19 pixels wide, 4 taller than the base one, ending at its right edge; right
    // to left it sits on the left.
    QStyleOptionComboBox option;
    initOption(option, QRect(0, 0, 100, 24));
    option.subControls = QStyle::SC_All;
    // The qualified call skips this style's override, which gives the rectangle that the arrow is
    // derived from.
    const QRect base = style.QCommonStyle::subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow);
    const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow);
    EXPECT_EQ(arrow.width(), 19);
    EXPECT_EQ(arrow.right(), base.right());
    EXPECT_EQ(arrow.height(), base.height() + 4);
    option.direction = Qt::RightToLeft;
    const QRect mirrored = style.subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow);
    EXPECT_EQ(mirrored.width(), 19);
    // 50 is the middle of the 100-pixel box, so the arrow must lie in the left half.
    EXPECT_LT(mirrored.center().x(), 50);
}

// Ticks on one side push groove and handle 4 pixels towards the other side, while ticks on both
// sides cancel out.
TEST(StyleGeometry, SliderGrooveAndHandleFollowTicks)
{
    DarkFusionStyle style;
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        QSlider::TickPosition ticks;
        // The option is 30 pixels across, so its centre is (0 + 29) / 2 = 14 in integer
        // arithmetic; ticks above give 18 and ticks below give 10.
        int grooveCentreAcross; // centre of the groove across the orientation
        // The handle is 15 pixels across and shares the groove's centre, so it starts 7 before it:
        // 14 gives 7, 18 gives 11 and 10 gives 3.
        int handleStartAcross;
    } const cases[] = {
        {"no ticks", Qt::Horizontal, QSlider::NoTicks, 14, 7},
        {"above", Qt::Horizontal, QSlider::TicksAbove, 18, 11},
        {"below", Qt::Horizontal, QSlider::TicksBelow, 10, 3},
        {"both", Qt::Horizontal, QSlider::TicksBothSides, 14, 7},
        {"vertical above", Qt::Vertical, QSlider::TicksAbove, 18, 11},
    };
    for (const Case& c : cases) {
        QStyleOptionSlider option;
        // For a vertical slider the roles of x and y swap, so the checks below read width for
        // height and left for top. TicksAbove has the same value as TicksLeft, which is why the
        // shift goes to the right there.
        const bool horizontal = c.orientation == Qt::Horizontal;
        initOption(option, horizontal ? QRect(0, 0, 200, 30) : QRect(0, 0, 30, 200));
        option.orientation = c.orientation;
        option.tickPosition = c.ticks;
        option.minimum = 0;
        option.maximum = 100;
        option.sliderPosition = option.sliderValue = 50;
        option.subControls = QStyle::SC_All;
        const QRect groove = style.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove);
        const QRect handle = style.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
        EXPECT_EQ(horizontal ? groove.height() : groove.width(), 7) << c.name;
        EXPECT_EQ(horizontal ? groove.center().y() : groove.center().x(), c.grooveCentreAcross) << c.name;
        EXPECT_EQ(handle.size(), QSize(15, 15)) << c.name;
        EXPECT_EQ(horizontal ? handle.top() : handle.left(), c.handleStartAcross) << c.name;
    }
}

TEST(StyleGeometry, GroupBoxLabelStaysLeftAndTitleBarButtons)
{
    DarkFusionStyle style;
    QStyleOptionGroupBox group;
    initOption(group, QRect(0, 0, 200, 100));
    group.text = QStringLiteral("Output");
    group.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // The requested alignment has no effect on the label: all three give the same place and size.
    for (Qt::Alignment alignment : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        group.textAlignment = alignment;
        const QRect label = style.subControlRect(QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxLabel);
        EXPECT_EQ(label.topLeft(), QPoint(0, 1));
        EXPECT_EQ(label.size(), group.fontMetrics.boundingRect(group.text).size() + QSize(2, 2));
    }
    group.subControls |= QStyle::SC_GroupBoxCheckBox;
    // The label makes room for the 14-pixel check box and a gap of 5.
    EXPECT_EQ(style.subControlRect(QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxLabel).left(), 19);
    EXPECT_EQ(style.subControlRect(QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxCheckBox).size(), QSize(14, 14));
    // The title row is as tall as the check box or the font, whichever is larger. At 14 the
    // contents start at row 6 + 14 = 20 and measure 194 by 77.
    const int top = std::max(14, group.fontMetrics.height());
    EXPECT_EQ(style.subControlRect(QStyle::CC_GroupBox, &group, QStyle::SC_GroupBoxContents),
              QRect(0, 0, 200, 100).adjusted(3, 6 + top, -3, -3));

    // A 24-pixel title bar with close, maximise and minimise: buttons 18 wide, 20 apart.
    QStyleOptionTitleBar bar;
    initOption(bar, QRect(0, 0, 300, 24));
    bar.titleBarFlags = Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowTitleHint;
    bar.subControls = QStyle::SC_All;
    // The close button's left edge lies one bar height in from the right, 300 - 24 = 276, and the
    // others follow at steps of 20. Being 18 tall, each leaves 3 rows above and below.
    EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton), QRect(276, 3, 18, 18));
    EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarMaxButton), QRect(256, 3, 18, 18));
    EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarMinButton), QRect(236, 3, 18, 18));
    EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarSysMenu), QRect(5, 3, 18, 18));
    EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel), QRect(20, 0, 220, 24));
    // In a maximised window the restore button takes the slot that the maximise button had.
    bar.titleBarState = Qt::WindowMaximized;
    EXPECT_EQ(style.subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarNormalButton), QRect(256, 3, 18, 18));
}

TEST(StyleMetrics, PixelMetricsAndHints)
{
    DarkFusionStyle style;
    // These are read without an option or a widget, so they are the style's defaults. A value of
    // -1 for the drag distance keeps a scroll bar from jumping back when the pointer strays from
    // it.
    struct Metric {
        QStyle::PixelMetric metric;
        int value;
    } const metrics[] = {
        {QStyle::PM_ScrollView_ScrollBarOverlap, 14}, {QStyle::PM_ScrollBarExtent, 14},
        {QStyle::PM_DefaultFrameWidth, 1},            {QStyle::PM_MaximumDragDistance, -1},
        {QStyle::PM_SpinBoxFrameWidth, 3},            {QStyle::PM_SliderLength, 15},
        {QStyle::PM_ScrollBarSliderMin, 26},          {QStyle::PM_SplitterWidth, 4},
        {QStyle::PM_TabBarTabVSpace, 12},             {QStyle::PM_TitleBarHeight, 24},
        {QStyle::PM_MenuBarItemSpacing, 6},           {QStyle::PM_ToolBarHandleExtent, 9},
        {QStyle::PM_MessageBoxIconSize, 48},          {QStyle::PM_TabCloseIndicatorWidth, 20},
        {QStyle::PM_ButtonShiftVertical, 0},          {QStyle::PM_SubMenuOverlap, -1},
        {QStyle::PM_HeaderMargin, 2},                 {QStyle::PM_SmallIconSize, 16},
    };
    for (const Metric& m : metrics)
        EXPECT_EQ(style.pixelMetric(m.metric), m.value) << m.metric;

    // Read without an option as well. The combo popup and grid colour hints depend on one, so here
    // they give 0; the checks below pass a combo box option.
    struct Hint {
        QStyle::StyleHint hint;
        int value;
    } const hints[] = {
        {QStyle::SH_ScrollBar_Transient, 1},       {QStyle::SH_Menu_SupportsSections, 1},
        {QStyle::SH_MessageBox_CenterButtons, 0},  {QStyle::SH_Menu_SubMenuPopupDelay, 225},
        {QStyle::SH_MessageBox_TextInteractionFlags, Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse},
        {QStyle::SH_ComboBox_Popup, 0},            {QStyle::SH_Table_GridLineColor, 0},
    };
    for (const Hint& h : hints)
        EXPECT_EQ(style.styleHint(h.hint), h.value) << h.hint;

    QStyleOptionComboBox combo;
    initOption(combo, QRect(0, 0, 100, 24));
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup, &combo), 1);
    combo.editable = true;
    // An editable combo box gets a plain list instead of a menu-like popup.
    EXPECT_EQ(style.styleHint(QStyle::SH_ComboBox_Popup, &combo), 0);
    // The hint returns a colour packed into an int. Full alpha sets the top bit and makes that int
    // negative, so it is cast back to QRgb before the comparison.
    EXPECT_EQ(QRgb(style.styleHint(QStyle::SH_Table_GridLineColor, &combo)),
              combo.palette.window().color().darker(120).rgb());

    // Window frames get their top corners cut.
    QStyleHintReturnMask mask;
    QStyleOption frame;
    initOption(frame, QRect(0, 0, 40, 30));
    // The return value 1 says that the mask has been filled in, so the region can be probed.
    EXPECT_EQ(style.styleHint(QStyle::SH_WindowFrame_Mask, &frame, nullptr, &mask), 1);
    // Row 0 loses five pixels at each end, 0 to 4 and 35 to 39, and the cut narrows further down:
    // column 2 is still cut in row 1 and column 1 in row 2.
    for (const QPoint& cut : {QPoint(0, 0), QPoint(4, 0), QPoint(2, 1), QPoint(1, 2), QPoint(0, 4), QPoint(39, 0),
                              QPoint(35, 0), QPoint(39, 4)})
        EXPECT_FALSE(mask.region.contains(cut)) << cut.x() << "," << cut.y();
    // These points lie just inside the cut, such as 5 and 34 in row 0; the sum in the third one
    // gives (1, 5).
    for (const QPoint& kept : {QPoint(5, 0), QPoint(3, 1), QPoint(1, 3) + QPoint(0, 2), QPoint(34, 0), QPoint(20, 20)})
        EXPECT_TRUE(mask.region.contains(kept)) << kept.x() << "," << kept.y();
}

TEST(StyleMetrics, SizesFromContents)
{
    DarkFusionStyle style;
    // The base class's size (with this style's metrics) comes first: contents that the common style grows to 40 x 20.
    QStyleOptionButton button;
    initOption(button, QRect(0, 0, 100, 30));
    const QSize contents(32, 12);
    // The sizes in the table start from this 40 by 20, so the test stops here if the base size
    // differs.
    ASSERT_EQ(style.QCommonStyle::sizeFromContents(QStyle::CT_PushButton, &button, contents), QSize(40, 20));
    // Text raises the width from 40 to at least 60, and without text it stays at 40. The height
    // grows by 3 to 23, but by just 1 with the 24-pixel icon.
    struct Push {
        const char* name;
        QString text;
        QSize iconSize;
        QSize expected;
    } const pushes[] = {
        {"OK", "OK", QSize(), QSize(60, 23)},
        {"no text", "", QSize(), QSize(40, 23)},
        {"24-pixel icon", "OK", QSize(24, 24), QSize(60, 21)},
        {"16-pixel icon", "OK", QSize(16, 16), QSize(60, 23)},
    };
    for (const Push& p : pushes) {
        button.text = p.text;
        // A default QSize is invalid, which marks the rows without an icon.
        button.icon = p.iconSize.isValid() ? QIcon(QPixmap(p.iconSize)) : QIcon();
        button.iconSize = p.iconSize;
        EXPECT_EQ(style.sizeFromContents(QStyle::CT_PushButton, &button, contents), p.expected) << p.name;
    }

    // What the style adds to the base size; a negative number shrinks it, as for the spin box.
    struct Grow {
        QStyle::ContentsType type;
        QSize delta;
    } const grows[] = {
        {QStyle::CT_ComboBox, {28, 8}}, {QStyle::CT_CheckBox, {0, 1}},  {QStyle::CT_ToolButton, {2, 2}},
        {QStyle::CT_LineEdit, {0, 4}},  {QStyle::CT_SpinBox, {0, -3}},  {QStyle::CT_MenuBarItem, {8, 5}},
    };
    QStyleOptionComboBox combo;
    initOption(combo, QRect(0, 0, 100, 24));
    // One combo box option serves for all types. Base and style receive the same option and
    // contents, so the difference is the style's own part.
    for (const Grow& g : grows) {
        const QSize base = style.QCommonStyle::sizeFromContents(g.type, &combo, QSize(50, 20));
        EXPECT_EQ(style.sizeFromContents(g.type, &combo, QSize(50, 20)), base + g.delta) << g.type;
    }

    // A menu item with a shortcut and no icons: base + 20 + 12 + 37, at least 120.
    QStyleOptionMenuItem item;
    initOption(item, QRect(0, 0, 200, 20));
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("Record\tCtrl+R");
    item.maxIconWidth = 0;
    item.font = pinnedFont();
    // The additions come to 69, so the minimum of 120 takes over wherever the base width is below
    // 51.
    for (int width : {30, 80, 150}) {
        const QSize base = style.QCommonStyle::sizeFromContents(QStyle::CT_MenuItem, &item, QSize(width, 14));
        EXPECT_EQ(style.sizeFromContents(QStyle::CT_MenuItem, &item, QSize(width, 14)).width(),
                  std::max(base.width() + 20 + 12 + 37, 120)) << width;
    }

    QStyleOptionComplex mdi;
    initOption(mdi, QRect(0, 0, 60, 20));
    // The size follows from the buttons listed here, since the contents size passed in is invalid.
    // The restore button is left out, and the other two take 40 pixels together.
    mdi.subControls = QStyle::SC_MdiCloseButton | QStyle::SC_MdiMinButton;
    EXPECT_EQ(style.sizeFromContents(QStyle::CT_MdiControls, &mdi, QSize()), QSize(40, 19));
}

TEST(StyleMetrics, PolishTurnsHoverOnForControls)
{
    DarkFusionStyle style;
    QPushButton button;
    QSlider slider;
    QWidget plain;
    for (QWidget* w : {static_cast<QWidget*>(&button), static_cast<QWidget*>(&slider), &plain}) {
        // Hover is switched off first, so that finding it on afterwards can be credited to
        // polish().
        w->setAttribute(Qt::WA_Hover, false);
        style.polish(w);
    }
    EXPECT_TRUE(button.testAttribute(Qt::WA_Hover));
    EXPECT_TRUE(slider.testAttribute(Qt::WA_Hover));
    // With this attribute set Qt would not paint the background behind the slider, which would
    // then have to fill its whole rectangle itself.
    EXPECT_FALSE(slider.testAttribute(Qt::WA_OpaquePaintEvent));
    EXPECT_FALSE(plain.testAttribute(Qt::WA_Hover));
    // unpolish() takes back what polish() set, so a widget that changes style does not keep the
    // hover attribute.
    style.unpolish(&button);
    EXPECT_FALSE(button.testAttribute(Qt::WA_Hover));

    // The standard palette is Qt's own, not the dark one.
    EXPECT_NE(style.standardPalette().color(QPalette::Window), darkPalette().color(QPalette::Window));
    EXPECT_EQ(style.standardPixmap(QStyle::SP_TitleBarCloseButton).size(), QSize(11, 13));
    EXPECT_EQ(style.standardPixmap(QStyle::SP_TitleBarCloseButton).toImage().pixelColor(2, 3), QColor("#B5B0AC"));
}

} // namespace
