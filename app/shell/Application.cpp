/*
 * Registers the settings' stream operators while the application object is constructed, then
 * watches events: event() keeps a file-open path and still hands the event on to QApplication.
 */
#include "app/shell/Application.h"

#include <QDataStream>
#include <QFileOpenEvent>
#include <QList>
#include <QMetaType>

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    registerSettingsTypes();
}

void Application::registerSettingsTypes()
{
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
}

Application::~Application() = default;

bool Application::takeFileOpen(QEvent* e, QString& path)
{
    if (!e || e->type() != QEvent::FileOpen)
        return false;
    path = static_cast<QFileOpenEvent*>(e)->file();
    return true;
}

bool Application::event(QEvent* e)
{
    // The result is not needed: openFilePath stays unchanged for other events.
    takeFileOpen(e, openFilePath);
    return QApplication::event(e);
}
