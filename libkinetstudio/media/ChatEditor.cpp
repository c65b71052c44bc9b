/*
 * Draws the picture of a chat source inside a styled rectangle and keeps the layout preset, the
 * rectangle and the source in step. load makes the source once and keeps it until the destructor,
 * so unloading and loading again reuses it. Layout changes, including those made by resizing, go
 * through setChatPreset to the source's chatDraw. New pictures arrive on another thread, which
 * only raises m_newPicture; paint takes the flag and marks the cache stale.
 */
#include "libkinetstudio/media/ChatEditor.h"

#include "libkinetstudio/facade/IChatHub.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/SourceLayer.h"

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureDrawer.h"
#include "libkinetengine/sources/chat/ChatDraw.h"
#include "libkinetengine/sources/chat/Chatting.h"

#include <QCoreApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace KStudio {

namespace {

// Null when there is no library instance, so callers test the result before using it.
IChatHub* chatHub()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->chatHub() : nullptr;
}

} // namespace

ChatEditorFactory::ChatEditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)
{
    m_typeName = QStringLiteral("Chat");
    m_editorType = 211;
    m_iconFileName = QStringLiteral("node.svg");
    // The ChatEditor constructor looks up both definitions by these exact names; a name changed in
    // one place only would leave that property unbound.
    addPropertyDefinition(QStringLiteral("mediaPreset"), QStringLiteral("Chat::MediaPreset"),
                          QStringLiteral("mediaPreset of the object."), PT_MEDIA_PRESET, true, true, true);
    addPropertyDefinition(QStringLiteral("chatPreset"), QStringLiteral("Chat::ChatPreset"),
                          QStringLiteral("chatPreset of the object."), PT_CHAT_PRESET, true, true, true);
}

BaseEditorFactory* ChatEditorFactory::duplicate()
{
    auto* copy = new ChatEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* ChatEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* chat = new ChatEditor(this);
    // The key is consumed here, so createProperties does not see it. The new name goes both to the
    // object and into the values, so that the two agree when the properties are created.
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        chat->setName(id);
        chat->setAliasName(QObject::tr("Chat"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, chat->aliasName(), QString()});
    }
    if (values.contains(QStringLiteral("reference")))
        chat->setReference(values.value(QStringLiteral("reference")).value.toBool());
    chat->createProperties(values);
    chat->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    // The qualified calls reach Qt's own setters and give the graphics item the selected and
    // visible state that the editor holds once its properties exist.
    chat->QGraphicsItem::setSelected(chat->isSelected());
    chat->QGraphicsItem::setVisible(chat->isVisible());
    return chat;
}

ChatEditor::ChatEditor(BaseEditorFactory* factory) : ShapeEditor(factory)
{
    m_objectType = ObjectChat;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x141FFA);
    // Without a definition the pointer stays null, and the getter passes an empty preset as its
    // fallback.
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPreset"))) {
        m_mediaPreset = Property<MediaPreset>::bound<ChatEditor, &ChatEditor::setMediaPreset>(d, MediaPreset(), this);
        m_properties.addProperty(m_mediaPreset);
    }
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("chatPreset"))) {
        m_chatPreset = Property<ChatPreset>::bound<ChatEditor, &ChatEditor::setChatPreset>(d, ChatPreset(), this);
        m_properties.addProperty(m_chatPreset);
    }
}

ChatEditor::~ChatEditor()
{
    if (m_source) {
        Chatting* source = chatting();
        // A count of 1 means this object is the last user. The hub must then drop its pointer
        // before the source is released; while others share the source, it stays connected for
        // them.
        if (IChatHub* hub = chatHub(); hub && source && m_source->refCount() == 1)
            hub->removeChatInterface(source);
        // The callback is removed before the release because a shared source lives on and would
        // otherwise call a destroyed editor.
        m_source->removeCallback(this);
        SourceLayer::releaseSource(nullptr, m_source);
        m_source = nullptr;
    }
}

Chatting* ChatEditor::chatting() const
{
    // The cast gives null both for a missing source and for one of another type, so one test by
    // the caller covers both.
    return dynamic_cast<Chatting*>(m_source);
}

// The setter bound to the property: it passes a new layout to a running source. Before the first
// load there is no source, and load hands over the layout itself.
bool ChatEditor::setChatPreset(PropertyBase*, const ChatPreset& preset)
{
    setNeedUpdateCache(true);
    if (Chatting* source = chatting(); source && source->chatDraw)
        source->chatDraw->setChatProperty(preset);
    return true;
}

void ChatEditor::decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int)
{
    // The drawing thread: only a flag, read where the scene is painted.
    m_newPicture = true;
}

unsigned ChatEditor::contentPictures()
{
    // This is a running count, so a reader can compare it with an earlier one. Unlike
    // m_newPicture, reading it clears nothing.
    return m_source ? m_source->pictures() : 0u;
}

