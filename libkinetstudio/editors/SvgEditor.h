#pragma once
// The Svg kind: a layer showing a vector picture read from a file, drawn into its base
// rectangle (the picture's view box centred on the layer's origin).

#include "libkinetstudio/editors/NodeEditor.h"

#include <QObject>

class QSvgRenderer;

namespace KStudio {

class SvgEditorFactory : public NodeEditorFactory {
public:
    explicit SvgEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class SvgEditor : public QObject, public NodeEditor {
public:
    explicit SvgEditor(BaseEditorFactory* factory);
    ~SvgEditor() override;

    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;
    virtual QString mediaPath() const { return value(m_mediaPath, QString()); }
    virtual void setMediaPath(const QString& path) { store(m_mediaPath, path); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // A new path is read at the next load.
    virtual bool setMediaPath(PropertyBase*, const QString&) { return true; }
    bool setCrop(PropertyBase* property, const QRectF& value) override { return NodeEditor::setCrop(property, value); }

    void setElementId(const QString& id) { m_elementId = id; }
    QString elementId() const { return m_elementId; }
    // Draws with a renderer owned elsewhere (deleting the object's own one).
    void setSharedRenderer(QSvgRenderer* renderer);
    QSvgRenderer* renderer() const { return m_renderer; }
    void setCachingEnabled(bool on);
    bool isCachingEnabled() const { return cacheMode() != QGraphicsItem::NoCache; }
    void setMaximumCacheSize(const QSize& size) { m_maximumCacheSize = size; }
    QSize maximumCacheSize() const { return m_maximumCacheSize; }
    void setAspectRatio(bool) {}
    bool aspectRatio() const { return false; }
    void setAlpha(double) {}
    double getAlpha() const { return 0.0; }

private:
    Property<QString>* m_mediaPath = nullptr;
    QSvgRenderer* m_renderer = nullptr;
    bool m_sharedRenderer = false;
    QString m_elementId;
    QSize m_maximumCacheSize;
};

} // namespace KStudio
