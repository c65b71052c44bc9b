#pragma once
// The connect row the stream pages (network streams and HLS) share: the history of connected
// addresses under a settings key (listed without user information or secrets), its "Remove"
// menu, and what a press of Connect opens.
//
// Thread: the user-interface thread.

#include <QString>

#include <optional>

class QLineEdit;
class QListWidget;
class QPoint;
class QPushButton;

namespace connectrow {

// Fills the list with the history's entries; the entry of the shown address is current.
void fillHistory(QListWidget* history, const char* key, const QString& listed);

// Keeps the full address in the history and lists it once.
void remember(QListWidget* history, const char* key, const QString& full);

// The menu on the history item at pos (in the list's coordinates): "Remove" forgets the entry.
void historyMenu(QListWidget* history, const char* key, const QPoint& pos, const char* context);

// The address a double-click on the history opens: its current entry, put in the box first.
// None without a current entry.
std::optional<QString> takeCurrent(const QListWidget* history, QLineEdit* address);

// The address a press of Connect opens: the typed one without its outer blanks, else the
// history's current one (put in the box). None when the box stays empty: the button is then up
// again.
std::optional<QString> addressToConnect(QLineEdit* address, const QListWidget* history, QPushButton* button);

// The button down while the object is connected, without a click.
void showConnected(QPushButton* button, bool connected);

} // namespace connectrow
