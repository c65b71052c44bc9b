#pragma once
// The live panel's row for a countdown or stopwatch layer of the playing scene: Start (a
// toggle: on starts or resumes, off pauses), Stop (resets, Start goes off without pausing) and,
// for a countdown, its duration. The row listens for the end of a countdown from its first
// Start until Stop, the end or its own end; the end switches Start off.
//
// Thread: the user-interface thread; stopped() arrives on the thread that draws the layer and
// only queues the change. The layer outlives the row (the panel sees to it).

#include "libcommon/timing/SimpleTimer.h"

#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTimeEdit;
class QToolButton;

namespace KStudio {
class BaseLayer;
class ClockEditor;
}

struct Ui_ClockItem {
    QGridLayout* gridLayout;
    QLabel* name;
    QWidget* countdownContainer;
    QHBoxLayout* horizontalLayout;
    QLabel* finishLabel_2;
    QTimeEdit* duration;
    QToolButton* play;
    QToolButton* stop;

    void setupUi(QWidget* root);
    void retranslateUi(QWidget* root);
};

class ClockItem : public QWidget, public TimerCallback {
    Q_OBJECT
public:
    explicit ClockItem(QWidget* parent = nullptr);
    ~ClockItem() override;

    void setLayer(KStudio::BaseLayer* layer);
    KStudio::BaseLayer* layer() const;
    Ui_ClockItem* form() const { return ui; }

    void stopped() override;

public slots:
    void valueChange();

private:
    void startOff();
    void listen(bool on);

    Ui_ClockItem* ui;
    KStudio::ClockEditor* m_layer = nullptr;
};
