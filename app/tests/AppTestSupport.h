#pragma once
// A private user account for tests of the program: HOME, the XDG folders and the settings
// store all inside one temporary folder, so nothing reaches the real user folder or settings.
// Also a helper that answers the next modal dialog once it shows, and clicks delivered the way
// the window system delivers them (to the window, which finds the widget under the pointer).

#include "app/tests/ControlFixture.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "testsupport/DialogAnswers.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace apptest {

// The sanitizer build runs several times slower: lengths kept in real time under a load the
// test adds are checked in the normal build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

using tqtest::PendingAnswers;

class TempHome {
public:
    TempHome()
    {
        setenv("HOME", qPrintable(dir.path()), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(dir.path() + "/.config"), 1);
        setenv("XDG_CACHE_HOME", qPrintable(dir.path() + "/.cache"), 1);
        setenv("XDG_DATA_HOME", qPrintable(dir.path() + "/.local/share"), 1);
        QDir().mkpath(dir.path() + "/.config");
        privateSettings(dir);
    }
    QString path() const { return dir.path(); }
    // The user folder the program lays out ("<home>/Documents/<application name>/").
    QString userFolder() const { return dir.path() + "/Documents/" + QCoreApplication::applicationName() + "/"; }

    QTemporaryDir dir;
};

// Calls answer(widget) with the next modal widget once one is active (polled every 20 ms for
// up to timeoutMs); the caller then runs the code that shows it. A widget still open some
// seconds after its answer fails the test and is closed.
inline void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 20000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        *waited += 20;
        if (modal || *waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (modal) {
                const QPointer<QWidget> answered(modal);
                answer(modal);
                tqtest::closeIfStillOpen(answered);
            }
        }
    });
    PendingAnswers::add(timer);
    timer->start(20);
}

// Calls answer with the next active modal widget of type T once one is active (polled every
// 20 ms for up to timeoutMs); a modal widget of another type is waited past.
template <typename T>
void answerNext(std::function<void(T*)> answer, int timeoutMs = 10000)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer, timeoutMs] {
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        *waited += 20;
        if (modal || *waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (modal) {
                const QPointer<QWidget> answered(modal);
                answer(modal);
                tqtest::closeIfStillOpen(answered);
            }
        }
    });
    PendingAnswers::add(timer);
    timer->start(20);
}

// Waits (running events) until done() holds or timeoutMs passed; the last answer of done(). The
// answer that ended the wait is the one returned, never a further look: a state that held once
// (a window showing the picture composed for it) may have moved on by a second look.
inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    bool held = done();
    while (!held && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        held = done();
    }
    return held;
}

// Waits (running events) until the recordings and streams the operator stopped have finished
// their files: the window's stop returns at once and the encoders drain on threads of their own.
inline bool outputsFinished(int timeoutMs = 30000)
{
    KinetEngine* engine = KinetEngine::instance();
    return !engine || waitUntil([engine] { return !engine->isFinishingOutputs(); }, timeoutMs);
}

// The main view wider than minWidth (and narrower than maxWidth) with its tiles placed for that
// size: a view lays its tiles out as it composes a picture, so a tile's rectangle read before a
// picture composed after the resize is where the tile stood at the old size. View is the main
// window's RenderViewGL.
template <typename View> bool viewLaidOut(View* view, int minWidth = 1500, int maxWidth = 1 << 20, int timeoutMs = 10000)
{
    const auto sized = [&] { return view->width() > minWidth && view->width() < maxWidth; };
    if (!waitUntil([&] { return view->composedPictures() > 3 && sized(); }, timeoutMs))
        return false;
    const qint64 composed = view->composedPictures();
    return waitUntil([&] { return view->composedPictures() > composed + 1; }, timeoutMs) && sized();
}

// A left click at pos (in widget's coordinates) given to widget's top-level window, so that
// whatever lies on top at that point (a child window, a stray widget) gets it, as on screen.
inline void clickThroughWindow(QWidget* widget, const QPoint& pos)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, widget->mapTo(top, pos));
}

// Clicks the menu bar's title and returns its menu once it shows (null when it does not).
// Other tests share the display: a window of theirs that takes the focus closes our pop-up,
// so a menu that did not stay open is clicked again (twice at most).
inline QMenu* openMenuByClick(QMenuBar* bar, const QString& title)
{
    for (QAction* action : bar->actions())
        if (action->text() == title && action->menu()) {
            QMenu* menu = action->menu();
            for (int attempt = 0; attempt < 3; ++attempt) {
                bar->window()->activateWindow();
                clickThroughWindow(bar, bar->actionGeometry(action).center());
                if (waitUntil([menu] { return menu->isVisible(); }, 2000))
                    return menu;
            }
            return nullptr;
        }
    return nullptr;
}

// Clicks the item of a shown menu (the click returns once the item's action has run).
inline bool clickMenuItem(QMenu* menu, const QString& text)
{
    for (QAction* action : menu->actions())
        if (action->text() == text) {
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
            return true;
        }
    return false;
}

// A window's key shortcut typed as the operator does. Shortcuts go to the window Qt takes for
// active; under a display shared with other test programs any of them may take the display's
// focus between the wait and the key, so the window is made Qt's active one in the same turn
// as the key.
inline void typeShortcut(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
{
    window->activateWindow();
    // Whether the display gave it the focus or not, Qt is told it is active below.
    (void)QTest::qWaitForWindowActive(window, 2000);
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, key, modifiers);
}

} // namespace apptest
