// The chat panel with chat readers registered in the streaming manager: what the view shows for
// a table of messages (logo, author picture, emoticons by prefix, a last-word emoticon, an empty
// body), viewers' names and colours shown as text, the last 500 messages kept, the streaming
// manager's buffer of 20, and Return and "SEND" reaching only ticked, connected readers.
#include "app/contents/ChatWidget.h"
#include "app/outputs/StreamingManager.h"
#include "app/project/ProjectManager.h"
#include "app/tests/AppTestSupport.h"
#include "app/outputs/providers/ChatProvider.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QTextImageFormat>
#include <gtest/gtest.h>

#include <memory>

using apptest::TempHome;

namespace {
// Delivers messages through chat providers and compares what the panel's text document holds
// afterwards, and types lines into the panel to see which providers they reach. The fixture lists
// four providers in the streaming manager before it binds the panel, so the binding finds them.
// From then on deliver() carries a message towards the view and chatSendMessage() records what
// comes back. Two helpers flatten the document into strings and colour names, which lets a table
// state the whole expected line.
class ProviderDouble : public ChatProvider {
public:
    // Sets the base class's connected flag directly, so a provider counts as connected or not from
    // the start without any sign-in.
    ProviderDouble(const QString& name, bool connected) : ChatProvider(name) { m_connected = connected; }
    void chatSendMessage(const QString& text) override { sent << text; }
    // Calls each receiver directly, so the tests read the document right after it without waiting.
    void deliver(const ChatDesc& message)
    {
        for (ChatInterface* receiver : m_chatInterfaces)
            receiver->setChatBuffer(message);
    }
    int receivers() const { return m_chatInterfaces.size(); }
    QStringList sent;
};

// Returns encoded bytes, because a message carries its author picture and emoticons that way while
// its service icon is a QImage. The cases give different sizes, so the flattened text shows which
// picture stands where.
QByteArray png(QColor colour, int width = 24, int height = 24)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.setPixel(0, 0, qRgb(255, 255, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The document as text: "[w x h]" for each picture (its size as registered), "|" for a line
// break, the text runs as they are.
QString rendered(QTextDocument* document)
{
    QString out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The bar goes before each block but the first, so a "|" at the end of the result means
        // that the line was closed and an empty one follows.
        if (block != document->begin())
            out += '|';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat()) {
                const QString name = fragment.charFormat().toImageFormat().name();
                // The picture is looked up by name among the document's resources. One that was
                // never registered would give a null image and show as [0x0].
                const QImage picture = document->resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
                out += QString("[%1x%2]").arg(picture.width()).arg(picture.height());
            } else {
                out += fragment.text();
            }
        }
    }
    // A line separator breaks the line inside a block, so it is written with the same bar as a new
    // block.
    return out.replace(QChar::LineSeparator, '|');
}

// One entry for each text run, leaving out pictures and blank runs. Neighbouring text of equal
// format is a single run, so a name and a body of the same colour give one entry, not two.
QStringList colours(QTextDocument* document)
{
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (!it.fragment().charFormat().isImageFormat() && !it.fragment().text().trimmed().isEmpty())
                out << it.fragment().charFormat().foreground().color().name().toUpper();
    return out;
}

// Text, words and pictures are left empty for the caller to fill. The icon is 36x24 and the
// expected lines show it as [18x12], half its size.
ChatDesc message(int kind, const QString& author, const QString& colour)
{
    ChatDesc m;
    m.kind = kind;
    m.webIcon = QImage(36, 24, QImage::Format_RGB32);
    m.webIcon.fill(Qt::red);
    m.authorName = author;
    m.authorColor = colour;
    return m;
}
} // namespace

// Members are destroyed in reverse order, so the panel goes before the providers it is bound to,
// and the streaming manager before the project manager whose settings it was given.
class ChatPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes a manager only if none exists yet. One that already exists is used as it is and is
        // not owned by the fixture.
        if (!StreamingManager::instance())
            streaming.reset(new StreamingManager(*manager.contentsSettings()));
        // The list must be filled before the binding on the next line, which is when the panel's
        // side gets registered with the providers.
        StreamingManager::instance()->chatProviders = {&youtube, &twitch, &twitchOff, &other};
        panel.initModelBinding();
    }
    // The list points at members of this fixture, and the manager may outlive them.
    void TearDown() override { StreamingManager::instance()->chatProviders.clear(); }

    TempHome home;
    ProjectManager manager;
    std::unique_ptr<StreamingManager> streaming;
    ProviderDouble youtube{"YouTube", true};
    ProviderDouble twitch{"Twitch", true};
    ProviderDouble twitchOff{"Twitch", false};
    ProviderDouble other{"Other", true};
    ChatWidget panel;
};

