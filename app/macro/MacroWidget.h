#pragma once
// The macro panel of the main window (the macro list with its play, record and edit buttons).
// Until macro editing is built it is an empty frame that loads, clears and writes nothing.
//
// Thread: the user-interface thread.

#include <QWidget>

class MacroWidget : public QWidget {
    Q_OBJECT
public:
    explicit MacroWidget(QWidget* parent = nullptr);
    ~MacroWidget() override;

    void initModelBinding();
    void loadItems();
    void clearItems();
    // Saves the panel's macros to the macro file.
    void write();

public slots:
    // Plays or stops the macro whose identifier is the sending action's data.
    void activated();
};
