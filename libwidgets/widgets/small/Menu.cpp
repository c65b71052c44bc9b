/*
 * Translucency is set in both constructors, since the attribute has to be there before the native
 * window is created.
 */
#include "libwidgets/widgets/small/Menu.h"

Menu::Menu(QWidget* parent)
    : QMenu(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

Menu::Menu(const QString& title, QWidget* parent)
    : QMenu(title, parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void Menu::leaveEvent(QEvent*)
{
    emit leaved();
}

void Menu::paintEvent(QPaintEvent* event)
{
    QMenu::paintEvent(event);
}
