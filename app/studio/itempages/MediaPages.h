#pragma once
// The item pages of image and media objects. The image page shows the picture's file and takes
// another one picked in its chooser as one undo step, preferring the copy the open project file
// packs under the same name. The media page's chooser changes nothing.
//
// Thread: the user-interface thread. Owned by the host (the Property group's page).

#include "app/studio/itempages/MediaForms.h"

#include <QWidget>

namespace KStudio {
class BaseEditor;
}
class PropertyView;

class ImageProperty : public QWidget, public Ui::ImageProperty {
    Q_OBJECT
public:
    explicit ImageProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor* object);

private slots:
    void imageChange(const QString& path);

private:
    PropertyView* m_view = nullptr;
};

class MediaProperty : public QWidget, public Ui::MediaProperty {
    Q_OBJECT
public:
    explicit MediaProperty(QWidget* parent = nullptr);
    void initialize(PropertyView* view);
    void blockSignal(bool block);

public slots:
    void updateObject(KStudio::BaseEditor*) {}

private slots:
    void urlChange(const QString&) {}

private:
    PropertyView* m_view = nullptr;
};
