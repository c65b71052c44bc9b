#pragma once
// The application settings dialog (processing options, start-up choices). Until it is built it
// is an empty dialog; open() runs it modally and returns when it closes.
//
// Thread: the user-interface thread.

#include <QDialog>

class PreferencesDialog : public QDialog {
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget* parent = nullptr);
    ~PreferencesDialog() override;

    void initModelBinding();
    void loadItems();
    void clearItems();
    // Fills the controls from the settings and runs the dialog modally.
    void open() override;
};
