#pragma once
// What the users of a browser source (the program's browser settings, the studio's browser
// object) hear from it: that the page has loaded (on its first painted pictures) and that its
// address changed. Called on the browser's (user-interface) thread. No virtual destructor:
// the source never deletes its listener.

#include <QUrl>

class IWebBrowserCallback {
public:
    virtual void onload() = 0;
    virtual void urlChange(const QUrl& url) = 0;

protected:
    ~IWebBrowserCallback() = default;
};
