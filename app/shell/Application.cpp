#include "app/shell/Application.h"

#include <QFileOpenEvent>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}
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
    takeFileOpen(e, openFilePath);
    return QApplication::event(e);
}
