#pragma once
// One control value: a Qt object holding its Model record. Every change of the value is
// announced through the typed valueChanged signals (for widgets) and then valueChanged(Model)
// (for the command dispatcher). Setters skip a value equal to the current one unless forced
// (or the Variant always notifies). Built, owned and deleted by the ModelData table.
//
// Thread: the user-interface thread only; other threads hand their records over queued.

#include "app/control/Model.h"

#include <QObject>

class Variant : public QObject, public Model {
    Q_OBJECT
public:
    Variant(QObject* parent, int commandType, int layoutType, int layoutIndex, int valueType,
            const QString& defaultValue, bool available, bool persistent, bool alwaysNotify);

    bool isPersistent() const { return persistent; }
    bool isAlwaysNotify() const { return alwaysNotify; }
    // The Variant's own record (a copy).
    Model model() const { return *this; }

signals:
    void valueChanged(bool value);
    void valueChanged(int value);
    void valueChanged(QString value);
    void valueChanged(Model value);
    void clicked();

public slots:
    // Toggles a boolean value; always notifies.
    void setValue();
    void setValue(bool value, bool isForce);
    void setValue(bool value) { setValue(value, false); }
    void setValue(int value, bool isForce);
    void setValue(int value) { setValue(value, false); }
    void setValue(QString value, bool isForce);
    void setValue(QString value) { setValue(value, false); }
    // Re-announces the record through valueChanged(Model) without changing it.
    void click();

private:
    friend class ModelManager;
    // Stores a boolean from a record's value and notifies (value type 2 of commandChange).
    void applyBoolean(int number, bool isForce);

    const bool persistent;
    const bool alwaysNotify;
};
