#pragma once
// A private user account for tests of the program: HOME, the XDG folders and the settings
// store all inside one temporary folder, so nothing reaches the real user folder or settings.
// Also a helper that answers the next modal dialog once it shows.

#include "app/tests/ControlFixture.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <functional>

namespace apptest {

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
// up to timeoutMs); the caller then runs the code that shows it.
inline void answerNextModal(std::function<void(QWidget*)> answer, int timeoutMs = 20000)
{
    auto* timer = new QTimer;
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer, timeoutMs] {
        QWidget* modal = QApplication::activeModalWidget();
        *waited += 20;
        if (modal || *waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            if (modal)
                answer(modal);
            delete waited;
        }
    });
    timer->start(20);
}

} // namespace apptest
