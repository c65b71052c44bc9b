#pragma once
// The application settings dialog. Until its own pages are built it holds the "Watch Folder"
// tab: accepting applies the watch-folder page, rejecting cancels it; open() runs the dialog
// modally and returns when it closes.
//
// Thread: the user-interface thread.

#include <QDialog>

class QDialogButtonBox;
class TabWidget;
class WatchFolderWidget;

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
    void accept() override;
    void reject() override;

    WatchFolderWidget* watchFolderWidget() const { return m_watchFolders; }
    TabWidget* tabWidget() const { return m_tabs; }
    QDialogButtonBox* buttonBox() const { return m_buttons; }

private:
    TabWidget* m_tabs;
    WatchFolderWidget* m_watchFolders;
    QDialogButtonBox* m_buttons;
};
