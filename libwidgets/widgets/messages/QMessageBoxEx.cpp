/*
 * Shows modal message boxes whose standard buttons carry captions taken from one static table. The
 * four public box functions differ only in the icon they hand to showBox(), which builds a box on
 * the stack, applies the captions and blocks in exec() until the user answers. Captions have to be
 * registered before a box is shown, since the table is read once per box.
 */
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QAbstractButton>

// Keyed by the integer value of the standard button; a button without an entry keeps Qt's own
// caption.
QMap<int, QString> QMessageBoxEx::m_customButtonNames;

QMessageBoxEx::QMessageBoxEx(QWidget* parent)
    : QMessageBox(parent)
{
}

QMessageBoxEx::~QMessageBoxEx() = default;

// Registering the same button again replaces its caption. A box already on screen keeps the text
// it was given.
void QMessageBoxEx::setCustomTextForButton(QMessageBox::StandardButton button, const QString& text)
{
    m_customButtonNames.remove(int(button));
    m_customButtonNames.insert(int(button), text);
}

void QMessageBoxEx::setCustomTextForButtons(QMessageBoxEx& box)
{
    if (m_customButtonNames.isEmpty())
        return;
    const QMessageBox::StandardButtons present = box.standardButtons();
    // With captions for Yes and No and a box showing Yes and Cancel, only Yes is changed: No fails
    // the mask test and Cancel has no entry.
    for (auto it = m_customButtonNames.constBegin(); it != m_customButtonNames.constEnd(); ++it) {
        const auto button = QMessageBox::StandardButton(it.key());
        if (present & button) {
            if (QAbstractButton* b = box.button(button))
                b->setText(it.value());
        }
    }
}

int QMessageBoxEx::showBox(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                           QFlags<QMessageBox::StandardButton> buttons, QMessageBox::StandardButton defaultButton)
{
    QMessageBoxEx box(parent);
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setText(text);
    box.setStandardButtons(buttons);
    // Needs the buttons from the line above, because the default is looked up among those already
    // in the box. The captions that follow depend on them in the same way.
    box.setDefaultButton(defaultButton);
    setCustomTextForButtons(box);
    return box.exec();
}

int QMessageBoxEx::critical(QWidget* parent, const QString& title, const QString& text,
                            QFlags<QMessageBox::StandardButton> buttons, QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Critical, parent, title, text, buttons, defaultButton);
}

int QMessageBoxEx::information(QWidget* parent, const QString& title, const QString& text,
                               QFlags<QMessageBox::StandardButton> buttons, QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Information, parent, title, text, buttons, defaultButton);
}

int QMessageBoxEx::question(QWidget* parent, const QString& title, const QString& text,
                            QFlags<QMessageBox::StandardButton> buttons, QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Question, parent, title, text, buttons, defaultButton);
}

int QMessageBoxEx::warning(QWidget* parent, const QString& title, const QString& text,
                           QFlags<QMessageBox::StandardButton> buttons, QMessageBox::StandardButton defaultButton)
{
    return showBox(QMessageBox::Warning, parent, title, text, buttons, defaultButton);
}
