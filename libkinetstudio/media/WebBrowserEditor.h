#pragma once
// The WebBrowser kind: a live web page in a scene, rendered off screen by the engine's browser
// source. The page's address and size follow the object's preset and rectangle; with
// "interact" on, pointer, wheel and key input on the object goes to the page (item point
// (x, y) is page point (x + W/2, y + H/2)), and the page's own navigations are written back
// into the preset without a reload.
//
// Addresses: http and https; a local "file:" page only where the user allowed local pages
// (setLocalPagesAllowed). A navigation is stored without user info and fragment, so that
// sign-in tokens do not end up in scene files.
//
// The object that made the page is its listener; it stops listening when it goes, before it
// gives the page back, so that a page kept by other owners never calls a destroyed object.
//
// Threads: the user-interface thread, where the browser delivers its pictures and events too;
// initializeCallback is carried there when it comes from elsewhere.

#include "libkinetstudio/media/EngineSourceEditor.h"

#include "libkinetengine/sources/browser/IWebBrowserCallback.h"

#include <QEvent>

class WebBrowser;

namespace KStudio {

class WebBrowserEditorFactory : public EngineSourceEditorFactory {
public:
    explicit WebBrowserEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;

protected:
    BaseEditor* newObject() override;
    bool aliasFromPreset() const override { return false; }
};

class WebBrowserEditor : public EngineSourceEditor, public IWebBrowserCallback {
public:
    // Whether pages may be local files: the user's choice, off by default.
    static bool localPagesAllowed();
    static void setLocalPagesAllowed(bool allowed);

    explicit WebBrowserEditor(BaseEditorFactory* factory);
    ~WebBrowserEditor() override;

    void load(bool on) override;
    void setNativeRect(const QRectF& rect) override { ShapeEditor::setNativeRect(rect); }
    bool setNativeRect(PropertyBase* property, const QRectF& rect) override;

    using EngineSourceEditor::setMediaPreset;
    bool setMediaPreset(PropertyBase*, const MediaPreset& preset) override;
    void resize(int width, int height);
    void reload();
    void goBack();
    void goForward();

    void onload() override;
    void urlChange(const QUrl& url) override;

    // The page point of an item position.
    QPointF pagePoint(const QPointF& itemPoint) const;

    // Input goes to the page while true; written by the program's browser page.
    bool interact = false;

protected:
    void loadMedia(MediaPreset& preset) override;
    void releaseSource(Media* source) override;
    bool storesSourcePreset() const override { return false; }
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void wheelEvent(QGraphicsSceneWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    WebBrowser* page();
    void forwardMouse(QEvent::Type type, QGraphicsSceneMouseEvent* event);

    bool m_urlChanging = false;
};

} // namespace KStudio
