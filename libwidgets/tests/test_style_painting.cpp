// Painted pixels of the dark style at the points that carry its look.
#include "StyleTestSupport.h"

#include "libwidgets/style/StyleColors.h"
#include "libwidgets/style/StyleHelper.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmapCache>
#include <QPushButton>
#include <QSlider>
#include <QStyleOption>
#include <gtest/gtest.h>
#include <cstring>

using namespace styletest;


namespace {

// Drives style elements straight through drawPrimitive, drawControl and drawComplexControl into
// small images and checks chosen pixels. A test fills a style option with initOption, paints it
// over a flat colour with paint, and compares pixels with palette colours, with fixed values or
// with a second image. Where positions depend on the layout, they come from the style's own
// subControlRect or subElementRect, so probes follow the control. The usual background is this
// purple: it has no green and is not a grey, so greys and green ink stand out from it.
// QPixmapCache is shared by the whole process, so tests that depend on what is cached clear it
// first.
const QColor backdrop(50, 0, 50);

// A line edit that answers to the search field's class name, as the style asks it; the widget
// set's own search field is not needed (nor clashed with) here.
class SearchFieldLookalike : public QLineEdit {
public:
    // QObject::inherits asks this function about a class name, so answering here is enough for an
    // inherits("SearchLineEdit") check to succeed without a real class of that name. Other names
    // go on to QLineEdit, so the widget still counts as a QLineEdit and a QWidget.
    void* qt_metacast(const char* name) override
    {
        // The null test has to come first, because strcmp may not be given a null pointer.
        if (name && std::strcmp(name, "SearchLineEdit") == 0)
            return this;
        return QLineEdit::qt_metacast(name);
    }
};

// The switcher style enlarges the slider handle the same way.
class LargeHandleStyle : public DarkFusionStyle {
public:
    // Both metrics must change together: the length gives the handle's extent along the slider and
    // the thickness its extent across, so 20 for both yields the 20 by 20 square that the handle
    // test asserts before it probes pixels.
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override
    {
        if (metric == PM_SliderLength || metric == PM_SliderThickness)
            return 20;
        return DarkFusionStyle::pixelMetric(metric, option, widget);
    }
};

// Paints nothing on a background of the same size and compares the whole images, so a single
// changed pixel makes this false. It fits only images that were painted on the backdrop colour;
// one started on black would count as touched.
bool untouched(const QImage& image) { return image == paint(image.size(), backdrop, [](QPainter*) {}); }

TEST(StylePainting, CheckBoxDrawsOnlyItsMarkOrAnEmptyBox)
{
    DarkFusionStyle style;
    // The image is exactly as large as the indicator, so coordinates in the image are coordinates
    // in the indicator. The state passed in is added to State_Enabled.
    auto draw = [&](QStyle::State state) {
        QStyleOptionButton option;
        initOption(option, QRect(0, 0, 14, 14), QStyle::State_Enabled | state);
        return paint(QSize(14, 14), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, p); });
    };
    const QImage off = draw(QStyle::State_Off);
    const QImage on = draw(QStyle::State_On);
    const QImage partial = draw(QStyle::State_NoChange);
    // Unchecked: only an empty box, its frame in the mark colour and its inside the Base colour.
    EXPECT_FALSE(untouched(off));
    const QColor base = darkPalette().base().color();
    // (7, 7) is the middle of the 14 by 14 indicator, well away from the frame, so it shows the
    // plain fill and can be compared exactly.
    EXPECT_EQ(off.pixelColor(7, 7), base);
    EXPECT_NE(off.pixelColor(1, 7), backdrop) << "a frame on the left edge";
    EXPECT_EQ(off.pixelColor(13, 13), backdrop) << "inside the indicator rectangle";
    // No frame and no fill: the border rows stay the background.
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(on.pixelColor(i, 0), backdrop) << i;
        EXPECT_EQ(on.pixelColor(0, i), backdrop) << i;
        EXPECT_EQ(on.pixelColor(13, i), backdrop) << i;
    }
    // The tick's stroke: its lowest point near (w / 2, h - 3) carries the mark colour.
    const QColor mark = darkPalette().text().color().darker(120);
    // With w = h = 14 the lowest point is near (7, 11); the probe sits one pixel up and to the
    // left, inside the stroke. Antialiasing can mix in some background there, hence a tolerance of
    // 40 on green and a lower bound on red instead of an exact match. The backdrop's red of 50
    // cannot pass the bound of 100.
    const QColor tip = on.pixelColor(6, 10);
    EXPECT_GT(tip.red(), 100) << tip.name().toStdString();
    EXPECT_NEAR(tip.green(), mark.green(), 40);
    EXPECT_EQ(on.pixelColor(3, 3), backdrop);
    // On and partial together shows only the partial mark.
    EXPECT_EQ(draw(QStyle::State_On | QStyle::State_NoChange), partial);
    // Without this the comparison above would also pass if the style drew the same mark for both
    // states.
    EXPECT_NE(partial, on);
}

