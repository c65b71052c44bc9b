// Derived colours and control elements of the dark style whose colour or presence is the point.
#include "StyleTestSupport.h"

#include "libwidgets/style/StyleColors.h"

#include <QPushButton>
#include <QStyleOption>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace styletest;

namespace {

// Checks colours by calling StyleColors directly, then paints single control elements of
// DarkFusionStyle into small images and judges the pixels. Button text is judged by counting
// pixels near a colour, while headers and bars are judged at chosen points. The header and bar
// images start out filled with this purple, so a pixel that still equals it was left untouched by
// the style. Each picture comes from a style option filled by hand, and some also depend on the
// widget passed along.
const QColor backdrop(50, 0, 50);

// Counts pixels whose red, green and blue each differ from the colour by less than 30, which
// admits slight antialiasing but not half-blended edges. Against (0, 255, 0), a pixel (0, 230, 0)
// counts and (0, 200, 0) does not.
int countNear(const QImage& image, const QColor& colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30
                && std::abs(c.blue() - colour.blue()) < 30;
        }
    return n;
}

TEST(StyleColours, DerivedColours)
{
    QPalette palette = darkPalette();
    EXPECT_EQ(StyleColors::buttonFaceColor(palette).rgba(), QColor(72, 72, 72).rgba()) << "Button (60, 60, 60): gray 60, k 20";
    EXPECT_EQ(StyleColors::outlineColor(palette), palette.window().color().darker(140));
    // A window brush made from a pixmap has no single colour to darken, so the outline falls back
    // to a fixed translucent black.
    palette.setBrush(QPalette::Window, QBrush(QPixmap(4, 4)));
    EXPECT_EQ(StyleColors::outlineColor(palette), QColor(0, 0, 0, 160)) << "textured window";

    QPalette white;
    white.setColor(QPalette::Highlight, QColor(255, 255, 255));
    white.setColor(QPalette::HighlightedText, QColor(1, 2, 3));
    // White darkened to 204 still has lightness 204, which is then brought down to 160. The value
    // is built with setHsl because QColor equality also compares the colour model, so an equal
    // grey made from RGB would not match.
    QColor expected(204, 204, 204);
    expected.setHsl(expected.hue(), expected.saturation(), 160, 255);
    EXPECT_EQ(StyleColors::focusOutlineColor(white), expected);
    EXPECT_EQ(StyleColors::focusOutlineColor(white).lightness(), 160);

    // The factor is the first colour's share in percent. Green: 50 * 60 / 100 + 150 * 40 / 100 =
    // 30 + 60 = 90; blue: 0 + 255 * 40 / 100 = 102.
    const QColor blended = StyleColors::blendColors(QColor(100, 50, 0, 220), QColor(0, 150, 255), 60);
    EXPECT_EQ(blended, QColor(60, 90, 102, 220)) << "integer quotients, first colour's alpha";
}

// Checked or pressed buttons draw their text in HighlightedText, others in ButtonText. The two
// roles get red and green so that the count tells which one was used.
TEST(StyleControls, PushButtonTextRole)
{
    DarkFusionStyle style;
    QStyleOptionButton option;
    initOption(option, QRect(0, 0, 80, 24));
    option.text = QStringLiteral("MMMM");
    option.palette.setColor(QPalette::ButtonText, Qt::green);
    option.palette.setColor(QPalette::HighlightedText, Qt::red);
    // Captures the option by reference, so later changes to its state show up in the next picture.
    auto draw = [&](const QWidget* widget) {
        return paint(QSize(80, 24), Qt::black, [&](QPainter* p) { style.drawControl(QStyle::CE_PushButtonLabel, &option, p, widget); });
    };
    QPushButton button;
    button.setCheckable(true);
    button.setChecked(true);
    // The option itself is never given State_On here, so the red text comes from asking the
    // widget; the same option drawn without a widget gives green.
    const QImage checked = draw(&button);
    EXPECT_GT(countNear(checked, Qt::red), 10);
    EXPECT_EQ(countNear(checked, Qt::green), 0);
    const QImage plain = draw(nullptr);
    EXPECT_GT(countNear(plain, Qt::green), 10);
    EXPECT_EQ(countNear(plain, Qt::red), 0);
    button.setChecked(false);
    EXPECT_EQ(countNear(draw(&button), Qt::red), 0);
    // The pressed state is read from the option, and it applies although the button is now
    // unchecked.
    option.state |= QStyle::State_Sunken;
    EXPECT_GT(countNear(draw(&button), Qt::red), 10) << "pressed";

    // The text is centred in the rectangle ended 2 pixels higher.
    option.state = QStyle::State_Enabled;
    const QImage raised = paint(QSize(80, 24), Qt::black, [&](QPainter* p) {
        style.drawItemText(p, QRect(0, 0, 80, 22), Qt::AlignCenter | Qt::TextShowMnemonic, option.palette, true,
                           option.text, QPalette::ButtonText);
    });
    EXPECT_EQ(draw(nullptr), raised);
    // Shows that the two rectangles really place the text differently; without it, the equality
    // above could hold for a style that does not raise the text.
    const QImage centred = paint(QSize(80, 24), Qt::black, [&](QPainter* p) {
        style.drawItemText(p, QRect(0, 0, 80, 24), Qt::AlignCenter | Qt::TextShowMnemonic, option.palette, true,
                           option.text, QPalette::ButtonText);
    });
    EXPECT_NE(draw(nullptr), centred);
}

