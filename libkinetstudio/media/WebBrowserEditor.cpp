#include "libkinetstudio/media/WebBrowserEditor.h"

#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/SourceAddress.h"

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/browser/WebBrowser.h"

#include <QDebug>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <atomic>

namespace KStudio {

namespace {

std::atomic<bool> g_localPages{false};

void enableDelete(bool on)
{
    LibKinetStudio* library = LibKinetStudio::instance();
    if (library && library->systemManager())
        library->systemManager()->setEnableAction(0, on);
}

} // namespace

bool WebBrowserEditor::localPagesAllowed()
{
    return g_localPages.load();
}

void WebBrowserEditor::setLocalPagesAllowed(bool allowed)
{
    g_localPages = allowed;
}

WebBrowserEditorFactory::WebBrowserEditorFactory(SceneManager* manager) : ShapeEditorFactory(manager)
{
    m_typeName = QStringLiteral("WebBrowser");
    m_editorType = 210;
    m_iconFileName = QStringLiteral("node.svg");
    addPropertyDefinition(QStringLiteral("mediaPreset"), QStringLiteral("WebBrowser::MediaPreset"),
                          QStringLiteral("mediaPreset of the object."), PT_MEDIA_PRESET, true, true, true);
}

BaseEditorFactory* WebBrowserEditorFactory::duplicate()
{
    auto* copy = new WebBrowserEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* WebBrowserEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    auto* browser = new WebBrowserEditor(this);
    if (values.remove(QStringLiteral("init")) > 0) {
        const QString id = createUniqueID();
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, id, QString()});
        browser->setName(id);
        browser->setAliasName(QObject::tr("WebBrowser"));
        values.insert(QStringLiteral("aliasName"), PropertyValue{PT_STRING, browser->aliasName(), QString()});
    }
    if (values.contains(QStringLiteral("size"))) {
        const QVariant size = values.value(QStringLiteral("size")).value;
        const QRectF rect = size.canConvert<QRectF>() ? size.toRectF() : QRectF();
        browser->setNativeRect(rect);
        browser->setBaseRect(rect);
        values.remove(QStringLiteral("size"));
    }
    if (values.contains(QStringLiteral("reference")))
        browser->setReference(values.value(QStringLiteral("reference")).value.toBool());
    MediaPreset preset;
    if (SourceLayer::presetFrom(values, preset))
        browser->setMediaPreset(preset);
    browser->createProperties(values);
    browser->initParent(parent ? *parent : nullptr);
    ++m_objectCount;
    browser->QGraphicsItem::setSelected(browser->isSelected());
    browser->QGraphicsItem::setVisible(browser->isVisible());
    return browser;
}

WebBrowserEditor::WebBrowserEditor(BaseEditorFactory* factory) : ShapeEditor(factory)
{
    m_objectType = ObjectWebBrowser;
    m_childAcceptTypes = ObjectTypes(0x3FFA3F40);
    m_animationTypes = AnimationTypes(0x1019FA);
    if (const PropertyDef* d = factory->getPropertyDefinition(QStringLiteral("mediaPreset"))) {
        m_mediaPreset =
            Property<MediaPreset>::bound<WebBrowserEditor, &WebBrowserEditor::setMediaPreset>(d, MediaPreset(), this);
        m_properties.addProperty(m_mediaPreset);
    }
}

WebBrowserEditor::~WebBrowserEditor()
{
    // Stop listening before the page is given back: other owners may keep it running.
    if (WebBrowser* browser = page()) {
        IWebBrowserCallback* self = this;
        browser->browserCallback.compare_exchange_strong(self, nullptr);
    }
    SourceLayer::releaseSource(this, m_source);
    m_source = nullptr;
}

WebBrowser* WebBrowserEditor::page() const
{
    return dynamic_cast<WebBrowser*>(m_source);
}

bool WebBrowserEditor::setMediaPreset(PropertyBase*, const MediaPreset& preset)
{
    if (m_urlChanging)
        return true;
    MediaPreset copy = preset;
    loadMedia(copy);
    return true;
}

void WebBrowserEditor::loadMedia(MediaPreset& preset)
{
    const QString address = SourceLayer::pathOf(preset);
    if (!m_source || SourceLayer::pathOf(*m_source->mediaPreset()) != address) {
        if (!SourceAddress::pageAllowed(address, localPagesAllowed())) {
            qWarning().noquote() << "WebBrowser: refusing the address" << SourceAddress::shown(address);
            return;
        }
    }
    if (!m_source) {
        m_source = SourceLayer::createSource(this, preset, isReference());
        if (!m_source)
            return;
        if (m_source->refCount() != 1) {
            initializeCallback();
        } else if (WebBrowser* browser = page()) {
            browser->browserCallback.store(this);
        }
        return;
    }
    MediaPreset* own = m_source->mediaPreset();
    if (SourceLayer::pathOf(*own) != address) {
        SourceLayer::setPath(*own, address);
        m_source->loadMedia(true);
    } else {
        *own->screenCaptureInfo() = *preset.screenCaptureInfo();
    }
}

bool WebBrowserEditor::setNativeRect(PropertyBase* property, const QRectF& rect)
{
    resize(int(rect.width()), int(rect.height()));
    return ShapeEditor::setNativeRect(property, rect);
}

