#pragma once
// The keyboard page of the preferences dialog's hotkey tab: one row per grouped keyboard
// shortcut on four sub-pages ("Sources", "Switcher", "Media", "Output") chosen from a list.
// A key entered in a row is refused with a warning when a macro or another row holds it; the
// rows' keys reach the shortcuts and the hotkey file only on apply(), cancel() shows the
// applied keys again. enableHotkeys() switches the page and every grouped shortcut at once.
//
// Thread: the user-interface thread.

#include <QKeySequence>
#include <QList>
#include <QWidget>

class HotkeyItem;
class ListWidget;
class QStackedWidget;
class Shortcut;

class HotkeyWidget : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyWidget(QWidget* parent = nullptr);
    ~HotkeyWidget() override;

    // Builds the rows of the four sub-pages from the hotkey groups and sets every grouped
    // shortcut to the page's enabled state. The caller clears earlier rows first.
    void loadItems();
    QList<HotkeyItem*> createItem(QWidget* container, const QList<Shortcut*>& shortcuts, int labelWidth);
    void clearItems();
    // Gives every shortcut its row's key and writes the hotkey file; a failed save is shown
    // in a message box (the shortcuts keep their new keys). False when it was not saved.
    bool apply();
    void cancel();
    void enableHotkeys(bool on);
    bool hotkeysEnabled() const { return m_hotkeysEnabled; }
    void defaultValue();

    const QList<HotkeyItem*>& items() const { return m_items; }
    ListWidget* listWidget() const { return m_list; }
    QStackedWidget* stackedWidget() const { return m_stack; }
    // The row of a shortcut name; null when none.
    HotkeyItem* item(const QString& name) const;

public slots:
    void keySequenceChange(const QKeySequence& key);

private:
    ListWidget* m_list;
    QStackedWidget* m_stack;
    QList<QWidget*> m_containers;
    QList<HotkeyItem*> m_items;
    bool m_hotkeysEnabled = true;
};
