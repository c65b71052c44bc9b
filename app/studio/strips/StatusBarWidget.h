#pragma once
// The studio's status strip: the open scene's label, the graphics renderer's name and an empty
// usage label of fixed width.
//
// Thread: the user-interface thread. Owned by the studio window.

#include <QWidget>

class QLabel;

namespace Ui {
struct StatusBarWidget {
    QLabel* projectName = nullptr;
    QLabel* rendererName = nullptr;
    QLabel* gpuUsage = nullptr;
    void setupUi(QWidget* form);
};
} // namespace Ui

class StatusBarWidget : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarWidget(QWidget* parent = nullptr);

    Ui::StatusBarWidget ui;
};
