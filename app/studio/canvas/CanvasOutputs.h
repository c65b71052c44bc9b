#pragma once
// The canvas's preview outputs: an NDI sender named after the application, or the DeckLink
// board "DeckLink Quad (1)" in 1080i59.94 with its keyer, opened through a device output manager
// at the first paint with a switch on, and then fed at every paint with the scene picture the
// canvas shows (the copy of the engine's picture the paint holds) read back as one BGRA picture,
// top row first, as the program picture. The picture is read through its texture.
//
// The read-back buffer follows the frame buffer's size (made when the outputs open and again
// whenever the size differs) and is freed when opening fails, so a read never writes past it.
// The outputs are open while a switch is on: switching both off closes them (the NDI sender is
// no longer announced, the board is let go), and a paint that asks for the other kind closes
// the open one and opens that kind, so one output never gets the other's pictures. A failed
// opening is tried again at the next paint.
//
// Thread: the user-interface thread, inside the canvas's paint with its GL context current.

#include "libingest/output/OutputInfo.h"

#include <QSize>

#include <memory>
#include <vector>

class DeviceOutputManager;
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
    // else the DeckLink one), reads the texture (of that size) back and hands it to them. It
    // holds its picture top row first, or bottom row first when bottomUp is set. False when the
    // outputs could not be opened: the paint then leaves out the scene picture. Nothing to do
    // (true) without a texture. An open output of the other kind is closed first.
    bool paint(unsigned int texture, const QSize& size, bool bottomUp, bool ndi, ProjectPreset* project);
    // Ends the open output and frees the read-back buffer; nothing when none is open.
    void close();

    bool isOpen() const { return m_manager != nullptr; }
    // The kind of the open output (meaningful only while one is open).
    Kind kind() const { return m_kind; }
    DeviceOutputManager* manager() const { return m_manager.get(); }
    // The buffer as the last read left it: its picture size (empty when there is none).
    QSize bufferSize() const { return m_bufferSize; }
    size_t bufferBytes() const { return m_buffer.size(); }
    const unsigned char* buffer() const { return m_buffer.empty() ? nullptr : m_buffer.data(); }
    int openings() const { return m_openings; }
    int readBacks() const { return m_readBacks; }

private:
    void fitBuffer(const QSize& size);
    void readBack(unsigned int texture, const QSize& size, bool bottomUp);
    void freeBuffer();

    std::unique_ptr<DeviceOutputManager> m_manager;
    Kind m_kind = Kind::Ndi;
    std::vector<unsigned char> m_buffer;
    std::vector<unsigned char> m_row;
    QSize m_bufferSize;
    int m_openings = 0;
    int m_readBacks = 0;
};
