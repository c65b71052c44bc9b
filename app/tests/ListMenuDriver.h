#pragma once
// A list's right-click menu driven from the keyboard, as the operator answers it: the menu the
// list shows for a row, its entries read and one chosen with Return (none: dismissed with
// Escape). The pointer is not moved.

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

namespace listmenu {

// The entries of the menu list shows for row; `entry` is chosen, an empty one dismisses it.
inline QStringList choose(QListWidget* list, int row, const QString& entry)
{
    QStringList seen;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        driver.stop();
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            seen << action->text();
            if (!entry.isEmpty() && action->text() == entry)
                chosen = action;
        }
        if (chosen)
            menu->setActiveAction(chosen);
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    driver.start(20);
    emit list->customContextMenuRequested(list->visualItemRect(list->item(row)).center());
    return seen;
}

} // namespace listmenu
