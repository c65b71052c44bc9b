/*
 * Shows a web page in a dialog: the form supplies an empty host widget, and initializeUi fills it
 * with the view. Addresses go down through loadUrl to the view, and address changes come back as
 * the dialog's own signal. An empty address is the request to close the browser, used at
 * construction and on hiding.
 */
#include "app/outputs/streaming/WebDialog.h"

#include "app/outputs/streaming/WebView.h"

#include <QCoreApplication>
#include <QNetworkCookie>
#include <QVBoxLayout>

void Ui_WebDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("WebDialog"));
    dialog->resize(626, 473);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    webView = new QWidget(dialog);
    webView->setObjectName(QStringLiteral("webView"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    policy.setHorizontalStretch(0);
    policy.setVerticalStretch(0);
    // A new policy starts without the height-for-width flag, so the widget's own value is carried
    // over.
    policy.setHeightForWidth(webView->sizePolicy().hasHeightForWidth());
    webView->setSizePolicy(policy);
    webView->setMinimumSize(0, 0);
    verticalLayout->addWidget(webView);
    retranslateUi(dialog);
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_WebDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("WebDialog", "Authorize"));
}

WebDialog::WebDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    m_ui.setupUi(this);
    // Needs the host widget from setupUi and creates m_view, so it must stand between setupUi and
    // the connect below.
    initializeUi();
    // Queued: a receiver may close the page, which must not happen inside the browser's own
    // call that reports the address.
    connect(m_view, &WebView::urlChanged, this, &WebDialog::urlChanged, Qt::QueuedConnection);
    m_view->load(QUrl());
}

WebDialog::~WebDialog() = default;

void WebDialog::initializeUi()
{
    m_view = new WebView(this);
    auto* layout = new QVBoxLayout(m_ui.webView);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_view->setMinimumSize(0, 0);
    // The view was created as a child of the dialog; adding it here moves it under the host
    // widget, which then owns it.
    layout->addWidget(m_view);
}

// An empty URL closes the browser, just like defaultHtml.
void WebDialog::loadUrl(const QUrl& url)
{
    m_view->load(url);
}

void WebDialog::defaultHtml()
{
    m_view->load(QUrl());
}

void WebDialog::cookieAdd(const QNetworkCookie&) {}

// Accepting, rejecting and closing the dialog all hide it, so the browser is closed here for each
// of them.
void WebDialog::hideEvent(QHideEvent* event)
{
    defaultHtml();
    QDialog::hideEvent(event);
}