// The largest lightness step between any pixel of the rectangle and the colour c.
int contrastIn(const QImage& image, const QRect& rect, const QColor& c)
{
    // Starting at 0 means that an empty rectangle reports no contrast, so a style that returned an
    // empty indicator rectangle would fail the callers' limit of 50. QRect's bottom and right are
    // the last pixels inside, hence the <= in the loops.
    int most = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            most = qMax(most, std::abs(image.pixelColor(x, y).lightness() - c.lightness()));
    return most;
}

// Goes through real widgets instead of hand-made options, so it also covers what QCheckBox and the
// item view pass to the style. The marks must differ from the colour behind them by more than 50
// steps of lightness: Window for the check box, Base for the list.
TEST(StylePainting, UncheckedCheckBoxesShowOnTheDarkWindow)
{
    // Declared before the widgets so that it is destroyed after them: setStyle does not take
    // ownership, and a widget must not outlive the style it uses.
    DarkFusionStyle style;
    const QColor window = darkPalette().window().color();
    for (Qt::CheckState state : {Qt::Unchecked, Qt::Checked}) {
        QCheckBox box(QStringLiteral("Mute"));
        box.setStyle(&style);
        box.setPalette(darkPalette());
        box.setFont(pinnedFont());
        box.setAutoFillBackground(true);
        box.setCheckState(state);
        box.resize(box.sizeHint());
        const QImage image = box.grab().toImage();
        QStyleOptionButton option;
        // Copies the widget's rectangle, state and palette, so the style places the indicator in
        // the same coordinates as the grabbed image.
        option.initFrom(&box);
        const QRect indicator = style.subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
        EXPECT_GT(contrastIn(image, indicator, window), 50) << "check state " << state;
    }
    // The check of an item in a list view is drawn the same way.
    QListWidget list;
    list.setStyle(&style);
    list.setPalette(darkPalette());
    list.setFont(pinnedFont());
    // Passing the list to the constructor appends the item and makes the list its owner, so it is
    // not deleted here.
    auto* item = new QListWidgetItem(QStringLiteral("Recording"), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    list.resize(200, 60);
    // The list is not shown, so the layout is run by hand before visualItemRect is asked for the
    // row's place.
    list.doItemsLayout();
    const QImage image = list.viewport()->grab().toImage();
    const QRect row = list.visualItemRect(item);
    // Takes a square as wide as the row is high at the row's left end, where the check is drawn,
    // instead of asking the style for the exact rectangle.
    const QRect check(row.left(), row.top(), row.height(), row.height());
    EXPECT_GT(contrastIn(image, check, darkPalette().base().color()), 50);
}

// Probes the handle along its middle row and middle column. Going outwards the colours must change
// from the dark dot to the grey circle and then to the backdrop, still inside the 20 by 20 handle,
// so the circle is smaller than the rectangle reserved for it.
TEST(StylePainting, SliderHandleCircleAndDot)
{
    LargeHandleStyle style;
    QStyleOptionSlider option;
    initOption(option, QRect(0, 0, 20, 22));
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    // An empty range leaves the handle no way to travel, so it sits at the start of the slider and
    // the points below can be absolute.
    option.maximum = 0;
    option.subControls = QStyle::SC_SliderHandle;
    const QRect handle = style.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
    // An assertion that stops the test, because the points listed below mean nothing if the handle
    // is elsewhere or of another size.
    ASSERT_EQ(handle, QRect(0, 0, 20, 20));
    const QImage image = paint(QSize(20, 22), backdrop, [&](QPainter* p) {
        style.drawComplexControl(QStyle::CC_Slider, &option, p);
    });
    const QColor grey(Qt::gray);
    const QColor dot(11, 11, 11);
    struct Point {
        int x, y;
        // On row 10 the pixels at x = 4 and 13 are grey and those at 1 and 16 are background; in
        // column 9 the same holds for y = 5 and 14 against 2 and 17. The points keep clear of the
        // antialiased rims, so exact comparison works.
        QColor expected;
    } const points[] = {
        {9, 10, dot},  {8, 9, dot},  {4, 10, grey}, {13, 10, grey}, {9, 5, grey},  {9, 14, grey},
        {1, 10, backdrop}, {16, 10, backdrop}, {9, 2, backdrop}, {9, 17, backdrop},
    };
    for (const Point& pt : points)
        EXPECT_EQ(image.pixelColor(pt.x, pt.y), pt.expected) << pt.x << "," << pt.y;
    // Any state looks the same.
    option.state |= QStyle::State_MouseOver | QStyle::State_Sunken;
    option.activeSubControls = QStyle::SC_SliderHandle;
    // Compares the whole image, so a hover or pressed effect outside the sampled points would be
    // noticed too.
    EXPECT_EQ(paint(QSize(20, 22), backdrop, [&](QPainter* p) { style.drawComplexControl(QStyle::CC_Slider, &option, p); }), image);
}

TEST(StylePainting, SliderGrooveFillEndsAtTheHandle)
{
    DarkFusionStyle style;
    QStyleOptionSlider option;
    initOption(option, QRect(0, 0, 200, 20));
    option.orientation = Qt::Horizontal;
    option.minimum = 0;
    option.maximum = 100;
    option.sliderPosition = option.sliderValue = 50;
    // Leaves the handle out of the painting, so the groove can be sampled where the handle would
    // otherwise cover it. The handle's rectangle is still used to find where the fill ends.
    option.subControls = QStyle::SC_SliderGroove;
    const QRect handle = style.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle);
    const QRect groove = style.subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove);
    // Black replaces the usual backdrop because that colour's blue of 50 is already above the
    // limit of 40 set for the unfilled part of the groove.
    const QImage image = paint(option.rect.size(), Qt::black, [&](QPainter* p) {
        style.drawComplexControl(QStyle::CC_Slider, &option, p);
    });
    const int y = groove.center().y();
    // With the value at 50 of 100 the handle is near the middle. Three pixels left of it lies in
    // the blue fill; five pixels right of its left edge is past the fill's end but still under the
    // handle, so a fill running on beneath the handle would fail.
    const QColor before = image.pixelColor(handle.left() - 3, y);
    const QColor after = image.pixelColor(handle.left() + 5, y);
    EXPECT_GT(before.blue(), 150) << before.name().toStdString();
    EXPECT_GT(before.blue(), before.red() + 80);
    EXPECT_LT(after.blue(), 40) << after.name().toStdString();
}

