/*
 * Wraps one DragValue, which holds the value, and turns its two-argument change signal into a
 * plain valueChanged. An edit in the field arrives at slotSetValue, which drops provisional values
 * and passes on final ones; a value set by the program goes the other way and raises no signal.
 */
#include "app/studio/properties/DoubleParameterWidget.h"

#include "app/studio/properties/DragValue.h"

#include <QGridLayout>
#include <QSignalBlocker>

DoubleParameterWidget::DoubleParameterWidget(const QString& name, double value, double min, double max,
                                             double defaultValue, const QString& comment, int id,
                                             const QString& suffix, int decimals, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_field = new DragValue(name, defaultValue, decimals, min, max, id, suffix, true, this);
    layout->addWidget(m_field, 0, 1);
    if (!comment.isEmpty())
        setToolTip(comment);
    // Set before the connections exist, so the starting value is not reported as a change.
    m_field->setValue(value, false);
    connect(m_field, QOverload<double, bool>::of(&DragValue::valueChanged), this, &DoubleParameterWidget::slotSetValue);
    connect(m_field, &DragValue::inTimeline, this, &DoubleParameterWidget::setInTimeline);
}

DoubleParameterWidget::~DoubleParameterWidget()
{
    delete m_field;
}

double DoubleParameterWidget::getValue() const
{
    return m_field->value();
}

QSize DoubleParameterWidget::spinSize() const
{
    return m_field->spinSize();
}

void DoubleParameterWidget::setSpinSize(int width)
{
    m_field->setSpinSize(width);
}

void DoubleParameterWidget::setInTimelineProperty(bool on)
{
    m_field->setInTimelineProperty(on);
}

void DoubleParameterWidget::setValue(double value)
{
    // DragValue::setValue emits valueChanged itself, here marked final. Blocking the field keeps
    // that from echoing back to listeners, while its spin box and bar still move.
    const QSignalBlocker block(m_field);
    m_field->setValue(value, true);
}

void DoubleParameterWidget::slotReset()
{
    m_field->slotReset();
}

void DoubleParameterWidget::slotSetValue(double value, bool final)
{
    if (final)
        emit valueChanged(value);
}
