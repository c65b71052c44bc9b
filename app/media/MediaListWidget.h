#pragma once
// The clip, still or audio browser of one slot. Until the media browsers are built it is an empty
// frame whose list holds only the files handed to loadMedia; loading reports no progress.
//
// Thread: the user-interface thread; loadMedia reads the files on a worker of Qt's global pool.
// Owns its list and position bar as children.

#include "app/media/IListWidget.h"
#include "app/media/IMediaPlay.h"

#include <QFutureWatcher>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <QWidget>

class MediaSlider;

class MediaListWidget : public QWidget, public IListWidget, public IMediaPlay {
    Q_OBJECT
public:
    explicit MediaListWidget(QWidget* parent = nullptr);
    ~MediaListWidget() override;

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
    // Appends those files that are of the browser's kind (clips, pictures or sounds), in order,
    // one after another, waiting waitMs before each; files that do not load are dropped. A
    // batch handed on while one loads follows it.
    void loadMedia(const QStringList& files, int waitMs);
    // Files of the own kind among files (lower-cased suffix in the kind's extension list).
    QStringList mediaOfKind(const QStringList& files) const;

signals:
    // Progress while loading: the stage type and the items read.
    void loaded(int type, int step);
    // loadMedia took files (those of the browser's kind) with a wait of waitMs before each.
    void loadRequested(const QStringList& files, int waitMs);

private:
    struct Batch {
        QStringList files;
        int waitMs = 0;
    };
    void startBatch();
    Q_INVOKABLE void appendLoaded(const QString& path, const QImage& picture, const QSize& mediaSize, int kind);

    QList<Batch> m_batches;
    QFutureWatcher<void>* m_loadWatcher = nullptr;
    std::atomic<bool> m_stopLoading{false};
    int m_layout = -1;
    int m_index = -1;
    QListWidget* m_list;
    MediaSlider* m_slider;
};
