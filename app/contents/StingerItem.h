#pragma once
// The picture of the stinger clip preview: one still frame of a clip at a chosen share of its
// length, fitted into the 1280 x 720 canvas (each side a multiple of 4) at its top-left corner.
// Each seek decodes one frame on a worker thread of its own; a new seek cancels the running
// decode and waits for its thread, so one worker exists at a time and the wait stays short.
//
// Thread: the user-interface thread, except displayThread (the worker). The frame is handed
// over under a mutex; the repaint reaches the user-interface thread queued.

#include "libkinetengine/engine/ThreadBodies.h"

#include <QGraphicsItem>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>

class AVResampler;
class MpegDecoder;
class WorkerThread;

// Tells the user-interface thread that a new frame came.
class StingerNotifier : public QObject {
    Q_OBJECT
signals:
    void frameChanged();
};

class StingerItem : public QGraphicsItem, public IDisplayThread {
public:
    StingerItem();
    ~StingerItem() override;

    // Opens the clip and shows its middle frame; false when it does not open (the item then
    // holds no clip, the last frame stays).
    bool loadMedia(const QString& path);
    // Shows the frame at percent (0 to 100) of the clip; false without a clip.
    bool seek(int percent);
    void displayThread() override;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // The frame shown (a copy).
    QImage frame() const;
    // The frame asked for last (counted at 30 frames per second).
    double position() const { return m_position; }
    bool hasClip() const { return m_decoder != nullptr; }
    StingerNotifier* notifier() { return &m_notifier; }
    static constexpr double Rate = 30.0;

private:
    void endWorker();

    MpegDecoder* m_decoder = nullptr;
    AVResampler* m_scaler = nullptr;
    const QSize m_previewSize{1280, 720};
    WorkerThread* m_worker = nullptr;
    double m_position = 0.0;
    QImage m_frame;
    mutable QMutex m_frameMutex;
    StingerNotifier m_notifier;
};