void WebBrowserEditor::resize(int width, int height)
{
    WebBrowser* browser = page();
    if (!m_source)
        return;
    if (browser)
        browser->resize(width, height);
    MediaPreset copy = mediaPreset();
    copy.mediaInfo()->width = width;
    copy.mediaInfo()->height = height;
    setMediaPreset(copy);
}

void WebBrowserEditor::reload()
{
    if (WebBrowser* browser = page())
        browser->reload();
}

void WebBrowserEditor::goBack()
{
    if (WebBrowser* browser = page())
        browser->goBack();
}

void WebBrowserEditor::goForward()
{
    if (WebBrowser* browser = page())
        browser->goForward();
}

void WebBrowserEditor::initializeCallback()
{
    m_relay.post([this] {
        MediaPreset* own = m_source ? m_source->mediaPreset() : nullptr;
        if (!own)
            return;
        const QRectF native = nativeRect();
        if (!(native.width() > 0 && native.height() > 0)) {
            const QRectF rect = SourceLayer::centred(own->mediaInfo()->width, own->mediaInfo()->height);
            ShapeEditor::setNativeRect(rect);
            setBaseRect(rect);
        }
    });
}

void WebBrowserEditor::onload()
{
    m_relay.post([this] { setNeedUpdateCache(true); });
}

void WebBrowserEditor::urlChange(const QUrl& url)
{
    m_relay.post([this, url] {
        m_urlChanging = true;
        MediaPreset copy = mediaPreset();
        SourceLayer::setPath(copy, SourceAddress::stored(url));
        setMediaPreset(copy);
        m_urlChanging = false;
    });
}

QPointF WebBrowserEditor::pagePoint(const QPointF& itemPoint) const
{
    const QRectF native = nativeRect();
    return QPointF(itemPoint.x() + native.width() * 0.5, itemPoint.y() + native.height() * 0.5);
}

void WebBrowserEditor::forwardMouse(QEvent::Type type, QGraphicsSceneMouseEvent* event)
{
    if (!m_source)
        return;
    const QPointF at = pagePoint(event->pos());
    QMouseEvent mouse(type, at, at, at, event->button(), event->buttons(), event->modifiers());
    switch (type) {
    case QEvent::MouseButtonPress:
        m_source->mousePressEvent(&mouse);
        break;
    case QEvent::MouseButtonRelease:
        m_source->mouseReleaseEvent(&mouse);
        break;
    case QEvent::MouseButtonDblClick:
        m_source->mouseDoubleClickEvent(&mouse);
        break;
    default:
        m_source->mouseMoveEvent(&mouse);
        break;
    }
}

void WebBrowserEditor::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (interact)
        forwardMouse(QEvent::MouseButtonPress, event);
    ShapeEditor::mousePressEvent(event);
}

void WebBrowserEditor::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (interact)
        forwardMouse(QEvent::MouseButtonRelease, event);
    ShapeEditor::mouseReleaseEvent(event);
}

void WebBrowserEditor::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    if (interact)
        forwardMouse(QEvent::MouseButtonDblClick, event);
    ShapeEditor::mouseDoubleClickEvent(event);
}

void WebBrowserEditor::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (interact) {
        forwardMouse(QEvent::MouseMove, event);
        return;
    }
    ShapeEditor::mouseMoveEvent(event);
}

void WebBrowserEditor::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    qDebug() << "WebBrowserEditor::wheelEvent";
    if (interact && m_source) {
        const QPointF at = pagePoint(event->pos());
        QWheelEvent wheel(at, at, QPoint(), QPoint(0, event->delta()), event->buttons(), event->modifiers(),
                          Qt::NoScrollPhase, false);
        m_source->wheelEvent(&wheel);
    }
    QGraphicsItem::wheelEvent(event);
}

void WebBrowserEditor::keyPressEvent(QKeyEvent* event)
{
    if (!interact) {
        QGraphicsItem::keyPressEvent(event);
        return;
    }
    if (m_source)
        m_source->keyPressEvent(event);
    event->accept();
}

void WebBrowserEditor::focusInEvent(QFocusEvent* event)
{
    if (interact)
        enableDelete(false);
    QGraphicsItem::focusInEvent(event);
}

void WebBrowserEditor::focusOutEvent(QFocusEvent* event)
{
    enableDelete(true);
    QGraphicsItem::focusOutEvent(event);
}

void WebBrowserEditor::load(bool on)
{
    if (!isLoaded())
        ShapeEditor::load(on);
}

void WebBrowserEditor::unLoad()
{
    if (isLoaded())
        ShapeEditor::unLoad();
}

void WebBrowserEditor::reset(AnimationType channel)
{
    if (channel == AnimationSize) {
        MediaPreset* own = m_source ? m_source->mediaPreset() : nullptr;
        if (own)
            ShapeEditor::setNativeRect(SourceLayer::centred(own->mediaInfo()->width, own->mediaInfo()->height));
        return;
    }
    ShapeEditor::reset(channel);
}

void WebBrowserEditor::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (!SourceLayer::showsNow(this) || !m_source)
        return;
    SourceLayer::drawSourcePicture(painter, this, m_source->texture());
}

} // namespace KStudio
