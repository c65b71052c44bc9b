#pragma once
// The web page input page of a CAM slot in the input configuration dialog: the page's address,
// its size in pixels and reload, back and forward for the running page. Return with a new
// address loads it in the running page (or starts one); a size change resizes the running page
// in place. While the dialog shows the slot, the address follows the running page's
// navigation, in the field and in the slot's "CAMERA" entry.
//
// Thread: the user-interface thread; lives in the dialog's form. The running page's address
// notifications arrive on the user-interface thread.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/browser/IWebBrowserCallback.h"

#include <QWidget>

class CheckBox;
class MediaGroup;
class QLabel;
class QLineEdit;
class QToolButton;
class SpinBox;
class WebBrowser;

struct Ui_BrowserConfig {
    QLineEdit* url = nullptr;
    SpinBox* width = nullptr;
    SpinBox* height = nullptr;
    QToolButton* reload = nullptr;
    QToolButton* goBack = nullptr;
    QToolButton* goForward = nullptr;
    CheckBox* lowLatency = nullptr;
    void setupUi(QWidget* page);
};

class BrowserConfig : public QWidget, public IWebBrowserCallback {
    Q_OBJECT
public:
    // The address the field holds at first.
    static const char* const kStartPage;

    explicit BrowserConfig(QWidget* parent = nullptr);
    ~BrowserConfig() override;

    void setLayoutType(int layoutType, int layoutIndex);
    // Starts a web page source of the field's address and size in the slot.
    void openUrl();
    int layoutType() const { return m_layoutType; }
    int layoutIndex() const { return m_layoutIndex; }
    Ui_BrowserConfig* form() const { return ui; }

    // IWebBrowserCallback
    void onload() override {}
    void urlChange(const QUrl& url) override;

protected:
    void hideEvent(QHideEvent* event) override;

private slots:
    void valueChange();

private:
    MediaGroup* group() const;
    // A web page preset of the field's address, the size and the low-latency choice.
    MediaPreset pagePreset() const;
    // The slot's running web page, or null.
    WebBrowser* runningPage() const;
    // Tells the slot's viewers that its page changed.
    static void pageChanged(MediaGroup* slot);

    Ui_BrowserConfig* ui;
    int m_layoutType = 0;
    int m_layoutIndex = 0;
};
