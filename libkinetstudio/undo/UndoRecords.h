#pragma once
// The records of the undo history. Records name objects by identifier, never by address, so a
// step stays valid while other steps delete and re-create the objects it names. Applying a
// record changes the document through the ordinary operations, which record the inverse.

#include "libkinetstudio/model/PropertyValue.h"

#include <QMap>
#include <QString>
#include <QVector>

class SourceSwap;

namespace KStudio {

class BaseEditor;
class PropertyBase;
class PropertySet;

class UndoBase {
public:
    virtual ~UndoBase() = default;
    virtual bool apply() = 0;
    // Opens in swap, before the canvas is taken, the sources that applying the record opens.
    virtual void openAhead(SourceSwap&) const {}
    QString caption;
};

class PropertyUndo : public UndoBase {
public:
    PropertyUndo(PropertySet* set, PropertyBase* property);
    bool apply() override;
    void openAhead(SourceSwap& swap) const override;

    QString objectName;
    QString propertyId;
    PropertyValue oldValue;
};

class ObjectCreationUndo : public UndoBase {
public:
    explicit ObjectCreationUndo(BaseEditor* object);
    bool apply() override;

    QString objectName;
};

class ObjectDeletionUndo : public UndoBase {
public:
    explicit ObjectDeletionUndo(BaseEditor* object);
    bool apply() override;
    void openAhead(SourceSwap& swap) const override;

    QString parentName;
    QString typeName;
    QMap<QString, PropertyValue> propertyValues;
};

class UndoCollection : public UndoBase {
public:
    explicit UndoCollection(const QString& caption = QString());
    ~UndoCollection() override;
    bool apply() override;
    void openAhead(SourceSwap& swap) const override;
    virtual void addUndo(UndoBase* record);
    bool isEmpty() const { return records.isEmpty(); }

    QVector<UndoBase*> records;
};

} // namespace KStudio
