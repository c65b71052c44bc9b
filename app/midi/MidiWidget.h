#pragma once
// The MIDI page of the preferences dialog's hotkey tab: one row per MIDI row on five sub-pages
// ("Sources", "Switcher", "Media", "Audio", "Output") chosen from a list. It is the receiver of
// incoming MIDI: while a row's learn field has the focus the next message becomes that row's
// binding at once, otherwise the message fires the first row it matches. apply() keeps the
// bindings shown and writes the MIDI file, cancel() brings back the last applied ones,
// defaultValue() clears them all. A disabled page ignores every incoming message.
//
// Thread: the user-interface thread.

#include "app/midi/IMidiCallback.h"

#include <QList>
#include <QWidget>

class ListWidget;
class MidiItem;
class MidiShortcut;
class QStackedWidget;

class MidiWidget : public QWidget, public IMidiCallback {
    Q_OBJECT
public:
    explicit MidiWidget(QWidget* parent = nullptr);
    ~MidiWidget() override;

    // Builds the rows from the MIDI groups and receives incoming MIDI from then on.
    void loadItems();
    QList<MidiItem*> createItem(QWidget* container, const QList<MidiShortcut*>& shortcuts, int width);
    // Stops receiving and deletes the rows.
    void clearItems();
    // Makes the shown bindings the restore point and writes the MIDI file; a failed save is
    // shown in a message box (the bindings stay in use). False when it was not saved.
    bool apply();
    void cancel();
    void defaultValue();
    void enableHotkeys(bool enable);
    // The page's own state (the last enableHotkeys()), whatever its window's.
    bool hotkeysEnabled() const { return m_enabled; }

    void message(QMidiMessage message) override;

    const QList<MidiItem*>& items() const { return m_items; }
    ListWidget* listWidget() const { return m_list; }
    QStackedWidget* stackedWidget() const { return m_stack; }
    // The row of a MIDI row name; null when none.
    MidiItem* item(const QString& name) const;

private:
    ListWidget* m_list;
    QStackedWidget* m_stack;
    QList<QWidget*> m_containers;
    QList<MidiItem*> m_items;
    bool m_enabled = true;
};
