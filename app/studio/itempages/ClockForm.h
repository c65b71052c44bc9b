#pragma once
// The form of the clock page: kind and format with the format help's gear button, the
// countdown's duration, Start and Stop, then the font, its size, bold and italic.

class ComboBox;
class FontComboBox;
class Frame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QTimeEdit;
class QToolButton;
class QWidget;
class SpinBox;

struct Ui_ClockProperty {
    QGridLayout* gridLayout = nullptr;
    QWidget* textKey = nullptr;
    QLabel* label = nullptr;
    ComboBox* clockType = nullptr;
    QToolButton* reset = nullptr;
    QLabel* label_2 = nullptr;
    ComboBox* formatType = nullptr;
    QToolButton* formatSetting = nullptr;
    QWidget* countdownContainer = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* finishActionLabel = nullptr;
    ComboBox* finishAction = nullptr;
    QLabel* durationLabel = nullptr;
    QTimeEdit* duration = nullptr;
    QWidget* playContainer = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* play = nullptr;
    QToolButton* stop = nullptr;
    Frame* frame = nullptr;
    QLabel* label_3 = nullptr;
    FontComboBox* fontComboBox = nullptr;
    QLabel* label_4 = nullptr;
    SpinBox* fontSize = nullptr;
    QToolButton* bold = nullptr;
    QToolButton* italic = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

namespace Ui {
class ClockProperty : public Ui_ClockProperty {};
} // namespace Ui