void ChatEditor::load(bool on)
{
    if (isLoaded())
        return;
    if (!m_source) {
        // The size goes into a local copy, so the stored media preset stays as it was. A layout of
        // 400 by 600 gives a source and a rectangle of that size.
        MediaPreset copy = mediaPreset();
        const ChatPreset layout = chatPreset();
        copy.mediaInfo()->width = layout.width;
        copy.mediaInfo()->height = layout.height;
        m_source = SourceLayer::createSource(nullptr, copy, isReference());
        if (m_source) {
            m_source->addCallback(this);
            const QRectF rect = SourceLayer::centred(layout.width, layout.height);
            ShapeEditor::setNativeRect(rect);
            setBaseRect(rect);
            Chatting* source = chatting();
            // Only the first user sets up the source; a shared one already has its layout and its
            // place in the hub. The layout is set before the buffered messages are processed, so
            // they are handled with it.
            if (source && m_source->refCount() == 1) {
                if (source->chatDraw)
                    source->chatDraw->setChatProperty(layout);
                if (IChatHub* hub = chatHub()) {
                    hub->addChatInterface(source);
                    if (source->chatDraw)
                        source->chatDraw->processChatDescs(hub->chatBuffer());
                }
            }
        }
    }
    // Runs even when no source could be made. The object then counts on the shape's loading alone,
    // and a load after an unLoad tries to make the source again.
    ShapeEditor::load(on);
}

void ChatEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

void ChatEditor::reset(AnimationType channel)
{
    // The channel is tested as a bit mask, so a combined reset restores the chat layout too and
    // then passes the whole mask on to the shape.
    if (int(channel) & ChatPresetChannel)
        setChatPreset(ChatPreset());
    ShapeEditor::reset(channel);
}

bool ChatEditor::setNativeRect(PropertyBase* property, const QRectF& rect)
{
    // Resizing writes the size back into the layout. Fractions are cut off there, so a width of
    // 320.9 is stored as 320, while the shape receives the rectangle unchanged.
    ChatPreset copy = chatPreset();
    copy.width = int(rect.width());
    copy.height = int(rect.height());
    setChatPreset(copy);
    return ShapeEditor::setNativeRect(property, rect);
}

void ChatEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // exchange reads and clears in one step, so a picture that arrives in between is not lost. It
    // comes before the visibility test, so the cache is marked even when nothing is drawn.
    if (m_newPicture.exchange(false))
        setNeedUpdateCache(true);
    if (!SourceLayer::showsNow(this))
        return;
    painter->save();
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addRect(baseRect());
    const QRectF crop = this->crop();
    QRectF clip = path.boundingRect();
    // The crop rectangle holds four insets: x left, y top, width right, height bottom. A base of
    // (-200, -300, 400, 600) with crop (10, 20, 30, 40) gives (-190, -280, 360, 540).
    clip = QRectF(clip.x() + crop.x(), clip.y() + crop.y(), clip.width() - crop.x() - crop.width(),
                  clip.height() - crop.y() - crop.height());
    const QPen outline = pen();
    const qreal half = outline.style() == Qt::NoPen ? 0 : outline.widthF() / 2;
    // Half of the outline lies outside the path, so the clip grows by that much: a pen of width 4
    // adds 2 on each side.
    if (half > 0)
        clip.adjust(-half, -half, half, half);
    painter->setOpacity(opacity() / 100.0);
    QPaintEngine* engine = painter->paintEngine();
    const bool gl = engine && (engine->type() == QPaintEngine::OpenGL2 || engine->type() == QPaintEngine::OpenGL);
    if (gl) {
        auto picture = [&] {
            GLTexture* texture = m_source ? m_source->texture() : nullptr;
            if (texture && texture->enableTexture() && texture->textureFbo()) {
                // The framebuffer's rows run bottom up, so y is flipped. The mirror line is y = 0,
                // which means a rectangle centred there, from -300 to 300, still covers the same
                // area.
                painter->scale(1, -1);
                TextureDrawer::draw(painter, baseRect(), texture->textureFbo()->texture(), texture->textureFbo()->size(),
                                    QRectF(texture->rect()));
            } else if (m_source) {
                SourceLayer::drawNotice(
                    painter, baseRect(),
                    QCoreApplication::translate("KStudio", "This widget requires Youtube or Twitch authentication."));
            }
        };
        const bool overFace = stroke().position == 1;
        if (outline == QPen(Qt::NoPen)) {
            painter->setClipRect(clip);
            painter->setClipPath(path, Qt::IntersectClip);
            painter->fillPath(path, brush());
            picture();
        } else if (overFace) {
            painter->setClipRect(clip);
            painter->setClipPath(path, Qt::IntersectClip);
            painter->fillPath(path, brush());
            picture();
            // Setting the clip anew replaces the path clip, so the outline is drawn over the
            // picture at its full width instead of losing its outer half.
            painter->setClipRect(clip);
            painter->strokePath(path, outline);
        } else {
            painter->setClipRect(clip);
            // Here the outline goes first, and an opaque fill or picture then covers its inner
            // half: a pen of width 4 shows 2 outside the edge.
            painter->strokePath(path, outline);
            painter->setClipPath(path, Qt::IntersectClip);
            painter->fillPath(path, brush());
            picture();
        }
    }
    painter->restore();
}

} // namespace KStudio
