#pragma once
// The program's check box and radio button: both paint a dark square with a blue dot when
// checked and the text beside it (no focus or hover drawing; partly checked looks unchecked).
// User-interface thread; owned by their Qt parents.

#include <QCheckBox>
#include <QRadioButton>

class QAbstractButton;
class QPainter;
class QStyleOptionButton;

class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(QWidget* parent = nullptr);
    explicit CheckBox(const QString& text, QWidget* parent = nullptr);

    // The painting both button kinds share.
    static void paintIndicatorButton(QAbstractButton* button, const QStyleOptionButton& option);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class RadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit RadioButton(QWidget* parent = nullptr);
    explicit RadioButton(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
