#pragma once
// The table of every control value of the live program: one Variant per command type and slot,
// with its value type, default and flags, built once in a fixed order (374 Variants). Owns
// its Variants as QObject children. Also gives the "COMMAND" object of a new project and which
// commands a layout type offers.
//
// Thread: the user-interface thread.

#include <QJsonObject>
#include <QList>
#include <QObject>

class Variant;

class ModelData : public QObject {
    Q_OBJECT
public:
    explicit ModelData(QObject* parent = nullptr);
    ~ModelData() override;

    const QList<Variant*>& variants() const { return m_variants; }

    // {"COMMAND": {slot display name: {command type name: value}}} of the persistent values.
    QJsonObject defaultJson() const;
    // Command types of the layout type's Variants that may be recorded, each once, build order.
    QList<int> availableCommand(int layoutType) const;
    // Value type of the first Variant of the command type, or -1.
    int availableValueType(int commandType) const;

private:
    void add(int commandType, int layoutType, int index, int valueType, const QString& value, bool available,
             bool persistent, bool alwaysNotify = false);
    void addAudioRows(int layoutType, int index);

    QList<Variant*> m_variants;
};
