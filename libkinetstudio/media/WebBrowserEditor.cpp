/*
 * Keeps a browser source in step with an object's preset and rectangle, and turns scene input into
 * page input. Preset changes arrive in setMediaPreset and go on to loadMedia, which creates the
 * page, sends it to a new address or only copies the capture settings. Events come back through
 * onload and urlChange, which post their work to the user-interface thread; m_urlChanging keeps a
 * navigation written to the preset from being loaded again. The input handlers consult interact
 * and convert positions with pagePoint.
 */
#include "libkinetstudio/media/WebBrowserEditor.h"

#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/SourceAddress.h"
#include "libkinetstudio/media/SourceLayer.h"

#include "libkinetengine/engine/KinetEngine.h"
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

// Does nothing when the library or its system manager does not exist, so the focus handlers need
// no check of their own.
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

// Read at the next address check in loadMedia; changing it does not by itself touch a running
// page.
void WebBrowserEditor::setLocalPagesAllowed(bool allowed)
{
    g_localPages = allowed;
}

WebBrowserEditorFactory::WebBrowserEditorFactory(SceneManager* manager)
    : EngineSourceEditorFactory(manager, QStringLiteral("WebBrowser"), 210)
{
}

BaseEditorFactory* WebBrowserEditorFactory::duplicate()
{
    auto* copy = new WebBrowserEditorFactory(m_sceneManager);
    copy->setRegistrationIndex(registrationIndex());
    return copy;
}

BaseEditor* WebBrowserEditorFactory::newObject()
{
    return new WebBrowserEditor(this);
}

WebBrowserEditor::WebBrowserEditor(BaseEditorFactory* factory) : EngineSourceEditor(factory)
{
    m_objectType = ObjectWebBrowser;
}

WebBrowserEditor::~WebBrowserEditor()
{
    // While this class's releaseSource still runs: the page stops calling this object.
    dropSource();
}

// Null without a source and also when the source is not a WebBrowser, so callers test the result.
WebBrowser* WebBrowserEditor::page()
{
    return dynamic_cast<WebBrowser*>(media());
}

void WebBrowserEditor::releaseSource(Media* source)
{
    // Other owners may keep the page running: it must not call a destroyed object.
    if (auto* browser = dynamic_cast<WebBrowser*>(source)) {
        // The exchange needs the pointer as IWebBrowserCallback*, and clears the field only if it
        // still names this object; another object's registration stays.
        IWebBrowserCallback* self = this;
        browser->browserCallback.compare_exchange_strong(self, nullptr);
    }
    EngineSourceEditor::releaseSource(source);
}

bool WebBrowserEditor::setMediaPreset(PropertyBase*, const MediaPreset& preset)
{
    // The preset comes from urlChange: the page is already at that address, and loading it would
    // start it over.
    if (m_urlChanging)
        return true;
    MediaPreset copy = preset;
    loadMedia(copy);
    return true;
}

void WebBrowserEditor::loadMedia(MediaPreset& preset)
{
    const QString address = SourceLayer::pathOf(preset);
    Media* source = media();
    // Checked only for a first or a changed address, so resizing a running page passes without it.
    // A refused address returns before anything is touched, which leaves a running page where it
    // was.
    if (!source || SourceLayer::pathOf(*source->mediaPreset()) != address) {
        if (!SourceAddress::pageAllowed(address, localPagesAllowed())) {
            qWarning().noquote() << "WebBrowser: refusing the address" << SourceAddress::shown(address);
            return;
        }
    }
    if (!source) {
        KinetEngine* kinet = engine();
        source = kinet ? kinet->createMedia(this, preset, isReference()) : nullptr;
        setSource(source);
        if (!source)
            return;
        // A count of 1 means this object is the sole holder, so it becomes the listener; a source
        // with more holders goes through initializeCallback instead.
        if (source->refCount() != 1) {
            initializeCallback();
        } else if (WebBrowser* browser = page()) {
            // Only the owner that made the page hears its events.
            browser->browserCallback.store(this);
        }
        return;
    }
    // A running source is changed through its own preset, and only a different address makes it
    // load again.
    MediaPreset* own = source->mediaPreset();
    if (SourceLayer::pathOf(*own) != address) {
        SourceLayer::setPath(*own, address);
        source->loadMedia(true);
    } else {
        *own->screenCaptureInfo() = *preset.screenCaptureInfo();
    }
}

