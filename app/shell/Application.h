#pragma once
// The program's application object: a QApplication that keeps the file of the latest
// file-open event (a later event replaces an earlier one). It registers the stream operators
// of the value types kept in the settings before anything reads them: the settings file is
// parsed once, at the first read, and a value of a type unknown then is lost for the run.
//
// One instance, on main's stack. Thread: the user-interface thread.

#include <QApplication>
#include <QString>

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    ~Application() override;

    QString openFilePath;

    // The file of a file-open event into path (a later event replaces an earlier one); false
    // for any other event.
    static bool takeFileOpen(QEvent* e, QString& path);
    // The stream operators of every value type stored in the settings (the splitter sizes).
    static void registerSettingsTypes();

protected:
    bool event(QEvent* e) override;
};
