#pragma once
// The "TimeScale" dialog with which a browser changes the playing time of its entries: the
// source's duration in whole seconds, a stretch factor in percent and the new duration, each of
// the last two following the other. Durations show as MM:SS:FF at 60 frames per second, so the
// three fields read hours, minutes and seconds.
//
// Thread: the user-interface thread. Run modally on the stack by its caller.

#include <QDialog>

class Media;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class SpinBox;
class TimecodeDisplay;

struct Ui_MediaTimeSetting {
    QGridLayout* gridLayout;
    QLabel* label;
    QLabel* originalDuration;
    QLabel* label_3;
    SpinBox* stretchFactor;
    QLabel* label_4;
    TimecodeDisplay* newDuration;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* root);
    void retranslateUi(QDialog* root);
};

class MediaTimeSetting : public QDialog {
    Q_OBJECT
public:
    explicit MediaTimeSetting(QWidget* parent = nullptr);
    ~MediaTimeSetting() override;

    // Shows the source's duration (whole seconds) as the original and the new duration.
    void initialize(Media* media);
    // The new duration, whole seconds.
    int duration() const;
    double factor() const;
    Ui_MediaTimeSetting* form() const { return ui; }

public slots:
    void valueChanged(double value);
    void timeCodeEditingFinished(int value);

private:
    Ui_MediaTimeSetting* ui;
    int startDuration = 0;
};