bool WebBrowserEditor::setNativeRect(PropertyBase* property, const QRectF& rect)
{
    // Fractions are cut off: a rectangle 640.9 wide asks for a page 640 wide, while the shape is
    // handed the full value.
    resize(int(rect.width()), int(rect.height()));
    return ShapeEditor::setNativeRect(property, rect);
}

void WebBrowserEditor::resize(int width, int height)
{
    if (!media())
        return;
    if (WebBrowser* browser = page())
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

void WebBrowserEditor::onload()
{
    postToGui([this] { setNeedUpdateCache(true); });
}

void WebBrowserEditor::urlChange(const QUrl& url)
{
    // url is captured by value because the posted work may run after the caller's reference is
    // gone.
    postToGui([this, url] {
        m_urlChanging = true;
        MediaPreset copy = mediaPreset();
        // Without user info and fragment: sign-in tokens stay out of scene files.
        SourceLayer::setPath(copy, SourceAddress::stored(url));
        setMediaPreset(copy);
        m_urlChanging = false;
    });
}

// Item coordinates have their origin at the centre, page coordinates at the top left: with a 640
// by 480 rectangle, (-320, -240) becomes (0, 0) and (10, 20) becomes (330, 260).
QPointF WebBrowserEditor::pagePoint(const QPointF& itemPoint) const
{
    const QRectF native = nativeRect();
    return QPointF(itemPoint.x() + native.width() * 0.5, itemPoint.y() + native.height() * 0.5);
}

void WebBrowserEditor::forwardMouse(QEvent::Type type, QGraphicsSceneMouseEvent* event)
{
    Media* source = media();
    if (!source)
        return;
    const QPointF at = pagePoint(event->pos());
    // The page point stands in for the local, window and screen positions alike, so the source
    // gets no scene or screen coordinates.
    QMouseEvent mouse(type, at, at, at, event->button(), event->buttons(), event->modifiers());
    switch (type) {
    case QEvent::MouseButtonPress:
        source->mousePressEvent(&mouse);
        break;
    case QEvent::MouseButtonRelease:
        source->mouseReleaseEvent(&mouse);
        break;
    case QEvent::MouseButtonDblClick:
        source->mouseDoubleClickEvent(&mouse);
        break;
    default:
        source->mouseMoveEvent(&mouse);
        break;
    }
}

void WebBrowserEditor::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (interact)
        forwardMouse(QEvent::MouseButtonPress, event);
    // The shape gets the press too, so the object still reacts as a scene item while the page is
    // in use.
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
        // Unlike press and release, a move stops here: passed on, it would also reach the shape's
        // own move handling while the user drags inside the page.
        return;
    }
    ShapeEditor::mouseMoveEvent(event);
}

void WebBrowserEditor::wheelEvent(QGraphicsSceneWheelEvent* event)
{
    qDebug() << "WebBrowserEditor::wheelEvent";
    if (Media* source = media(); interact && source) {
        const QPointF at = pagePoint(event->pos());
        // The scene event's delta becomes the vertical angle delta; the pixel delta stays empty.
        QWheelEvent wheel(at, at, QPoint(), QPoint(0, event->delta()), event->buttons(), event->modifiers(),
                          Qt::NoScrollPhase, false);
        source->wheelEvent(&wheel);
    }
    QGraphicsItem::wheelEvent(event);
}

void WebBrowserEditor::keyPressEvent(QKeyEvent* event)
{
    if (!interact) {
        QGraphicsItem::keyPressEvent(event);
        return;
    }
    if (Media* source = media())
        source->keyPressEvent(event);
    // Accepted even without a source, so that keys meant for the page do not go on to a parent
    // item.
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
    // Unconditional, so the action comes back even if interact was switched off while the object
    // had the focus.
    enableDelete(true);
    QGraphicsItem::focusOutEvent(event);
}

void WebBrowserEditor::load(bool on)
{
    // Unlike the family, a shared page is not sized here.
    if (!isLoaded())
        ShapeEditor::load(on);
}

} // namespace KStudio