TEST(StylePainting, SliderTickMarksFallBackToThePageStep)
{
    DarkFusionStyle style;
    // Counts the columns of row 3 that differ from the background. This equals the number of ticks
    // as long as a tick is one column wide and no two share a column.
    auto ticks = [&](int width, int tickInterval, int maximum) {
        QStyleOptionSlider option;
        initOption(option, QRect(0, 0, width, 24));
        option.orientation = Qt::Horizontal;
        option.tickPosition = QSlider::TicksAbove;
        option.minimum = 0;
        option.maximum = maximum;
        option.tickInterval = tickInterval;
        option.singleStep = 1;
        option.pageStep = 10;
        option.subControls = QStyle::SC_SliderTickmarks;
        const QImage image = paint(option.rect.size(), backdrop, [&](QPainter* p) { style.drawComplexControl(QStyle::CC_Slider, &option, p); });
        int columns = 0;
        for (int x = 0; x < width; ++x)
            columns += image.pixelColor(x, 3) != backdrop;
        return columns;
    };
    // One step of 100 is under 3 pixels on 120 pixels: a tick per page step, 0 to 100.
    EXPECT_EQ(ticks(120, 0, 100), 11);
    // Interval 1 on a wide slider: one tick per value, ending at the maximum.
    EXPECT_EQ(ticks(400, 1, 10), 11);
    // An interval of 5 from 0 to 10 gives ticks at 0, 5 and 10; the page step of 10 would give
    // two.
    EXPECT_EQ(ticks(400, 5, 10), 3);
}

