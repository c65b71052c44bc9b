#pragma once
// The one factory of an object kind: the kind's identity and property definitions, and the only
// place where objects of the kind are made, cloned and destroyed.

#include "libkinetstudio/model/PropertyDef.h"
#include "libkinetstudio/model/PropertyValue.h"

#include <QMap>
#include <QString>

class SourceSwap;

namespace KStudio {

class BaseEditor;
class SceneManager;

class BaseEditorFactory {
public:
    explicit BaseEditorFactory(SceneManager* manager);
    virtual ~BaseEditorFactory();
    BaseEditorFactory(const BaseEditorFactory&) = delete;
    BaseEditorFactory& operator=(const BaseEditorFactory&) = delete;

    // Called on every factory once all kinds are registered.
    virtual void onRegistered() {}
    // A factory of the same kind with the same registration index.
    virtual BaseEditorFactory* duplicate();
    virtual BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values);
    // Creation from the source's saved map with "init": a fresh identifier and the kind's alias.
    virtual BaseEditor* cloneObject(BaseEditor** parent, BaseEditor* source);
    virtual void destroyObject(BaseEditor* object);
    // The values of an object read from a file saved at another canvas, made fit for this one:
    // widthRatio is this canvas's width over the saved one's. Saved positions and sizes are
    // relative to the canvas and need nothing; a kind that keeps a length in pixels (a clock's
    // font size) scales it here, so it keeps its place among them. Nothing in the base.
    virtual void fitToCanvas(QMap<QString, PropertyValue>& values, double widthRatio);
    // Opens in swap, before the canvas is taken, the source that an object made from values
    // opens (a clip's or a picture's file). Nothing in the base: the kinds that open no file.
    virtual void openAhead(const QMap<QString, PropertyValue>& values, SourceSwap& swap) const;

    // The first definition of an id wins; a later one is dropped and the first returned.
    PropertyDef* addPropertyDefinition(const QString& id, const QString& group, const QString& description,
                                       PropertyType type, bool flag1 = false, bool flag2 = false,
                                       bool tracked = true);
    const PropertyDef* getPropertyDefinition(const QString& id) const;
    const QMap<QString, PropertyDef>& definitions() const { return m_definitions; }

    QString getTypeName() const { return m_typeName; }
    int editorType() const { return m_editorType; }
    int registrationIndex() const { return m_registrationIndex; }
    void setRegistrationIndex(int index) { m_registrationIndex = index; }
    int objectCount() const { return m_objectCount; }
    void resetObjectCount() { m_objectCount = 0; }
    SceneManager* sceneManager() const { return m_sceneManager; }

    static QString createUniqueID();

protected:
    // The kind's display name, given to new objects as alias.
    virtual QString displayName() const { return m_typeName; }
    // Steps 2 to 5 of making an object: identity, values, parent record, count.
    BaseEditor* finishObject(BaseEditor* object, BaseEditor** parent, QMap<QString, PropertyValue>& values);

    int m_registrationIndex = 0;
    QString m_typeName;
    int m_editorType = 0;
    bool m_kind = false;
    QString m_iconFileName;
    int m_objectCount = 0;
    QMap<QString, PropertyDef> m_definitions;
    SceneManager* m_sceneManager;
};

} // namespace KStudio
