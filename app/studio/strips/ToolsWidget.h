#pragma once
// The strip at the canvas's left edge (in the handle of the splitter between the library panels
// and the canvas): the holder of the vertical tool bar and the left panel's collapse button.
//
// Thread: the user-interface thread. Owned by the studio window.

#include <QWidget>

class QToolButton;

namespace Ui {
struct ToolsWidget {
    QWidget* toolsWidget = nullptr;
    QWidget* closeWidget = nullptr;
    QToolButton* collapsible = nullptr;
    void setupUi(QWidget* form);
};
} // namespace Ui

class ToolsWidget : public QWidget {
    Q_OBJECT
public:
    explicit ToolsWidget(QWidget* parent = nullptr);
    ~ToolsWidget() override;

    Ui::ToolsWidget* ui;
};