TEST(StylePainting, PushButtonPanels)
{
    DarkFusionStyle style;
    // Drops panels cached earlier in the process, so the images below come from the drawing code
    // as this test runs it.
    QPixmapCache::clear();
    auto draw = [&](QStyle::State state, QStyleOptionButton::ButtonFeatures features, const QColor& window) {
        QStyleOptionButton option;
        initOption(option, QRect(0, 0, 60, 24), QStyle::State_Enabled | state);
        option.features = features;
        option.palette.setColor(QPalette::Window, window);
        return paint(QSize(60, 24), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_PanelButtonCommand, &option, p); });
    };
    const QColor w1(31, 33, 38);
    const QColor w2(60, 40, 30);
    // Pressed: fixed greys whatever the palette (apart from the bottom highlight line).
    const QImage down1 = draw(QStyle::State_Sunken, {}, w1);
    const QImage down2 = draw(QStyle::State_Sunken, {}, w2);
    EXPECT_EQ(down1.pixelColor(30, 12), down2.pixelColor(30, 12));
    // The pressed face is darker than the Window red of 31, while the raised face checked below is
    // lighter than it.
    EXPECT_LE(down1.pixelColor(30, 12).red(), 24);
    // Raised: the face follows the Window colour.
    const QImage up1 = draw({}, {}, w1);
    const QImage up2 = draw({}, {}, w2);
    EXPECT_NE(up1.pixelColor(30, 12), up2.pixelColor(30, 12));
    EXPECT_GT(up1.pixelColor(30, 12).red(), w1.red());

    // Flat and not pressed: nothing, or for the default button only the black cut-corner outline.
    EXPECT_TRUE(untouched(draw({}, QStyleOptionButton::Flat, w1)));
    const QImage flatDefault = draw({}, QStyleOptionButton::Flat | QStyleOptionButton::DefaultButton, w1);
    // The outline's top edge is on row 1 and its left edge in column 0. The corner pixel (0, 1)
    // stays background while (1, 2) is black, which is the diagonal cut; the middle at (30, 12)
    // shows that nothing is filled.
    EXPECT_EQ(flatDefault.pixelColor(30, 1), QColor(Qt::black));
    EXPECT_EQ(flatDefault.pixelColor(0, 12), QColor(Qt::black));
    EXPECT_EQ(flatDefault.pixelColor(0, 1), backdrop);
    EXPECT_EQ(flatDefault.pixelColor(1, 2), QColor(Qt::black));
    EXPECT_EQ(flatDefault.pixelColor(30, 12), backdrop);

    // One cache entry per state, palette and size.
    QPixmapCache::clear();
    // Reset after the earlier drawings and right before the two identical ones, so the counters
    // cover just these: the first paint misses and stores the panel, the second finds it.
    StyleHelper::resetCacheCounters();
    QStyleOptionButton option;
    initOption(option, QRect(0, 0, 60, 24));
    paint(QSize(60, 24), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_PanelButtonCommand, &option, p); });
    paint(QSize(60, 24), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_PanelButtonCommand, &option, p); });
    EXPECT_EQ(StyleHelper::cacheCounters().misses, 1u);
    EXPECT_EQ(StyleHelper::cacheCounters().hits, 1u);
}

