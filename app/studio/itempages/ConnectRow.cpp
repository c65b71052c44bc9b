/*
 * Keeps the visible address list and the stored history in step and works out which address a
 * stream page should open. The list widget shows what recentaddresses returns, while additions and
 * removals go to both places. The functions hold no state of their own, so callers pass the same
 * key for the same list each time.
 */
#include "app/studio/itempages/ConnectRow.h"

#include "app/config/pages/RecentAddresses.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

namespace connectrow {

void fillHistory(QListWidget* history, const char* key, const QString& listed)
{
    history->clear();
    QListWidgetItem* current = nullptr;
    for (const QString& entry : recentaddresses::entries(QLatin1String(key))) {
        if (entry.isEmpty())
            continue;
        auto* item = new QListWidgetItem(entry, history);
        // With equal entries the first one becomes current; without a match current stays null and
        // no row is current.
        if (!current && entry == listed)
            current = item;
    }
    history->setCurrentItem(current);
}

void remember(QListWidget* history, const char* key, const QString& full)
{
    // The returned form is compared and shown, so an address whose listed form already has a row
    // adds none.
    const QString listed = recentaddresses::remember(QLatin1String(key), full);
    if (history->findItems(listed, Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
        new QListWidgetItem(listed, history);
}

void historyMenu(QListWidget* history, const char* key, const QPoint& pos, const char* context)
{
    if (!history || history->count() == 0)
        return;
    QListWidgetItem* item = history->itemAt(pos);
    if (!item)
        return;
    Menu menu;
    QAction* remove = menu.addAction(QCoreApplication::translate(context, "Remove"));
    // Closing the menu without a choice returns null, which also ends here.
    if (menu.exec(QCursor::pos()) != remove)
        return;
    // The text is read before the item goes; deleting the item also takes it out of the list
    // widget.
    recentaddresses::forget(QLatin1String(key), item->text());
    delete item;
}

std::optional<QString> takeCurrent(const QListWidget* history, QLineEdit* address)
{
    QListWidgetItem* item = history->currentItem();
    if (!item)
        return std::nullopt;
    address->setText(item->text());
    return address->text().trimmed();
}

std::optional<QString> addressToConnect(QLineEdit* address, const QListWidget* history, QPushButton* button)
{
    if (address->text().isEmpty() && history->currentItem())
        address->setText(history->currentItem()->text().trimmed());
    if (address->text().isEmpty()) {
        showConnected(button, false);
        return std::nullopt;
    }
    return address->text().trimmed();
}

void showConnected(QPushButton* button, bool connected)
{
    const QSignalBlocker quiet(button);
    button->setChecked(connected);
}

} // namespace connectrow
