#pragma once
// A numeric field of two parts: a progress bar that shows the label and whose value is dragged,
// clicked or turned with the wheel (CustomLabel), and a button-less spin box for typing. The
// field clamps to its range, keeps a default for reset and reports every change with a flag
// that says whether it is final; its context menu offers "Direct update", "Reset value" and
// "Show <label> in timeline".
//
// Thread: the user-interface thread.

#include <QProgressBar>
#include <QWidget>

class QAbstractSpinBox;
class QAction;
class QDoubleSpinBox;
class QMenu;
class QSpinBox;

class CustomLabel : public QProgressBar {
    Q_OBJECT
public:
    CustomLabel(const QString& label, bool sliderMode = true, int range = 1000, QWidget* parent = nullptr);

    void setProgressValue(double value);
    void setStep(double step) { m_step = step; }
    double step() const { return m_step; }
    bool isSliderMode() const { return m_sliderMode; }

public slots:
    void setNewValue(double value, bool final);
    void slotValueInc(double factor = 1);
    void slotValueDec(double factor = 1);

signals:
    void valueChanged(double value, bool final);
    void setInTimeline();
    void resetValue();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPoint m_press{0, 0};
    QPoint m_last{0, 0};
    bool m_dragging = false;
    bool m_sliderMode = false;
    double m_step = 10;
    int m_scaleMode = 0;
    bool m_moveFinal = true;
};

class DragValue : public QWidget {
    Q_OBJECT
public:
    DragValue(const QString& label, double defaultValue, int precision, double min = 0, double max = 100,
              int timelineId = -1, const QString& suffix = QString(), bool sliderMode = false,
              QWidget* parent = nullptr);
    ~DragValue() override;

    double value() const;
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    int precision() const { return m_precision; }
    void setMinimum(double value);
    void setMaximum(double value);
    void setRange(double min, double max);
    void setStep(double step);
    void setPrecision(int) {}
    QSize spinSize() const;
    void setSpinSize(int width);
    void setInTimelineProperty(bool on);

    CustomLabel* label() const { return m_label; }
    QAbstractSpinBox* spinBox() const;
    QMenu* contextMenu() const { return m_menu; }
    bool directUpdate() const { return m_directUpdate; }

public slots:
    void setValue(double value, bool final);
    void setValue(double value) { setValue(value, true); }
    void setValueFromProgress(double progress, bool final);
    void slotReset();

signals:
    void valueChanged(double value, bool final);
    void valueChanged(double value);
    void inTimeline(int id);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private slots:
    void slotEditingFinished();
    void slotSetScaleMode(int mode) { m_scaleMode = mode; }
    void slotSetDirectUpdate(bool on) { m_directUpdate = on; }
    void slotShowContextMenu(const QPoint& pos);
    void slotSetValue(int value);
    void slotSetValue(double value);
    void slotSetInTimeline();

private:
    void showProgress(double value);

    double m_maximum;
    double m_minimum;
    int m_precision;
    double m_default;
    int m_timelineId;
    int m_scaleMode = 0;
    bool m_directUpdate = true;
    QSpinBox* m_intEdit = nullptr;
    QDoubleSpinBox* m_doubleEdit = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_directUpdateAction = nullptr;
    CustomLabel* m_label = nullptr;
};
