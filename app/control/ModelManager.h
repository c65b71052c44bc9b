#pragma once
// The control model: owns the table of every control value (ModelData), finds a Variant by its
// address, applies a Model record to it, names command and layout types and slots, and loads
// and saves the persistent values in the project's "COMMAND" object.
//
// One instance (Singleton), made by the project manager after the command dispatcher, whose
// commandChange slot it connects to every Variant. Thread: the user-interface thread only; no
// lock is held.

#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "libcommon/core/Singleton.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Variant;

class ModelManager : public QObject, public Singleton<ModelManager> {
    Q_OBJECT
public:
    explicit ModelManager(QObject* parent = nullptr);
    ~ModelManager() override;

    // The Variant with exactly these three numbers, or null.
    Variant* variant(int commandType, int layoutType, int layoutIndex) const;
    // Applies the record's value to the Variant it addresses, by the record's value type.
    virtual void commandChange(const Model& model, bool isForce);
    bool isLoaded() const { return loaded; }

    // Sets every persistent value from the project document's "COMMAND" object (forced, so
    // every receiver hears it), then runs inspect().
    void loadValues();
    // Writes every persistent value into the project document's "COMMAND" object.
    void saveValues();
    // Puts a keyer's media selection that names no slot back to its own M/E slot (commands/).
    void inspect();

    static QString DisplayLayoutName(int layoutType, int layoutIndex, bool withName, bool withIndex);
    static QString DisplayLayoutNameTr(int layoutType, int layoutIndex, bool withName, bool withIndex);
    static int layoutTypeFromString(const QString& text);
    static int layoutTypeFromStringTranslation(const QString& text);
    static int layoutIndexFromString(const QString& text);
    static int LayoutTypeFromName(const QString& name);
    static int CommandTypeFromName(const QString& name);
    static QString CommandTypeNameTr(int commandType);
    // The untranslated name of a command type clamped into 0..45.
    static QString commandName(int commandType);
    // Whether a slot of the layout type carries its number in its display name.
    static bool isNumbered(int layoutType);

    static const char* const LayoutTypeName[LayoutType::Count];
    static const char* const CommandTypeName[CommandType::Count];
    static const QStringList& ValueTypeNames();

    // The program version written to the setting "version" by loadValues.
    static const char* const ValuesVersion;

    ModelData data;

private:
    bool loaded = false;
};
