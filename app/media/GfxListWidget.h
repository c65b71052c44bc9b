#pragma once
// The M/E (graphics scene) browser of one slot. Until the media browsers are built it is an empty
// frame whose list has no rows; loading reports no progress.
//
// Thread: the user-interface thread. Owns its list and position bar as children.

#include "app/media/IListWidget.h"
#include "app/media/IMediaPlay.h"

#include <QString>
#include <QWidget>

class MediaSlider;

class GfxListWidget : public QWidget, public IListWidget, public IMediaPlay {
    Q_OBJECT
public:
    explicit GfxListWidget(QWidget* parent = nullptr);
    ~GfxListWidget() override;

    // Binds the browser to its slot's control values.
    void initModelBinding(int layout, int index);
    int itemCount() const;
    void loadItems();
    void clearItems();
    int layoutType() const override { return m_layout; }
    int layoutIndex() const override { return m_index; }
    QListWidget* listWidget() const override { return m_list; }
    void currentRowChange(int row) override;
    MediaSlider* mediaSlider() const { return m_slider; }

public slots:
    // Stores a scene that the studio saved.
    void gfxKinetSave(QString path);

signals:
    // Progress while loading: the stage type and the items read.
    void loaded(int type, int step);

private:
    int m_layout = -1;
    int m_index = -1;
    QListWidget* m_list;
    MediaSlider* m_slider;
};
