#pragma once
// The strip above the studio's timeline (in the handle of the splitter between the editing area
// and the timeline): the timeline's collapse button, the zoom box, the fit button and the
// holders of the align and transport tool bars. It only builds its controls; the studio window
// fills and connects them.
//
// Thread: the user-interface thread. Owned by the studio window.

#include <QWidget>

class ComboBox;
class QPushButton;
class QToolButton;

namespace Ui {
struct PlayWidget {
    QWidget* widget_5 = nullptr;
    QToolButton* collapsible = nullptr;
    ComboBox* zoomComboBox = nullptr;
    QPushButton* fitInWindow = nullptr;
    QWidget* alignTools = nullptr;
    QWidget* playTools = nullptr;
    void setupUi(QWidget* form);
};
} // namespace Ui

class PlayWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlayWidget(QWidget* parent = nullptr);

    Ui::PlayWidget ui;
};