TEST_F(ChatPanelTest, MessagesShowAsOneLineEachWithTheirPicturesAndViewersTextStaysText)
{
    EXPECT_EQ(youtube.receivers(), 1) << "registered with every listed provider";
    EXPECT_EQ(other.receivers(), 1);
    const struct {
        const char* name;
        ChatDesc desc;
        QString shows;
        QStringList colours;
    } cases[] = {
        {"text with author picture",
         [] {
             // The 36x36 author picture is halved to 18x18 like the icon. The name runs straight
             // into the text, with no space between them in the document.
             ChatDesc m = message(ChatDesc::YouTube, "Ann", "#FF8800");
             m.avatarImage = png(Qt::blue, 36, 36);
             m.text = "hello there";
             return m;
         }(),
         "[18x12] [18x18] Annhello there |", {"#FF8800", "#DCDCDC"}},
        {"emoticon by prefix and as the last word",
         [] {
             ChatDesc m = message(ChatDesc::Twitch, "bob", "#00FF00");
             // This message carries words instead of text. An emoticon's key is its code, "@" and
             // an address: "Kappa123" begins with the code "Kappa", so the picture replaces the
             // whole word, digits included. Emoticons keep their full size.
             m.words = QStringList{"Kappa123", "hi", "LUL"};
             m.emotes.insert("Kappa@https://emotes.example/1", png(Qt::green, 28, 28));
             m.emotes.insert("LUL@https://emotes.example/2", png(Qt::yellow, 20, 20));
             return m;
         }(),
         "[18x12] bob[28x28]hi [20x20]|", {"#00FF00", "#DCDCDC"}},
        {"empty body continues the line", message(ChatDesc::YouTube, "quiet", "#123456"), "[18x12] quiet",
         {"#123456"}},
        {"hostile name, colour and words",
         [] {
             // Markup in the name and words must come out character by character. The colour is
             // not a valid one, so the name takes the body's #DCDCDC and both merge into one run,
             // hence the single expected colour. The emoticon key without "@" adds nothing to the
             // line.
             ChatDesc m = message(ChatDesc::Twitch, "<b>x</b><img src='file:///etc/passwd'>", "red' size='40");
             m.words = QStringList{"<i>hi</i>", "&amp;"};
             m.emotes.insert("nocode", png(Qt::white));
             return m;
         }(),
         "[18x12] <b>x</b><img src='file:///etc/passwd'><i>hi</i> &amp; |", {"#DCDCDC"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel.textEdit()->clear();
        // Sent through one provider whatever the service: the kind travels in the message, not
        // with its sender.
        twitch.deliver(c.desc);
        EXPECT_EQ(rendered(panel.textEdit()->document()), c.shows);
        EXPECT_EQ(colours(panel.textEdit()->document()), c.colours);
    }
    // The empty body's line goes on with the next message.
    panel.textEdit()->clear();
    twitch.deliver(message(ChatDesc::YouTube, "quiet", "#123456"));
    ChatDesc next = message(ChatDesc::YouTube, "Ann", "#FF8800");
    next.text = "hi";
    twitch.deliver(next);
    EXPECT_EQ(rendered(panel.textEdit()->document()), "[18x12] quiet[18x12] Annhi |");
    // Clearing the view leaves the manager's buffer alone: four messages from the table and two
    // from here make six.
    EXPECT_EQ(StreamingManager::instance()->chatBuffer().size(), 6);
}

TEST_F(ChatPanelTest, TheViewKeepsTheLast500MessagesAndTheManagerTheLast20)
{
    // 510 messages numbered 0 to 509 go in, so the ten oldest, 0 to 9, must have left the view.
    for (int i = 0; i < ChatWidget::MaxMessages + 10; ++i) {
        ChatDesc m = message(ChatDesc::YouTube, QString("viewer%1").arg(i), "#FFFFFF");
        m.avatarImage = png(Qt::blue);
        m.text = QString("line %1").arg(i);
        youtube.deliver(m);
    }
    EXPECT_EQ(panel.messageCount(), ChatWidget::MaxMessages);
    const QString text = panel.textEdit()->toPlainText();
    // In plain text a picture is one placeholder character, so the line starts with the icon, a
    // space, the author picture and a space. Viewer 10 is the first one kept.
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("\xEF\xBF\xBC \xEF\xBF\xBC viewer10line 10"))) << qPrintable(text.left(80));
    EXPECT_TRUE(text.contains("viewer509line 509"));
    // "line" is part of the search because "viewer9" alone would also match viewer90 and others
    // still in the view.
    EXPECT_FALSE(text.contains("viewer9line"));
    QTextDocument* document = panel.textEdit()->document();
    EXPECT_TRUE(document->resource(QTextDocument::ImageResource, QUrl("chatpicture://1")).value<QImage>().isNull())
        << "the pictures of dropped messages go";
    EXPECT_FALSE(document->resource(QTextDocument::ImageResource, QUrl("chatpicture://510")).value<QImage>().isNull());
    const QList<ChatDesc>& buffer = StreamingManager::instance()->chatBuffer();
    ASSERT_EQ(buffer.size(), 20);
    EXPECT_EQ(buffer.first().text, "line 490");
    EXPECT_EQ(buffer.last().text, "line 509");
}

