// The web-page and chat pages of the Property group worked with keys and the mouse on objects
// of a saved document: Return on an unchanged address records nothing, a new address is one
// step that undo takes back, Interact records no step; the chat's opacity in percent and its
// alpha, a size below the box's range kept until the size box itself changes, one field written
// per control and no undo step.
#include "app/studio/itempages/WebPages.h"
#include "app/tests/ItemPageFixture.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetstudio/media/ChatEditor.h"
#include "libkinetstudio/media/WebBrowserEditor.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QLineEdit>

namespace {

const char* const kDocument =
    "new\n"
    "create WebBrowser - Page {\"displayType\":true,\"size\":[-160,-90,320,180],\"position\":[300,300]}\n"
    "create Chat - Talk {\"displayType\":true,\"position\":[800,300]}\n";

class BrowserPage : public ItemPageStudio<BrowserProperty> {
protected:
    QString documentScript() const override { return kDocument; }
    static QString address(KStudio::WebBrowserEditor* page) { return page->mediaPreset().mediaInfo()->url; }
    void enter(const QString& text)
    {
        page->webUrl->setFocus();
        page->webUrl->selectAll();
        QTest::keyClicks(page->webUrl, text);
        QTest::keyClick(page->webUrl, Qt::Key_Return);
    }
};

class ChatPage : public ItemPageStudio<ChatProperty> {
protected:
    QString documentScript() const override { return kDocument; }
};

} // namespace

TEST_F(BrowserPage, ReturnOnTheSameAddressRecordsNothingAndANewOneIsOneStep)
{
    auto* web = object<KStudio::WebBrowserEditor>("Page");
    choose(web);
    EXPECT_EQ(page->webUrl->text(), address(web));
    const QString before = address(web);
    const int steps = undo()->position();
    QTest::keyClick(page->webUrl, Qt::Key_Return);
    EXPECT_EQ(undo()->position(), steps);

    enter("news"); // written as typed: no scheme is added
    EXPECT_EQ(address(web), "news");
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), web->name() + "'s browser change");
    undo()->undo();
    EXPECT_EQ(address(web), before);
}

TEST_F(BrowserPage, InteractRecordsNoStep)
{
    auto* web = object<KStudio::WebBrowserEditor>("Page");
    choose(web);
    const int steps = undo()->position();
    QTest::mouseClick(page->interact, Qt::LeftButton);
    EXPECT_EQ(undo()->position(), steps);
    EXPECT_FALSE(panel->isSignalBlocked());
}

TEST_F(ChatPage, OpacityIsStoredAsAlphaAndShownBackInPercent)
{
    auto* chat = object<KStudio::ChatEditor>("Talk");
    choose(chat);
    struct Case {
        int percent;
        int alpha;
    } cases[] = {{50, 127}, {100, 254}, {20, 51}, {0, 0}};
    const int steps = undo()->position();
    for (const Case& c : cases) {
        type(page->chatMsgOpacity, c.percent);
        const QColor stored = chat->chatPreset().messageColor;
        EXPECT_EQ(stored.alpha(), c.alpha) << c.percent;
        EXPECT_EQ(stored.rgb(), page->chatMgsColor->color().rgb());
        page->updateObject(chat);
        EXPECT_EQ(page->chatMsgOpacity->value(), c.percent);
    }
    EXPECT_EQ(ChatProperty::percentOf(255), 100);
    EXPECT_EQ(undo()->position(), steps) << "chat changes are no undo steps";
}

TEST_F(ChatPage, ASizeBelowTheBoxIsKeptUntilTheSizeBoxChanges)
{
    auto* chat = object<KStudio::ChatEditor>("Talk");
    ChatPreset small = chat->chatPreset();
    small.fontSize = 10;
    small.hideUserIcon = true;
    chat->setChatPreset(small);
    choose(chat);
    EXPECT_EQ(page->chatFontSize->value(), 14);
    EXPECT_TRUE(page->chatHideUserIcon->isChecked());
    EXPECT_FALSE(page->chatHideWebIcon->isChecked());
    QTest::mouseClick(page->chatYoutube, Qt::LeftButton);
    EXPECT_EQ(chat->chatPreset().fontSize, 10);
    EXPECT_FALSE(chat->chatPreset().showYouTube);
    EXPECT_TRUE(chat->chatPreset().showTwitch);
    type(page->chatFontSize, 20);
    EXPECT_EQ(chat->chatPreset().fontSize, 20);
}
