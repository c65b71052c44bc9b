/*
 * Copies parts of the current GLX drawable's back buffer to its window. The entry points are
 * looked up at run time among the libraries already loaded; where one is absent copy() copies
 * nothing and returns false. The display and the drawable come from the context current on the
 * calling thread, so the view's context has to be current there.
 */
#include "app/render/linux/SubBufferCopy.h"

#include <QByteArray>
#include <QList>

#include <dlfcn.h>

namespace {

// Xlib's and GLX's types as the entry points take them: a display pointer and an XID.
using Display = void;
using Drawable = unsigned long;

struct Glx {
    Display* (*currentDisplay)() = nullptr;
    Drawable (*currentDrawable)() = nullptr;
    const char* (*queryExtensions)(Display*, int) = nullptr;
    int (*defaultScreen)(Display*) = nullptr;
    void (*copySubBuffer)(Display*, Drawable, int, int, int, int) = nullptr;

    Glx()
    {
        currentDisplay = reinterpret_cast<Display* (*)()>(dlsym(RTLD_DEFAULT, "glXGetCurrentDisplay"));
        currentDrawable = reinterpret_cast<Drawable (*)()>(dlsym(RTLD_DEFAULT, "glXGetCurrentDrawable"));
        queryExtensions =
            reinterpret_cast<const char* (*)(Display*, int)>(dlsym(RTLD_DEFAULT, "glXQueryExtensionsString"));
        defaultScreen = reinterpret_cast<int (*)(Display*)>(dlsym(RTLD_DEFAULT, "XDefaultScreen"));
        using Lookup = void (*(*)(const unsigned char*))();
        // This lookup can return a pointer even for a function the driver does not support, which
        // is why available() also reads the extension list.
        auto lookup = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, "glXGetProcAddressARB"));
        if (lookup)
            copySubBuffer = reinterpret_cast<void (*)(Display*, Drawable, int, int, int, int)>(
                lookup(reinterpret_cast<const unsigned char*>("glXCopySubBufferMESA")));
    }

    bool complete() const
    {
        return currentDisplay && currentDrawable && queryExtensions && defaultScreen && copySubBuffer;
    }
};

const Glx& glx()
{
    static const Glx entries;
    return entries;
}

// The display's answer, asked once: one process talks to one X display.
bool offered(Display* display)
{
    static const bool has = [display] {
        const char* list = glx().queryExtensions(display, glx().defaultScreen(display));
        // Split into whole names, as a plain text search would also match a longer name that
        // contains this one.
        return list && QByteArray(list).split(' ').contains("GLX_MESA_copy_sub_buffer");
    }();
    return has;
}

} // namespace

namespace SubBufferCopy {

bool available()
{
    const Glx& entries = glx();
    if (!entries.complete())
        return false;
    Display* display = entries.currentDisplay();
    // offered() keeps its first answer for good, so it comes last and is not asked before there is
    // a display and a drawable.
    return display && entries.currentDrawable() != 0 && offered(display);
}

bool copy(const QVector<QRect>& parts, const QSize& window)
{
    if (!available())
        return false;
    const Glx& entries = glx();
    Display* display = entries.currentDisplay();
    const Drawable drawable = entries.currentDrawable();
    const QRect all(QPoint(0, 0), window);
    for (const QRect& part : parts) {
        // Parts are trimmed to the window, and those wholly outside are skipped. In a window 600
        // high, a part 50 high at y = 100 is passed on with y = 600 - 100 - 50 = 450.
        const QRect inside = part.intersected(all);
        if (inside.isEmpty())
            continue;
        // GLX counts the window's rows from the bottom
        entries.copySubBuffer(display, drawable, inside.x(), window.height() - inside.y() - inside.height(),
                              inside.width(), inside.height());
    }
    // Also true for an empty list: there was nothing to copy.
    return true;
}

} // namespace SubBufferCopy
