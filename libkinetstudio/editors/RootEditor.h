/*
 * Declares how the document-wide object is made and how its settings are read and written. A
 * factory builds the object, and each setting lives in a Property held by pointer. The public
 * getters and setters go through those pointers without a null check, so the pointers have to be
 * filled before any of these accessors is called. The guides and the grid are plain lists kept
 * beside the properties.
 */
#pragma once
// The project-level object of a document: the document-wide settings, the canvas's default
// guides and its grid. It draws nothing and is never selected or moved.

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/values/Guide.h"

#include <QSizeF>

namespace KStudio {

class RootEditorFactory : public BaseEditorFactory {
public:
    explicit RootEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class RootEditor : public BaseEditor {
public:
    // Grid lines per axis at most: a tiny spacing on a large canvas would build millions.
    static constexpr int MaxGridLines = 1000;

    explicit RootEditor(BaseEditorFactory* factory);

    void getPropertyMapImpl(QMap<QString, PropertyValue>& map) override;
    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;

    // Hands out the member itself, not a copy: a caller that keeps the reference sees later
    // changes of the list and must not hold it longer than this object lives.
    virtual const QList<Guide>& defaultGuides() const { return m_defaultGuides; }
    virtual const QList<Guide>& defaultGrid() const { return m_defaultGrid; }
    virtual void setSafeAreaGuides(const QList<Guide>& guides);
    virtual void initDefaultGuides();
    // The reference points into the property, as with the getters below: copy the value to keep it
    // across a later write.
    virtual const int& internalMode() const { return m_internalMode->current; }
    virtual void setInternalMode(int value) { m_internalMode->setValue(value, false); }
    virtual const int& sceneType() const { return m_sceneType->current; }
    virtual void setSceneType(int value) { m_sceneType->setValue(value, false); }
    virtual const QString& lastScene() const { return m_lastScene->current; }
    virtual void setLastScene(QString value) { m_lastScene->setValue(value, false); }
    virtual const QStringList& sceneList() const { return m_sceneList->current; }
    virtual void setSceneList(const QStringList& value) { m_sceneList->setValue(value, false); }
    virtual const int& gridSize() const { return m_gridSize->current; }
    virtual void setGridSize(int value) { m_gridSize->setValue(value, false); }
    virtual const QStringList& mediaPath() const { return m_mediaPath->current; }
    virtual void setMediaPath(const QStringList& value) { m_mediaPath->setValue(value, false); }
    virtual const int& timecode() const { return m_timecode->current; }
    virtual void setTimecode(int value) { m_timecode->setValue(value, false); }
    virtual const QSizeF& createSize() const { return m_createSize->current; }
    virtual void setCreateSize(const QSizeF& value) { m_createSize->setValue(value, false); }

private:
    void initialize();
    // These four take any value as it comes and look at neither argument. Their signature is the
    // one of the setters that SceneEditor binds to its properties.
    bool acceptInt(PropertyBase*, const int&) { return true; }
    bool acceptText(PropertyBase*, const QString&) { return true; }
    bool acceptList(PropertyBase*, const QStringList&) { return true; }
    bool acceptSize(PropertyBase*, const QSizeF&) { return true; }
    // The list's saved form separates items by commas: a path holding one would come back as two.
    bool acceptMediaList(PropertyBase*, const QStringList& list);

    // Each pointer starts as null and is usable only once a property has been assigned to it.
    Property<int>* m_internalMode = nullptr;
    Property<int>* m_sceneType = nullptr;
    Property<QString>* m_lastScene = nullptr;
    Property<QStringList>* m_sceneList = nullptr;
    Property<int>* m_gridSize = nullptr;
    Property<QStringList>* m_mediaPath = nullptr;
    Property<int>* m_timecode = nullptr;
    Property<QSizeF>* m_createSize = nullptr;
    QList<Guide> m_defaultGuides;
    QList<Guide> m_defaultGrid;
};

} // namespace KStudio
