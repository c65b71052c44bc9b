#pragma once
// The background strip of the switcher panel: the background bus's transition choice with its
// own TAKE and AUTO, and the switcher proper: BKGD, FTB, the T-bar, TAKE and AUTO. Every part is
// bound both ways to its control value of the switcher (layout 13, index 0). A heading over
// each part names the bus its TAKE and AUTO drive: the background alone, or the background
// with the selected keyers.
//
// Thread: the user-interface thread.

#include <QCoreApplication>
#include <QWidget>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class SwitcherSlider;
class TransitionWidget;

class Ui_SwitcherMixerWidget {
    Q_DECLARE_TR_FUNCTIONS(SwitcherMixerWidget)
public:
    QHBoxLayout* horizontalLayout = nullptr;
    QFrame* dskContainer = nullptr;
    QGridLayout* gridLayout_10 = nullptr;
    QLabel* bkgdBusLabel = nullptr;
    TransitionWidget* bkgdTransitionWidget = nullptr;
    QPushButton* bkgd_take_btn = nullptr;
    QPushButton* bkgd_auto_btn = nullptr;
    QWidget* switcherContainer = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* takeBusLabel = nullptr;
    QPushButton* switcher_bkgd_btn = nullptr;
    QPushButton* switcher_ftb_btn = nullptr;
    QWidget* widget_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    SwitcherSlider* switcherSlider = nullptr;
    QPushButton* switcher_take_btn = nullptr;
    QPushButton* switcher_auto_btn = nullptr;

    void setupUi(QWidget* strip);
    void retranslateUi(QWidget* strip);
};

class SwitcherMixerWidget : public QWidget {
    Q_OBJECT
public:
    explicit SwitcherMixerWidget(QWidget* parent = nullptr);
    ~SwitcherMixerWidget() override;

    // Binds the strip to its control values once the control model exists (again: nothing).
    void initModelBinding();
    int itemCount();
    void loadItems();
    void clearItems();
    void resetItems();

    SwitcherSlider* switcherSlider() const { return ui->switcherSlider; }
    QPushButton* takeBtn() const { return ui->switcher_take_btn; }
    QPushButton* bkgdTakeBtn() const { return ui->bkgd_take_btn; }
    QFrame* dskContainer() const { return ui->dskContainer; }
    QWidget* switcherContainer() const { return ui->switcherContainer; }
    TransitionWidget* transitionWidget() const { return ui->bkgdTransitionWidget; }

private:
    Ui_SwitcherMixerWidget* ui;
    bool m_bound = false;
};
