#pragma once
// The web sign-in dialog ("Authorize"): a page view filling the dialog, and every address the
// page reaches relayed as urlChanged on the user-interface thread. Hiding the dialog closes
// the page's browser; the last picture stays until the next page paints.
//
// Thread: the user-interface thread.

#include <QDialog>
#include <QUrl>

class QNetworkCookie;
class QVBoxLayout;
class WebView;

class Ui_WebDialog {
public:
    QVBoxLayout* verticalLayout;
    QWidget* webView;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class WebDialog : public QDialog {
    Q_OBJECT
public:
    explicit WebDialog(QWidget* parent);
    ~WebDialog() override;

    void initializeUi();
    void loadUrl(const QUrl& url);
    // Closes the page's browser.
    void defaultHtml();
    WebView* view() const { return m_view; }

signals:
    void urlChanged(const QUrl& url);

public slots:
    void cookieAdd(const QNetworkCookie& cookie);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    Ui_WebDialog m_ui;
    WebView* m_view = nullptr;
};
