#pragma once
// The canvas's right-click menu driven as the operator drives it: the shown popup found, read
// as entries and followed along a path of entries with the keyboard.

#include "app/tests/AppTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace menutest {

inline QString label(QAction* action)
{
    return action->text().remove(QLatin1Char('&'));
}

// A menu as the operator reads it: "-" a separator, "Title>" a submenu; with marks, a leading "~"
// a disabled entry and a trailing "*" a checked one.
inline QStringList layout(QMenu* menu, bool marks = true)
{
    QStringList entries;
    if (!menu)
        return entries;
    for (QAction* action : menu->actions()) {
        QString text = action->isSeparator() ? QStringLiteral("-") : label(action);
        if (action->menu())
            text += QLatin1Char('>');
        if (marks && !action->isEnabled())
            text.prepend(QLatin1Char('~'));
        if (marks && action->isChecked())
            text += QLatin1Char('*');
        entries << text;
    }
    return entries;
}

inline QMenu* submenu(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title)
            return action->menu();
    return nullptr;
}

inline QMenu* shownCanvasMenu()
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    while (menu && menu->objectName() != QLatin1String("GraphicsView::contextMenu"))
        menu = qobject_cast<QMenu*>(menu->parentWidget());
    return menu;
}

// Runs look on the canvas menu once it shows, then follows path on it with the keyboard
// (submenus opened, the last entry chosen with Return); an empty path dismisses the menu with
// Escape. Returns once the menu call has ended.
inline void onMenu(const std::function<void()>& open, const QStringList& path, const std::function<void(QMenu*)>& look = {})
{
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QMenu* menu = shownCanvasMenu();
        if (!menu || !menu->isVisible())
            return;
        driver.stop();
        if (look)
            look(menu);
        QMenu* at = menu;
        for (int i = 0; i < path.size(); ++i) {
            QAction* found = nullptr;
            for (QAction* action : at->actions())
                if (label(action) == path[i])
                    found = action;
            if (!found) {
                ADD_FAILURE() << "no entry " << path[i].toStdString() << " in " << layout(at).join("|").toStdString();
                menu->close();
                return;
            }
            at->setActiveAction(found);
            if (found->menu()) {
                QMenu* next = found->menu();
                if (!apptest::waitUntil([next] { return next->isVisible(); }, 3000)) {
                    ADD_FAILURE() << "submenu " << path[i].toStdString() << " did not open";
                    menu->close();
                    return;
                }
                at = next;
                continue;
            }
            QTest::keyClick(at, Qt::Key_Return);
            return;
        }
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    driver.start();
    open();
}

// The shown popup menu, whoever opened it.
inline QMenu* shownPopupMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// A right click of the display's pointer at a point of the screen (xdotool): the entries of the
// menu found shown within the time given, which is then dismissed with Escape; none when no
// menu showed.
inline QStringList rightClickMenu(const QPoint& global, const std::function<QMenu*()>& shown = shownPopupMenu,
                                  int timeoutMs = 5000)
{
    QStringList seen;
    QTimer reader;
    reader.setInterval(20);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        QMenu* menu = shown();
        if (!menu || !menu->isVisible())
            return;
        reader.stop();
        seen = layout(menu, false);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    reader.start();
    EXPECT_EQ(QProcess::execute("xdotool", {"mousemove", "--sync", QString::number(global.x()),
                                            QString::number(global.y()), "click", "3"}),
              0);
    apptest::waitUntil([&] { return !seen.isEmpty(); }, timeoutMs);
    reader.stop();
    return seen;
}

} // namespace menutest
