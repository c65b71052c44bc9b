/*
 * Builds a text field with a clickable label lying over its right end. Text changes pass through
 * textChanged, which shows or hides the label, and a left click on it runs clearText. Mouse
 * presses and moves over the visible label are withheld from the line edit, and resizeEvent keeps
 * the label in place.
 */
#include "libwidgets/widgets/lists/SearchLineEdit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QStyle>

LineEditButton::LineEditButton()
    : QLabel(nullptr)
{
    setToolTip(tr("Clear"));
    QPixmap pixmap(QStringLiteral(":/resources/appicons/deleffect.png"));
    // Without the program's icon resources the style's clear icon keeps the button usable.
    if (pixmap.isNull())
        pixmap = QApplication::style()->standardIcon(QStyle::SP_LineEditClearButton).pixmap(16, 16);
    setPixmap(pixmap);
    resize(pixmap.size());
    setCursor(Qt::ArrowCursor);
}

void LineEditButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

SearchLineEdit::SearchLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    const int b = m_clearButton.width();
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // Sizes follow the icon: a button 16 wide gives a minimum width of 40 and a right text margin
    // of 24, which keeps the text from running under the button.
    setMinimumWidth(int(b * 2.5));
    setTextMargins(4, 0, int(b * 1.5), 0);
    m_clearButton.setParent(this);
    m_clearButton.hide();
    connect(this, SIGNAL(textChanged(const QString&)), this, SLOT(textChanged(QString)));
    connect(&m_clearButton, &LineEditButton::clicked, this, &SearchLineEdit::clearText);
}

SearchLineEdit::~SearchLineEdit()
{
    // The button is a member: take it out of the child list before the base frees children.
    m_clearButton.setParent(nullptr);
}

void SearchLineEdit::textChanged(QString text)
{
    m_clearButton.setVisible(!text.isEmpty());
}

void SearchLineEdit::clearText()
{
    // The field is emptied before the signal goes out, so listeners already find no text.
    clear();
    emit clearButtonClicked();
}

void SearchLineEdit::resizeEvent(QResizeEvent* e)
{
    const int b = m_clearButton.width();
    // Centred vertically, half a button width from the right edge: in a 200 x 30 field a 16 x 16
    // button goes to (176, 7).
    m_clearButton.move(int(e->size().width() - b * 1.5), e->size().height() / 2 - m_clearButton.height() / 2);
}

bool SearchLineEdit::overClearButton(const QPoint& pos) const
{
    return m_clearButton.isVisible() && m_clearButton.geometry().contains(pos);
}

void SearchLineEdit::mousePressEvent(QMouseEvent* event)
{
    if (overClearButton(event->pos()))
        return;
    QLineEdit::mousePressEvent(event);
}

void SearchLineEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (overClearButton(event->pos()))
        return;
    QLineEdit::mouseMoveEvent(event);
}

void SearchLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
}