TEST(StylePainting, SmallPrimitives)
{
    DarkFusionStyle style;
    // Arrows: a rectangle 1 pixel wide draws nothing; a header sorted up shows a down arrow.
    QStyleOption arrow;
    initOption(arrow, QRect(0, 0, 1, 16));
    // The image is wider than the 1-pixel rectangle, so ink that spilled beside it would be seen
    // as well.
    EXPECT_TRUE(untouched(paint(QSize(16, 16), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, p); })));
    arrow.rect = QRect(0, 0, 16, 16);
    const QImage down = paint(QSize(16, 16), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, p); });
    QStyleOptionHeader header;
    initOption(header, QRect(0, 0, 16, 16));
    header.sortIndicator = QStyleOptionHeader::SortUp;
    const QImage sorted = paint(QSize(16, 16), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &header, p); });
    auto widthOfRow = [](const QImage& image, int y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) != backdrop;
        return n;
    };
    // Finds the first row with ink from the top, or from the bottom when firstRow is false, and
    // gives -1 if the image has none. Callers check for -1 before they use the row as a pixel
    // coordinate.
    auto inked = [&](const QImage& image, bool firstRow) {
        for (int i = 0; i < image.height(); ++i) {
            const int y = firstRow ? i : image.height() - 1 - i;
            if (widthOfRow(image, y))
                return y;
        }
        return -1;
    };
    // An arrow that points down has its wide base on top and its tip below, so the first inked row
    // must be wider than the last.
    for (const QImage* image : {&down, &sorted}) {
        const int top = inked(*image, true);
        const int bottom = inked(*image, false);
        ASSERT_GE(top, 0);
        EXPECT_GT(widthOfRow(*image, top), widthOfRow(*image, bottom)) << "arrow points down";
    }
    header.sortIndicator = QStyleOptionHeader::None;
    EXPECT_TRUE(untouched(paint(QSize(16, 16), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &header, p); })));

    // Line-edit panels: nothing without a line width; the search field is rounder and darker.
    QStyleOptionFrame frame;
    initOption(frame, QRect(0, 0, 60, 22));
    frame.lineWidth = 0;
    EXPECT_TRUE(untouched(paint(QSize(60, 22), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_PanelLineEdit, &frame, p); })));
    frame.lineWidth = 1;
    QLineEdit plain;
    SearchFieldLookalike search;
    ASSERT_TRUE(search.inherits("SearchLineEdit"));
    // Both calls share one frame option and differ only in the widget passed, so a difference
    // between the images comes from the class name check.
    const QImage field = paint(QSize(60, 22), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_PanelLineEdit, &frame, p, &plain); });
    const QImage searchField = paint(QSize(60, 22), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_PanelLineEdit, &frame, p, &search); });
    const QColor w = frame.palette.window().color();
    // The fill is derived from the Window colour by subtracting the same amount from each channel:
    // a Window red of 31 would give 25 here and 16 for the search field. The palette's channels
    // must be at least 15, or the expected colour is not valid.
    EXPECT_EQ(field.pixelColor(30, 11), QColor(w.red() - 6, w.green() - 6, w.blue() - 6));
    EXPECT_EQ(searchField.pixelColor(30, 11), QColor(w.red() - 15, w.green() - 15, w.blue() - 15));
    EXPECT_EQ(field.pixelColor(2, 3), field.pixelColor(30, 11)) << "radius 3 leaves (2, 3) inside";
    EXPECT_NE(searchField.pixelColor(2, 3), searchField.pixelColor(30, 11)) << "radius 9 cuts (2, 3) off";

    // A tool tip is a grey box with a black border.
    QStyleOption tip;
    initOption(tip, QRect(0, 0, 30, 20));
    const QImage tipImage = paint(QSize(30, 20), backdrop, [&](QPainter* p) { style.drawPrimitive(QStyle::PE_PanelTipLabel, &tip, p); });
    EXPECT_EQ(tipImage.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(tipImage.pixelColor(29, 19), QColor(Qt::black));
    EXPECT_EQ(tipImage.pixelColor(15, 10), QColor(Qt::gray));

    // A 1-pixel splitter handle draws nothing; empty item text leaves the pen alone.
    QStyleOption splitter;
    initOption(splitter, QRect(0, 0, 1, 40), QStyle::State_Horizontal);
    EXPECT_TRUE(untouched(paint(QSize(4, 40), backdrop, [&](QPainter* p) { style.drawControl(QStyle::CE_Splitter, &splitter, p); })));
    paint(QSize(4, 4), backdrop, [&](QPainter* p) {
        p->setPen(QPen(Qt::green, 3));
        style.drawItemText(p, QRect(0, 0, 4, 4), 0, darkPalette(), true, QString(), QPalette::ButtonText);
        // Checked inside the callback, while the painter that holds the pen still exists.
        EXPECT_EQ(p->pen().color(), QColor(Qt::green));
    });
}

TEST(StylePainting, TransientScrollBarHasNoArrows)
{
    DarkFusionStyle style;
    QStyleOptionSlider bar;
    initOption(bar, QRect(0, 0, 14, 200));
    bar.orientation = Qt::Vertical;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.pageStep = 50;
    bar.sliderPosition = bar.sliderValue = 0;
    bar.subControls = QStyle::SC_All;
    const QRect slider = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider);
    // Captures bar by reference, so a later call paints with whatever state has been set on it
    // since. The hover check below relies on this.
    auto draw = [&] { return paint(bar.rect.size(), backdrop, [&](QPainter* p) { style.drawComplexControl(QStyle::CC_ScrollBar, &bar, p); }); };
    const QImage image = draw();
    const QColor w = bar.palette.window().color();
    auto shifted = [&](int n) { return QColor(w.red() + n, w.green() + n, w.blue() + n); };
    // The groove and the handle move 5 pixels in from the left.
    EXPECT_EQ(image.pixelColor(2, slider.center().y()), backdrop);
    EXPECT_EQ(image.pixelColor(9, slider.center().y()), shifted(20));
    // The handle is at the top because the position is 0. An arrow button as high as the bar is
    // wide, 14 pixels, would cover rows 186 to 199, so row 190 tells groove from button.
    EXPECT_EQ(image.pixelColor(9, 190), shifted(-12)) << "groove below the handle, no arrow button";
    bar.state |= QStyle::State_MouseOver;
    EXPECT_EQ(draw().pixelColor(9, slider.center().y()), shifted(40));
}

