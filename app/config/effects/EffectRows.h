#pragma once
// The row forms of the effect editors: a number row (label, slider, spin box that follow each
// other), a check-box row and a choice row (each with a comment area), and the row classes that
// carry one row's controls for the editor that set the form up on a container of its own.
//
// Thread: the user-interface thread.

#include <QWidget>

class CheckBox;
class ComboBox;
class QGridLayout;
class QLabel;
class Slider;
class SpinBox;

struct Ui_DoubleValue {
    QGridLayout* gridLayout = nullptr;
    QLabel* name = nullptr;
    Slider* slider = nullptr;
    SpinBox* spinBox = nullptr;
    void setupUi(QWidget* row);
};

struct Ui_BoolValue {
    QGridLayout* gridLayout = nullptr;
    QWidget* widgetComment = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QLabel* labelComment = nullptr;
    CheckBox* checkBox = nullptr;
    void setupUi(QWidget* row);
    void retranslateUi(QWidget* row);
};

struct Ui_ListValue {
    QGridLayout* gridLayout = nullptr;
    QLabel* name = nullptr;
    ComboBox* list = nullptr;
    QWidget* widgetComment = nullptr;
    QGridLayout* commentLayout = nullptr;
    QLabel* labelComment = nullptr;
    void setupUi(QWidget* row);
};

namespace Ui {
class DoubleValue : public Ui_DoubleValue {};
class BoolValue : public Ui_BoolValue {};
class ListValue : public Ui_ListValue {};
} // namespace Ui

class DoublValue : public QWidget, public Ui::DoubleValue {
    Q_OBJECT
public:
    explicit DoublValue(QWidget* parent = nullptr) : QWidget(parent) {}
};

class BoolValue : public QWidget, public Ui::BoolValue {
    Q_OBJECT
public:
    explicit BoolValue(QWidget* parent = nullptr) : QWidget(parent) {}
};

class ListValue : public QWidget, public Ui::ListValue {
    Q_OBJECT
public:
    explicit ListValue(QWidget* parent = nullptr) : QWidget(parent) {}
};
