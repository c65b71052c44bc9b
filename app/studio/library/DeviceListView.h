#pragma once
// A studio panel of the machine's capture devices (boards and cameras), one black icon each,
// captioned with the device's name. Dragging an entry onto the canvas or the timeline shows a
// placeholder of the device's picture size under the pointer (no undo step); the drop puts a
// video capture object of that device in its place, selected, as one undo step "Create Media".
//
// The picture size is that of the device's last format named "1080i59.94" (which becomes its
// selected format), else 1280 x 720. The list is filled once per loadItems(), from the host's
// device list when it has one, else from a device manager of the panel's own.
//
// Thread: the user-interface thread; scene changes hold the engine's canvas-change mutex.

#include "libkinetstudio/facade/DragDropHandler.h"

#include <QSize>
#include <QString>
#include <QWidget>

class DeviceManager;
class Frame;
class ListWidget;
class MediaPreset;
class MovieItem;
class QListWidget;

namespace KStudio {
class BaseEditor;
class IEvent;
} // namespace KStudio

class DeviceListView : public QWidget, public KStudio::DragDropHandler {
    Q_OBJECT
public:
    // Captions longer than this many characters are cut to it and "...".
    static constexpr int MaxNameLength = 15;

    explicit DeviceListView(QWidget* parent = nullptr);
    ~DeviceListView() override;

    // Registers the panel's drags with the canvas and the timeline; fills the list when load.
    void initialize(bool load);
    // Appends an entry for every device of the host's list (or of a device manager made for it).
    void loadItems();
    // Appends an entry for every device of devices, in its order.
    void loadItems(const DeviceManager& devices);
    int itemCount() const { return 0; }
    QListWidget* list() const;
    // The placeholder of the drag in progress; null when none.
    KStudio::BaseEditor* placeholder() const { return m_dragObject; }
    void onObjectState(KStudio::IEvent* event);

    // The caption of a device name.
    static QString caption(const QString& name);
    // The name the user knows the device by.
    static QString deviceName(const MediaPreset& preset);
    // Selects the last format named "1080i59.94" in preset and returns its size; 1280 x 720 and
    // the selection kept without one.
    static QSize selectFormat(MediaPreset& preset);

    // A placeholder (drag) or the device's capture object under parent; null when none is made.
    KStudio::BaseEditor* createObject(MovieItem* item, bool drag, KStudio::BaseEditor* parent);

    bool onDragEnter(QEvent* event, QPointF& point) override;
    void onDragLeave() override;
    bool onDragMove(KStudio::HandlerType target, unsigned int value, QPointF& point) override;
    void onDragDropped(KStudio::HandlerType target, QPointF& point) override;

signals:
    void loaded(int count);

private:
    ListWidget* m_listWidget = nullptr;
    Frame* m_frame = nullptr;
    QSize m_iconSize{140, 78};
    KStudio::BaseEditor* m_dragObject = nullptr;
    bool m_subscribed = false;
};