TEST(StyleControls, HeaderSeparatorsToolBarsAndMenuBars)
{
    DarkFusionStyle style;
    auto header = [&](QStyleOptionHeader::SectionPosition position, Qt::Orientation orientation) {
        QStyleOptionHeader option;
        initOption(option, QRect(0, 0, 60, 20));
        option.position = position;
        option.orientation = orientation;
        return paint(QSize(60, 20), backdrop, [&](QPainter* p) { style.drawControl(QStyle::CE_HeaderSection, &option, p); });
    };
    const QImage middle = header(QStyleOptionHeader::Middle, Qt::Horizontal);
    const QImage end = header(QStyleOptionHeader::End, Qt::Horizontal);
    const QImage only = header(QStyleOptionHeader::OnlyOneSection, Qt::Horizontal);
    // Column 59 is the last of the 60 and column 50 lies inside the section. Both are read in row
    // 10, so a top-to-bottom gradient cannot cause the difference.
    EXPECT_NE(middle.pixelColor(59, 10), middle.pixelColor(50, 10)) << "separator at the right";
    EXPECT_EQ(end.pixelColor(59, 10), end.pixelColor(50, 10)) << "last section: no separator";
    EXPECT_EQ(only.pixelColor(59, 10), only.pixelColor(50, 10));
    // The End position, which drops the line in a horizontal header, keeps it in a vertical one.
    const QImage vertical = header(QStyleOptionHeader::End, Qt::Vertical);
    EXPECT_NE(vertical.pixelColor(59, 10), vertical.pixelColor(50, 10)) << "vertical headers: outline at the right";

    // A tool bar outside a main window draws nothing; without a widget it draws.
    QStyleOptionToolBar bar;
    initOption(bar, QRect(0, 0, 80, 24), QStyle::State_Enabled | QStyle::State_Horizontal);
    bar.toolBarArea = Qt::TopToolBarArea;
    QToolBar loose;
    // The tool bar has no parent, so the style finds no main window around it and the backdrop
    // stays visible in the middle.
    const QImage outside = paint(QSize(80, 24), backdrop, [&](QPainter* p) { style.drawControl(QStyle::CE_ToolBar, &bar, p, &loose); });
    EXPECT_EQ(outside.pixelColor(40, 12), backdrop);
    const QImage alone = paint(QSize(80, 24), backdrop, [&](QPainter* p) { style.drawControl(QStyle::CE_ToolBar, &bar, p); });
    EXPECT_NE(alone.pixelColor(40, 12), backdrop);

    // The empty part of a menu bar: the Window colour with a line along the bottom.
    QStyleOption empty;
    initOption(empty, QRect(0, 0, 80, 24));
    const QImage menuBar = paint(QSize(80, 24), backdrop, [&](QPainter* p) { style.drawControl(QStyle::CE_MenuBarEmptyArea, &empty, p); });
    const QPalette& palette = empty.palette;
    EXPECT_EQ(menuBar.pixelColor(40, 12), palette.window().color());
    // Row 23 is the last of the 24. The line mixes 60 percent of the darkened Window colour with
    // 40 percent of the lightened outline colour.
    EXPECT_EQ(menuBar.pixelColor(40, 23),
              StyleColors::blendColors(palette.window().color().darker(120), StyleColors::outlineColor(palette).lighter(140), 60));
}

} // namespace
