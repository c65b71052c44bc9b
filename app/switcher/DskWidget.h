#pragma once
// The strip of one downstream keyer: its select button (DSK n), the media it keys, TAKE (a cut
// on or off), AUTO (the timed transition) and its own transition panel. The media list shows
// translated slot names; the strip hands on and takes the untranslated ones, so a project saved
// in one language keys the same slot in another.
//
// Thread: the user-interface thread.

#include <QCoreApplication>
#include <QWidget>

class ComboBox;
class QGridLayout;
class QPushButton;
class TransitionWidget;

class Ui_DskWidget {
    Q_DECLARE_TR_FUNCTIONS(DskWidget)
public:
    QGridLayout* gridLayout = nullptr;
    QPushButton* dskPreview = nullptr;
    ComboBox* dskMediaList = nullptr;
    QPushButton* dskTake = nullptr;
    QPushButton* dskAuto = nullptr;
    TransitionWidget* dskTransitionList = nullptr;

    void setupUi(QWidget* strip);
    void retranslateUi(QWidget* strip);
};

class DskWidget : public QWidget {
    Q_OBJECT
public:
    explicit DskWidget(QWidget* parent = nullptr);
    ~DskWidget() override;

    Ui_DskWidget ui;

signals:
    // The untranslated name of the slot now chosen (CLIP 2).
    void currentIndexChanged(QString name);

public slots:
    // Shows the slot of an untranslated name; a name the list does not hold changes nothing.
    void setCurrentText(QString name);

private slots:
    void currentIndexChange(QString text);
};