// A style derived from the dark one that keeps its scroll bars permanent.
class PermanentScrollBarStyle : public DarkFusionStyle {
public:
    // Turning off this one hint is enough to bring back arrow buttons and a full-width handle,
    // provided the base style asks styleHint virtually instead of assuming its own answer.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return 0;
        return DarkFusionStyle::styleHint(hint, option, widget, returnData);
    }
};

TEST(StylePainting, PermanentScrollBarHasTintedArrows)
{
    PermanentScrollBarStyle style;
    QStyleOptionSlider bar;
    initOption(bar, QRect(0, 0, 14, 200));
    bar.orientation = Qt::Vertical;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.pageStep = 50;
    // Puts the handle midway, clear of the buttons at both ends, so the green count in its
    // rectangle cannot pick up an arrow.
    bar.sliderPosition = bar.sliderValue = 50;
    bar.subControls = QStyle::SC_All;
    bar.palette.setColor(QPalette::WindowText, QColor(0, 255, 0));
    EXPECT_EQ(style.pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap), 0);
    const QImage image = paint(bar.rect.size(), backdrop, [&](QPainter* p) { style.drawComplexControl(QStyle::CC_ScrollBar, &bar, p); });
    const QRect subLine = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSubLine);
    const QRect addLine = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarAddLine);
    // The green count of an empty rectangle is 0, so a missing button is reported here rather than
    // as an arrow of the wrong colour.
    ASSERT_FALSE(subLine.isEmpty());
    // Counts pixels with green above 120 and red below 100. The backdrop has no green, and a grey
    // has equal channels and so cannot meet both limits; what remains is ink tinted by the
    // WindowText colour set above.
    auto greenIn = [&](const QRect& r) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += image.pixelColor(x, y).green() > 120 && image.pixelColor(x, y).red() < 100;
        return n;
    };
    EXPECT_GT(greenIn(subLine), 2) << "up arrow in the WindowText colour";
    EXPECT_GT(greenIn(addLine), 2) << "down arrow";
    const QRect slider = style.subControlRect(QStyle::CC_ScrollBar, &bar, QStyle::SC_ScrollBarSlider);
    EXPECT_EQ(greenIn(slider), 0);
    EXPECT_NE(image.pixelColor(2, slider.center().y()), backdrop) << "full-width handle";
}

