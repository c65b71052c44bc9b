#pragma once
// One macro: its identifier (a braced UUID made when the macro is created), its name, its
// steps in play order and the hotkey that plays it from the macro menu. A step is a Model
// (command type, layout type and index, value type, value, the wait before it in milliseconds
// and its own braced UUID). Converts itself to and from one object of the macro file:
// {"ID", "NAME", "HOTKEY" (portable key text, "" for none), "MACRO": [steps]}, each step with
// "Command Type", "Layout Type", "Value Type" (names), "Layout Index", "Delay Time" (numbers),
// "Value" and "ID" (texts). Names that match nothing read as -1; steps whose value names a
// slot beyond the slot counts are dropped when read.
//
// A plain value, copied freely.

#include "app/control/Model.h"

#include <QJsonObject>
#include <QKeySequence>
#include <QList>
#include <QString>

class MacroData {
public:
    MacroData() = default;
    MacroData(const QString& id, const QString& name);

    void addModel(const Model& step);
    // Removes (overwrites) the first step with the step's id; nothing when none has it.
    void removeModel(const Model& step);
    void setMacroModel(const Model& step);
    void setMacroModels(const QList<Model>& steps);
    void clearModels();
    // The sum of the steps' waits in milliseconds.
    int duration() const;

    QJsonObject write() const;
    // True when the object gave both an identifier and a name.
    bool load(const QJsonObject& object);
    // Whether a step read from a file is kept.
    bool inspect(const Model& step) const;

    QString id;
    QString name;
    QList<Model> models;
    QKeySequence hotkey;
};
