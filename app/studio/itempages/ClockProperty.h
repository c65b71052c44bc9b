#pragma once
// The item page of clock objects: the kind (time of day, countdown, stopwatch) with its format
// patterns, the countdown's length, Start, Pause and Stop of the timer, and the font. Each
// changed value is its own undo step; the timer's buttons and the duration make none. The gear
// button opens the format help.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include "app/studio/itempages/ClockForm.h"

#include <QStringList>
#include <QWidget>

namespace KStudio {
class BaseEditor;
}
class PropertyView;

class ClockProperty : public QWidget, public Ui::ClockProperty {
    Q_OBJECT
public:
    explicit ClockProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);
    // The patterns offered for a kind (none for an unknown kind).
    static QStringList formatsOf(int kind);

public slots:
    void updateObject(KStudio::BaseEditor* editor);
    void valueChange();

private:
    // The duration row for a countdown, Start and Stop for a countdown and a stopwatch.
    void showRows(int kind);

    PropertyView* m_view = nullptr;
};