TEST(StylePainting, ComboAndSpinBoxes)
{
    DarkFusionStyle style;
    QPixmapCache::clear();
    QStyleOptionComboBox combo;
    initOption(combo, QRect(0, 0, 100, 24));
    combo.subControls = QStyle::SC_All;
    auto drawCombo = [&] { return paint(QSize(100, 24), backdrop, [&](QPainter* p) { style.drawComplexControl(QStyle::CC_ComboBox, &combo, p); }); };
    const QImage plain = drawCombo();
    combo.editable = true;
    // The image is not needed; the call is made so that the editable variant enters the pixmap
    // cache.
    drawCombo();
    // Must be built from the same option and size that were painted, or the lookups below would
    // search under another name. The suffixes tell the variants apart.
    const QString key = StyleHelper::uniqueName("combobox", &combo, combo.rect.size());
    QPixmap cached;
    EXPECT_TRUE(QPixmapCache::find(key + "-enabled", &cached));
    EXPECT_TRUE(QPixmapCache::find(key + "-editable-enabled", &cached)) << "editable and not editable are cached apart";
    // The triangle: 4 to 12 pixels left of the arrow's right edge.
    combo.editable = false;
    // Asked after editable is switched back, because the image named plain was painted from the
    // option that is not editable.
    const QRect arrow = style.subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxArrow);
    // Gives the row of the triangle: for an arrow rectangle 24 high m is 10 and the probes are on
    // row 12. Eight pixels from the right edge is the middle of the triangle, fourteen is two
    // pixels beyond its left end.
    const int m = arrow.height() / 2 - 2;
    EXPECT_EQ(plain.pixelColor(arrow.right() - 8, m + 2), combo.palette.buttonText().color());
    EXPECT_NE(plain.pixelColor(arrow.right() - 14, m + 2), combo.palette.buttonText().color());

    // A spin box without a frame: only the separator and the arrows; at its maximum the up arrow
    // is the arrow colour blended half with the Button colour.
    QStyleOptionSpinBox spin;
    initOption(spin, QRect(0, 0, 80, 24));
    spin.frame = false;
    spin.buttonSymbols = QAbstractSpinBox::UpDownArrows;
    spin.subControls = QStyle::SC_All;
    // Leaving out StepUpEnabled is how a spin box at its maximum describes itself to the style.
    spin.stepEnabled = QAbstractSpinBox::StepDownEnabled;
    const QImage image = paint(QSize(80, 24), backdrop, [&](QPainter* p) { style.drawComplexControl(QStyle::CC_SpinBox, &spin, p); });
    EXPECT_EQ(image.pixelColor(30, 12), backdrop);
    const QRect up = style.subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxUp);
    EXPECT_NE(image.pixelColor(up.left(), up.center().y()), backdrop) << "separator";
    // Returns the highest red in a button. The scan starts one column in, because the first column
    // holds the separator, which could otherwise be mistaken for the arrow.
    auto brightest = [&](const QRect& r) {
        int best = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left() + 1; x <= r.right(); ++x)
                best = std::max(best, image.pixelColor(x, y).red());
        return best;
    };
    const QRect down = style.subControlRect(QStyle::CC_SpinBox, &spin, QStyle::SC_SpinBoxDown);
    const int enabledArrow = brightest(down);
    const int disabledArrow = brightest(up);
    EXPECT_GT(enabledArrow, disabledArrow + 20);
    // The disabled arrow must still be visible: its red has to exceed 60, the backdrop's 50 plus
    // 10.
    EXPECT_GT(disabledArrow, backdrop.red() + 10);

    // Hovering draws nothing extra; pressing the down button darkens its edges.
    spin.frame = true;
    spin.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    auto drawSpin = [&] { return paint(QSize(80, 24), backdrop, [&](QPainter* p) { style.drawComplexControl(QStyle::CC_SpinBox, &spin, p); }); };
    const QImage normal = drawSpin();
    spin.state |= QStyle::State_MouseOver;
    spin.activeSubControls = QStyle::SC_SpinBoxUp;
    EXPECT_EQ(drawSpin(), normal);
    // Assigned rather than added, so the hover flag is gone and the difference from the normal
    // image is due to the press.
    spin.state = QStyle::State_Enabled | QStyle::State_Sunken;
    spin.activeSubControls = QStyle::SC_SpinBoxDown;
    EXPECT_NE(drawSpin(), normal);
}

TEST(StylePainting, ProgressBarsAndMenuItems)
{
    DarkFusionStyle style;
    QStyleOptionProgressBar bar;
    initOption(bar, QRect(0, 0, 120, 16));
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = 0;
    auto drawContents = [&] { return paint(QSize(120, 16), backdrop, [&](QPainter* p) { style.drawControl(QStyle::CE_ProgressBarContents, &bar, p); }); };
    EXPECT_TRUE(untouched(drawContents())) << "progress at the minimum shows only the groove";
    // Busy bar: full length with diagonal stripes.
    bar.maximum = 0;
    const QImage busy = drawContents();
    int changes = 0;
    // Counts colour changes between neighbours along the middle row, leaving out the ends. About
    // 116 pixels hold some five stripes of 22, each with two edges, so the limit of 6 leaves room
    // for how the stripes fall.
    for (int x = 2; x < 118; ++x)
        changes += busy.pixelColor(x, 8) != busy.pixelColor(x - 1, 8);
    EXPECT_GE(changes, 6) << "stripes 22 pixels apart";
    EXPECT_EQ(busy, drawContents()) << "the stripes do not move";
    // Maximum below minimum divides by 1, never by zero or a negative span.
    bar.minimum = 10;
    bar.maximum = 5;
    bar.progress = 7;
    // No pixels are compared here; the span of 5 - 10 = -5 just has to be handled so that the call
    // returns.
    drawContents();

    // A selected menu item gets no background: the pixels away from the text stay the menu's.
    QStyleOptionMenuItem item;
    initOption(item, QRect(0, 0, 160, 24), QStyle::State_Enabled | QStyle::State_Selected);
    item.menuItemType = QStyleOptionMenuItem::Normal;
    item.text = QStringLiteral("Snapshot");
    item.font = pinnedFont();
    item.maxIconWidth = 0;
    const QImage selected = paint(QSize(160, 24), backdrop, [&](QPainter* p) { style.drawControl(QStyle::CE_MenuItem, &item, p); });
    EXPECT_EQ(selected.pixelColor(150, 12), backdrop);
    EXPECT_EQ(selected.pixelColor(2, 2), backdrop);
    // Looks for one orange pixel instead of a fixed place, since glyph positions depend on the
    // font. (200, 90, 20) would count; white fails on blue and the backdrop fails on red. The
    // loops stop at the first match.
    bool highlighted = false;
    for (int x = 0; x < 160 && !highlighted; ++x)
        for (int y = 0; y < 24 && !highlighted; ++y) {
            const QColor c = selected.pixelColor(x, y);
            highlighted = c.red() > 150 && c.green() > 50 && c.green() < 130 && c.blue() < 40;
        }
    EXPECT_TRUE(highlighted) << "selected text in the highlighted-text colour";
}

} // namespace

