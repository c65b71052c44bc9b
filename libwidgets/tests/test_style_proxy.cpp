// The proxy style: transient scroll bars, the yellow empty menu area, numbered menu badges.
#include "StyleTestSupport.h"

#include "libwidgets/style/DarkProxyStyle.h"

#include <QMenu>
#include <QStyleOption>
#include <gtest/gtest.h>

using namespace styletest;

namespace {

// Records the menu items the wrapped style is asked to draw.
class RecordingStyle : public QCommonStyle {
public:
    // Paints nothing, so whatever appears in the test images was drawn by the proxy itself. The
    // text and rectangle are kept as they arrive, after the proxy has changed them.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override
    {
        if (element == CE_MenuItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                texts.append(item->text);
                rects.append(item->rect);
            }
    }
    // Answers 0 for transient scroll bars, the opposite of what the proxy must report. A proxy
    // that merely forwarded the question would then fail.
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override
    {
        if (hint == SH_ScrollBar_Transient)
            return 0;
        return QCommonStyle::styleHint(hint, option, widget, returnData);
    }
    // Mutable because drawControl is const in QStyle and still has to record.
    mutable QStringList texts;
    mutable QList<QRect> rects;
};

TEST(StyleProxy, TransientScrollBarsWhateverTheBase)
{
    for (const char* key : {"Fusion", "Windows"}) {
        DarkProxyStyle style(QString::fromLatin1(key));
        EXPECT_EQ(style.styleHint(QStyle::SH_ScrollBar_Transient), 1) << key;
    }
    // Not deleted here: setBaseStyle hands the style over to the proxy, as QProxyStyle does.
    auto* base = new RecordingStyle;
    DarkProxyStyle wrapped(QStringLiteral("Fusion"));
    wrapped.setBaseStyle(base);
    EXPECT_EQ(wrapped.styleHint(QStyle::SH_ScrollBar_Transient), 1);
}

TEST(StyleProxy, MenuBadgesAndStrippedTexts)
{
    auto* base = new RecordingStyle;
    DarkProxyStyle style(QStringLiteral("Fusion"));
    style.setBaseStyle(base);
    // A marker is an ampersand, a number and a semicolon in front of the text. The wrapped style
    // must get the text without the marker and without the shortcut after the tab, so
    // "&3;Record\tCtrl+R" arrives as "Record".
    struct Case {
        const char* text;
        const char* shown;
        bool digitInBadge;
    } const cases[] = {
        {"&3;Record\tCtrl+R", "Record", true},
        {"&12;Stream", "Stream", false},
        {"Snapshot", "Snapshot", false},
    };
    const QRect itemRect(0, 0, 160, 22);
    QImage badges[3];
    for (int i = 0; i < 3; ++i) {
        QStyleOptionMenuItem item;
        initOption(item, itemRect);
        item.menuItemType = QStyleOptionMenuItem::Normal;
        item.text = QString::fromLatin1(cases[i].text);
        badges[i] = paint(QSize(160, 22), Qt::black, [&](QPainter* p) { style.drawControl(QStyle::CE_MenuItem, &item, p); });
        // One forwarded call for each item; the assertion also guards the indexing below.
        ASSERT_EQ(base->texts.size(), i + 1);
        EXPECT_EQ(base->texts[i], QString::fromLatin1(cases[i].shown)) << cases[i].text;
        // Only the left edge moves. The badge covers x 1 to 16, so starting at 18 leaves one free
        // column between badge and text.
        EXPECT_EQ(base->rects[i], itemRect.adjusted(18, 0, 0, 0)) << cases[i].text;
        // The blue rounded badge, 16 pixels square at (1, 3).
        EXPECT_EQ(badges[i].pixelColor(3, 10), QColor(Qt::blue)) << cases[i].text;
        EXPECT_EQ(badges[i].pixelColor(1, 3), QColor(Qt::black)) << "rounded corner";
        EXPECT_EQ(badges[i].pixelColor(30, 10), QColor(Qt::black)) << "nothing else drawn by the proxy";
    }
    // Counts light pixels inside the badge square, x 1 to 16 and y 3 to 18. Blue and black both
    // have no red or green, so neither the badge nor the background counts, only the digit does.
    auto whiteIn = [](const QImage& image) {
        int n = 0;
        for (int y = 3; y < 19; ++y)
            for (int x = 1; x < 17; ++x)
                n += image.pixelColor(x, y).red() > 128 && image.pixelColor(x, y).green() > 128;
        return n;
    };
    // A loose lower bound, because the number of pixels in a digit depends on the font.
    EXPECT_GT(whiteIn(badges[0]), 3) << "the digit 3 in the badge";
    EXPECT_EQ(whiteIn(badges[1]), 0) << "two digits: an empty badge";
    EXPECT_EQ(whiteIn(badges[2]), 0) << "no marker: an empty badge";
}

TEST(StyleProxy, EmptyMenuAreaIsYellow)
{
    DarkProxyStyle style(QStringLiteral("Fusion"));
    QMenu menu;
    menu.resize(120, 80);
    QStyleOption option;
    // The option covers just 20 by 20 pixels at (10, 10), yet both far corners of the image must
    // turn yellow: the fill follows the menu's 120 by 80 size, not the option's rectangle.
    initOption(option, QRect(10, 10, 20, 20));
    const QImage image = paint(QSize(120, 80), Qt::black, [&](QPainter* p) {
        style.drawControl(QStyle::CE_MenuEmptyArea, &option, p, &menu);
    });
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(image.pixelColor(119, 79), QColor(Qt::yellow));
}

} // namespace
