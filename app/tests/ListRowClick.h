#pragma once
// A row of a list clicked with the mouse as the operator clicks it. The click goes through the
// window shown on the display: tests using it are desktop tests, on an X server of their own.

#include <QListWidget>
#include <QString>
#include <QTest>

namespace apptest {

// Clicks the row whose text is name, scrolled into view first; whether it became the list's
// current row.
inline bool clickRow(QListWidget* list, const QString& name)
{
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        if (item->text() != name)
            continue;
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
        return list->currentItem() == item;
    }
    return false;
}

} // namespace apptest