namespace {

TEST(StylePainting, NullOptionsAndEmptyRectanglesDrawNothing)
{
    DarkFusionStyle style;
    QImage image = paint(QSize(8, 8), backdrop, [&](QPainter* p) {
        // The loops run through the element values as consecutive integers, from the first to the
        // last named one, so each branch of the style gets a null option.
        for (int e = QStyle::PE_Frame; e <= QStyle::PE_PanelMenu; ++e)
            style.drawPrimitive(QStyle::PrimitiveElement(e), nullptr, p);
        for (int e = QStyle::CE_PushButton; e <= int(QStyle::CE_ShapedFrame); ++e)
            style.drawControl(QStyle::ControlElement(e), nullptr, p);
        for (int c = QStyle::CC_SpinBox; c <= int(QStyle::CC_MdiControls); ++c)
            style.drawComplexControl(QStyle::ComplexControl(c), nullptr, p);
        // Wrong option kinds draw nothing either.
        QStyleOption plain;
        initOption(plain, QRect(0, 0, 8, 8));
        for (auto c : {QStyle::CC_SpinBox, QStyle::CC_ComboBox, QStyle::CC_Slider, QStyle::CC_Dial, QStyle::CC_TitleBar}) {
            // Its type field says complex option and not spin box, combo box or slider, so
            // qstyleoption_cast to the concrete kind gives null. Code that used a plain
            // static_cast would read members this object does not have.
            QStyleOptionComplex complex;
            initOption(complex, QRect(0, 0, 8, 8));
            style.drawComplexControl(c, &complex, p);
        }
        for (auto e : {QStyle::CE_TabBarTabShape, QStyle::CE_MenuItem, QStyle::CE_HeaderSection, QStyle::CE_RubberBand,
                       QStyle::CE_ProgressBarContents, QStyle::CE_ComboBoxLabel})
            style.drawControl(e, &plain, p);
    });
    EXPECT_TRUE(untouched(image));
    EXPECT_TRUE(style.subElementRect(QStyle::SE_ProgressBarGroove, nullptr).isNull());

    // Controls of no size paint nothing and leave no empty pixmaps behind.
    image = paint(QSize(8, 8), backdrop, [&](QPainter* p) {
        QStyleOptionSpinBox spin;
        // A default QRect has width and height 0. Together with SC_All below, this sends the size
        // of zero through the code for each part of the control.
        initOption(spin, QRect());
        spin.subControls = QStyle::SC_All;
        style.drawComplexControl(QStyle::CC_SpinBox, &spin, p);
        QStyleOptionComboBox combo;
        initOption(combo, QRect());
        combo.subControls = QStyle::SC_All;
        style.drawComplexControl(QStyle::CC_ComboBox, &combo, p);
        QStyleOptionSlider slider;
        initOption(slider, QRect());
        slider.subControls = QStyle::SC_All;
        style.drawComplexControl(QStyle::CC_Slider, &slider, p);
        // Qt describes a dial with QStyleOptionSlider too, so the same option serves both
        // controls.
        style.drawComplexControl(QStyle::CC_Dial, &slider, p);
        QStyleOptionButton button;
        initOption(button, QRect());
        style.drawPrimitive(QStyle::PE_PanelButtonCommand, &button, p);
    });
    EXPECT_TRUE(untouched(image));
}

} // namespace