TEST_F(ChatPanelTest, ALineGoesToTheTickedConnectedServicesOnly)
{
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    auto* edit = panel.findChild<QLineEdit*>("message");
    auto* send = panel.findChild<QPushButton*>("send");
    auto* youtubeBox = panel.findChild<QCheckBox*>("youtube");
    auto* twitchBox = panel.findChild<QCheckBox*>("twitch");
    ASSERT_TRUE(edit && send && youtubeBox && twitchBox);
    EXPECT_EQ(send->text(), "SEND");
    const struct {
        const char* text;
        bool youtubeTicked;
        bool twitchTicked;
        bool byReturn;
        QStringList toYoutube;
        QStringList toTwitch;
    } cases[] = {
        {"both", true, true, true, {"both"}, {"both"}},
        {"twitch only", false, true, false, {}, {"twitch only"}},
        {"youtube only", true, false, true, {"youtube only"}, {}},
        {"nobody", false, false, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        youtube.sent.clear();
        twitch.sent.clear();
        // A click toggles the box, and the boxes keep their state from the previous case, so it is
        // clicked only when the state differs. The point lies 6 pixels from the left, on the box
        // and not on its label.
        if (youtubeBox->isChecked() != c.youtubeTicked)
            QTest::mouseClick(youtubeBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, youtubeBox->height() / 2));
        if (twitchBox->isChecked() != c.twitchTicked)
            QTest::mouseClick(twitchBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, twitchBox->height() / 2));
        // Makes sure the clicks landed, since otherwise the checks on who received the line would
        // prove nothing.
        ASSERT_EQ(youtubeBox->isChecked(), c.youtubeTicked);
        ASSERT_EQ(twitchBox->isChecked(), c.twitchTicked);
        edit->setFocus();
        QTest::keyClicks(edit, c.text);
        if (c.byReturn)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(send, Qt::LeftButton);
        EXPECT_EQ(youtube.sent, c.toYoutube);
        EXPECT_EQ(twitch.sent, c.toTwitch);
        // This provider has the same name as the connected one and so falls under the same ticked
        // box; its connection state is what keeps the line from it.
        EXPECT_TRUE(twitchOff.sent.isEmpty()) << "not connected";
        EXPECT_TRUE(other.sent.isEmpty()) << "no box for it";
        // The field is emptied even in the "nobody" case, where no provider took the line.
        EXPECT_TRUE(edit->text().isEmpty());
    }
    // The last case left both boxes unticked. Ticking this one first means that nothing being sent
    // is due to the empty line and not to the box.
    QTest::mouseClick(youtubeBox, Qt::LeftButton, Qt::NoModifier, QPoint(6, youtubeBox->height() / 2));
    youtube.sent.clear();
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_TRUE(youtube.sent.isEmpty()) << "an empty line is not sent";
}
