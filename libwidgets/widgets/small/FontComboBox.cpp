#include "libwidgets/widgets/small/FontComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QWheelEvent>

FontComboBox::FontComboBox(QWidget* parent)
    : QFontComboBox(parent)
{
    view()->installEventFilter(this);
    // The box asks for a few characters' width, not the longest family installed: the labels
    // beside it in a narrow page keep their room.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(6);
    connect(this, SIGNAL(highlighted(QString)), this, SLOT(highlighted(QString)));
}

QSize FontComboBox::sizeHint() const
{
    return QSize(79, 26);
}

void FontComboBox::highlighted(QString value)
{
    emit highlightFontChanged(QFont(value, -1, -1, false));
}

bool FontComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view() && event->type() == QEvent::Hide)
        emit highlightFontChanged(currentFont());
    return QFontComboBox::eventFilter(watched, event);
}

void FontComboBox::wheelEvent(QWheelEvent* event)
{
    event->ignore();
}

void FontComboBox::paintEvent(QPaintEvent* event)
{
    QComboBox::paintEvent(event);
}
