// The chat kind with the engine's chat source: made at the first load and sized from its
// layout, connected to the program's chat readers and fed their latest messages when it made
// the source, the authentication text until the first chat picture, resizing into the layout,
// and the readers let go of when its last owner goes.
#include "libkinetstudio/facade/IChatHub.h"
#include "libkinetstudio/media/ChatEditor.h"
#include "libkinetstudio/tests/SceneFileSupport.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/chat/ChatDraw.h"
#include "libkinetengine/sources/chat/Chatting.h"

#include <QGLFramebufferObject>
#include <QGLWidget>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

using namespace KStudio;

namespace {

// The program's readers as the hub shows them: one list of receivers and the latest 20
// messages, as the streaming manager keeps them.
class FakeHub : public IChatHub {
public:
    void addChatInterface(ChatInterface* receiver) override { receivers.append(receiver); }
    void removeChatInterface(ChatInterface* receiver) override { receivers.removeOne(receiver); }
    QList<ChatDesc> chatBuffer() const override { return buffer; }
    void say(const QString& text)
    {
        ChatDesc message;
        message.authorName = "viewer";
        message.text = text;
        buffer.append(message);
        while (buffer.size() > 20)
            buffer.removeFirst();
        for (ChatInterface* receiver : receivers)
            receiver->setChatBuffer(message);
    }
    QList<ChatInterface*> receivers;
    QList<ChatDesc> buffer;
};

class ChatKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        library.setChatHub(&hub);
        doc = std::make_unique<StudioTest::Doc>(library);
        doc->newScene();
    }
    void TearDown() override
    {
        doc.reset();
        library.setChatHub(nullptr);
        engine.setInitialize(0);
    }
    ChatEditor* makeChat(bool reference)
    {
        MediaPreset p;
        p.mediaInfo()->kind = EnumType::MediaChat;
        p.mediaInfo()->id = "chat";
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("reference", PropertyValue{PT_BOOL, reference, QString()});
        map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(p), QString()});
        return dynamic_cast<ChatEditor*>(doc->doc->createEditorObject(doc->scene, "Chat", map, false, true, true));
    }
    Chatting* source(ChatEditor* chat) { return dynamic_cast<Chatting*>(chat->chatSource()); }

    KinetEngine engine;
    FakeHub hub;
    LibKinetStudio library;
    std::unique_ptr<StudioTest::Doc> doc;
};

} // namespace

TEST_F(ChatKind, TheFirstLoadMakesTheSourceAndFeedsItTheLatestMessages)
{
    for (int i = 0; i < 25; ++i)
        hub.say(QString("message %1").arg(i));
    ASSERT_EQ(hub.buffer.size(), 20);
    ChatEditor* chat = makeChat(false);
    ASSERT_NE(chat, nullptr);
    // Made by the load that put it on the canvas.
    EXPECT_EQ(chat->media(), nullptr) << "a chat object answers no source to the scene player";
    ASSERT_NE(source(chat), nullptr);
    EXPECT_EQ(chat->nativeRect(), QRectF(-270, -480, 540, 960));
    EXPECT_EQ(hub.receivers, QList<ChatInterface*>({source(chat)}));
    ASSERT_NE(source(chat)->chatDraw, nullptr);
    EXPECT_EQ(source(chat)->chatDraw->historySize(), 20) << "the latest 20 of 25";
    EXPECT_EQ(source(chat)->chatDraw->chatProperty().width, 540);

    // Resizing the object lays the chat out again at the new size.
    chat->setNativeRect(QRectF(-200, -350, 400.9, 700.2));
    EXPECT_EQ(chat->chatPreset().width, 400);
    EXPECT_EQ(chat->chatPreset().height, 700);
    EXPECT_EQ(source(chat)->chatDraw->chatProperty().width, 400);

    // A reset of the chat layout channel brings the default layout back.
    chat->reset(AnimationType(ChatEditor::ChatPresetChannel));
    EXPECT_EQ(chat->chatPreset().width, 540);

    doc->doc->destroyEditorObject(chat, false);
    EXPECT_TRUE(hub.receivers.isEmpty()) << "its last owner lets the readers go";
}

TEST_F(ChatKind, ASharedSourceIsSetUpOnceAndKeepsItsReadersUntilTheLastOwnerGoes)
{
    ChatEditor* first = makeChat(true);
    ChatEditor* second = makeChat(true);
    first->load(true);
    second->load(true);
    ASSERT_NE(source(first), nullptr);
    EXPECT_EQ(source(second), source(first));
    EXPECT_EQ(hub.receivers.size(), 1);
    doc->doc->destroyEditorObject(second, false);
    EXPECT_EQ(hub.receivers.size(), 1) << "the first still shows the chat";
    doc->doc->destroyEditorObject(first, false);
    EXPECT_TRUE(hub.receivers.isEmpty());
}

TEST_F(ChatKind, UntilTheFirstChatPictureTheAuthenticationTextShows)
{
    QGLWidget widget;
    widget.makeCurrent();
    ChatEditor* chat = makeChat(false);
    chat->load(true);
    ASSERT_NE(source(chat), nullptr);
    QGLFramebufferObject target(540, 960);
    {
        QPainter painter(&target);
        painter.fillRect(0, 0, 540, 960, Qt::black);
        painter.translate(270, 480);
        chat->paint(&painter, nullptr, nullptr);
    }
    const QImage picture = target.toImage();
    int grey = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            grey += qRed(c) > 120 && qAbs(qRed(c) - qGreen(c)) < 12 && qAbs(qRed(c) - qBlue(c)) < 12;
        }
    EXPECT_GT(grey, 200) << "\"This widget requires Youtube or Twitch authentication.\" is drawn";

    // A raster painter (a thumbnail) draws nothing at all.
    QImage thumbnail(540, 960, QImage::Format_ARGB32_Premultiplied);
    thumbnail.fill(Qt::black);
    {
        QPainter painter(&thumbnail);
        painter.translate(270, 480);
        chat->paint(&painter, nullptr, nullptr);
    }
    QImage black(540, 960, QImage::Format_ARGB32_Premultiplied);
    black.fill(Qt::black);
    EXPECT_EQ(thumbnail, black);
}
