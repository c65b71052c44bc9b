#pragma once
// The canvas's preview outputs: an NDI sender named after the application, or the DeckLink
// board "DeckLink Quad (1)" in 1080i59.94 with its keyer, opened through a device output manager
// at the first paint with a switch on, and then fed at every paint with the scene picture the
// canvas shows (the frame buffer the scene manager publishes) read back as one BGRA picture, top
// row first, as the program picture. The picture is read through the frame buffer's texture,
// which the engine's context shares with the canvas's (frame-buffer objects are not shared).
//
// The read-back buffer follows the frame buffer's size (made when the outputs open and again
// whenever the size differs) and is freed when opening fails, so a read never writes past it.
// Once open, the outputs stay open until the canvas goes; a failed opening is tried again at the
// next paint.
//
// Thread: the user-interface thread, inside the canvas's paint with its GL context current.

#include "libingest/output/OutputInfo.h"

#include <QSize>

#include <memory>
#include <vector>

class DeviceOutputManager;
class QGLFramebufferObject;
class ProjectPreset;

class CanvasOutputs {
public:
    enum class Kind { Ndi, DeckLink };

    CanvasOutputs();
    ~CanvasOutputs();
    CanvasOutputs(const CanvasOutputs&) = delete;
    CanvasOutputs& operator=(const CanvasOutputs&) = delete;

    // The description the outputs open with.
    static OutputInfo outputInfo(Kind kind);

    // One paint's share: opens the outputs when none are open (the NDI output when ndi is set,
    // else the DeckLink one), reads frame back and hands it to them. frame holds its picture top
    // row first, or bottom row first when bottomUp is set. False when the outputs could not be
    // opened: the paint then leaves out the scene picture.
    bool paint(QGLFramebufferObject* frame, bool bottomUp, bool ndi, ProjectPreset* project);

    bool isOpen() const { return m_manager != nullptr; }
    DeviceOutputManager* manager() const { return m_manager.get(); }
    // The buffer as the last read left it: its picture size (empty when there is none).
    QSize bufferSize() const { return m_bufferSize; }
    size_t bufferBytes() const { return m_buffer.size(); }
    const unsigned char* buffer() const { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    int openings() const { return m_openings; }
    int readBacks() const { return m_readBacks; }

private:
    void fitBuffer(const QSize& size);
    void readBack(QGLFramebufferObject* frame, bool bottomUp);

    std::unique_ptr<DeviceOutputManager> m_manager;
    std::vector<unsigned char> m_buffer;
    std::vector<unsigned char> m_row;
    QSize m_bufferSize;
    int m_openings = 0;
    int m_readBacks = 0;
};
