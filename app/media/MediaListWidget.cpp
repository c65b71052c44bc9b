#include "app/media/MediaListWidget.h"

#include "app/common/SharedTables.h"
#include "app/control/Model.h"
#include "app/media/MediaSlider.h"
#include "app/studio/MovieItem.h"

#include <QFileInfo>
#include <QListWidget>
#include <QThread>
#include <QtConcurrent>

namespace {
const QSize ThumbnailSize(140, 78);
}

MediaListWidget::MediaListWidget(QWidget* parent) : QWidget(parent), m_list(new QListWidget(this)), m_slider(new MediaSlider(this))
{
    m_list->hide();
}

MediaListWidget::~MediaListWidget()
{
    m_batches.clear();
    m_stopLoading = true;
    if (m_loadWatcher)
        m_loadWatcher->waitForFinished();
}

void MediaListWidget::initModelBinding(int layout, int index)
{
    m_layout = layout;
    m_index = index;
}

int MediaListWidget::itemCount() const
{
    return m_list->count();
}

void MediaListWidget::loadItems() {}

void MediaListWidget::clearItems()
{
    m_list->clear();
}

void MediaListWidget::currentRowChange(int row)
{
    if (row >= 0 && row < m_list->count())
        m_list->setCurrentRow(row);
}

QStringList MediaListWidget::mediaOfKind(const QStringList& files) const
{
    const QStringList* extensions = nullptr;
    if (m_layout == LayoutType::Clip)
        extensions = &VideoFileExtensionList;
    else if (m_layout == LayoutType::Still)
        extensions = &ImageFileExtensionList;
    else if (m_layout == LayoutType::Audio)
        extensions = &AudioFileExtensionList;
    QStringList kept;
    if (!extensions)
        return kept;
    for (const QString& file : files)
        if (extensions->contains(QFileInfo(file).suffix().toLower()))
            kept << file;
    return kept;
}

void MediaListWidget::loadMedia(const QStringList& files, int waitMs)
{
    const QStringList kept = mediaOfKind(files);
    if (kept.isEmpty())
        return;
    emit loadRequested(kept, waitMs);
    m_batches.append({kept, qMax(0, waitMs)});
    if (!m_loadWatcher || m_loadWatcher->isFinished())
        startBatch();
}

void MediaListWidget::startBatch()
{
    if (m_batches.isEmpty())
        return;
    const Batch batch = m_batches.takeFirst();
    if (!m_loadWatcher) {
        m_loadWatcher = new QFutureWatcher<void>(this);
        connect(m_loadWatcher, &QFutureWatcher<void>::finished, this, &MediaListWidget::startBatch);
    }
    m_stopLoading = false;
    m_loadWatcher->setFuture(QtConcurrent::run([this, batch] {
        for (const QString& file : batch.files) {
            if (m_stopLoading)
                return;
            QThread::msleep(batch.waitMs);
            if (m_stopLoading)
                return;
            MovieItem::Thumbnail thumbnail;
            if (MovieItem::readThumbnail(file, ThumbnailSize, &thumbnail))
                QMetaObject::invokeMethod(this, "appendLoaded", Qt::QueuedConnection, Q_ARG(QString, file),
                                          Q_ARG(QImage, thumbnail.picture), Q_ARG(QSize, thumbnail.mediaSize),
                                          Q_ARG(int, int(thumbnail.kind)));
        }
    }));
}

void MediaListWidget::appendLoaded(const QString& path, const QImage& picture, const QSize& mediaSize, int kind)
{
    auto* item = new MovieItem;
    MovieItem::Thumbnail thumbnail;
    thumbnail.kind = MovieItem::Kind(kind);
    thumbnail.picture = picture;
    thumbnail.mediaSize = mediaSize;
    item->setThumbnail(path, thumbnail, ThumbnailSize, m_list->font());
    m_list->addItem(item);
    if (m_list->currentRow() < 0)
        m_list->setCurrentRow(0);
}
