#include "app/shell/Application.h"

#include <QFileOpenEvent>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}
Application::~Application() = default;

bool Application::event(QEvent* e)
{
    if (e->type() == QEvent::FileOpen)
        openFilePath = static_cast<QFileOpenEvent*>(e)->file();
    return QApplication::event(e);
}
