#pragma once
// One numeric parameter as a labelled drag-value field in slider mode that reports final values
// only and forwards the field's timeline request.
//
// Thread: the user-interface thread.

#include <QWidget>

class DragValue;

class DoubleParameterWidget : public QWidget {
    Q_OBJECT
public:
    DoubleParameterWidget(const QString& name, double value, double min, double max, double defaultValue,
                          const QString& comment, int id, const QString& suffix = QString(), int decimals = 0,
                          QWidget* parent = nullptr);
    ~DoubleParameterWidget() override;

    double getValue() const;
    QSize spinSize() const;
    void setSpinSize(int width);
    void setInTimelineProperty(bool on);
    DragValue* field() const { return m_field; }

public slots:
    void setValue(double value);
    void slotReset();

signals:
    void valueChanged(double value);
    void setInTimeline(int id);

private slots:
    void slotSetValue(double value, bool final);
    void slotShowComment(bool) {}

private:
    DragValue* m_field = nullptr;
};
