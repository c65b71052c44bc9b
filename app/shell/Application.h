#pragma once
// The program's application object: a QApplication that keeps the file of the latest
// file-open event (a later event replaces an earlier one).
//
// One instance, on main's stack. Thread: the user-interface thread.

#include <QApplication>
#include <QString>

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;

    QString openFilePath;

protected:
    bool event(QEvent* e) override;
};
