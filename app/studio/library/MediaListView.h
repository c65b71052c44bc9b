#pragma once
// A studio panel of the open project's media files: each file a thumbnail entry, added from the
// import dialog or by dropping files onto the list (a file name already listed or being read is
// skipped; inside the program pictures only), removed from the context menu, kept in the
// document's Root as its media list, emptied when the project closes and filled from the
// package when one opens. The files added are read on a worker, one pick at a time (a pick
// made while another's files are read follows them), and listed as they come; a file that
// cannot be read is left out.
//
// Dragging the current entry onto the canvas or the timeline shows the drag manager's placeholder
// of its media (no undo step) that follows the pointer; the drop makes the media object in its
// place as one undo step "Create Media".
//
// Thread: the user-interface thread (the reading of added files excepted).

#include "app/studio/library/ThumbnailQueue.h"
#include "libkinetstudio/facade/DragDropHandler.h"

#include <QSize>
#include <QStringList>
#include <QWidget>

class Frame;
class ListWidget;
class QListWidget;
class QToolButton;

namespace KStudio {
class BaseEditor;
class IEvent;
} // namespace KStudio

class MediaListView : public QWidget, public KStudio::DragDropHandler {
    Q_OBJECT
public:
    explicit MediaListView(QWidget* parent = nullptr);
    ~MediaListView() override;

    void initialize();
    bool isDrawPosition() const { return m_drawPosition; }
    void onObjectState(KStudio::IEvent* event);
    QListWidget* list() const;
    // Files added are read or wait to be.
    bool isLoading() const { return m_reads.isReading(); }
    QToolButton* importButton() const { return m_importBtn; }
    // The file filter the import dialog offers.
    static QString fileFilter(bool picturesOnly);
    // The placeholder of the drag in progress; null when none.
    KStudio::BaseEditor* placeholder() const { return m_dragPreview; }

    bool onDragEnter(QEvent* event, QPointF& point) override;
    void onDragLeave() override;
    bool onDragMove(KStudio::HandlerType target, unsigned int value, QPointF& point) override;
    void onDragDropped(KStudio::HandlerType target, QPointF& point) override;

public slots:
    void load(QStringList files);
    void loadMedia();
    void showContextMenu(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeMediaPaths();
    QStringList listedNames() const;
    // A file of a pick read: listed unless its name is by now, or left out.
    void fileRead(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail);

    ListWidget* m_listWidget = nullptr;
    Frame* m_frame = nullptr;
    QToolButton* m_importBtn = nullptr;
    QSize m_iconSize{140, 78};
    ThumbnailQueue m_reads{m_iconSize};
    QString m_lastMediaFolder;
    int m_nextItemId = 0;
    KStudio::BaseEditor* m_dragPreview = nullptr;
    bool m_drawPosition = false;
    bool m_subscribed = false;
};
