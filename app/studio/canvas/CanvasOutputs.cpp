/*
 * Copies the canvas's scene texture into main memory as BGRA pictures and feeds them to one
 * preview device at a time. paint() drives the rest: it closes an output of the other kind, opens
 * the wanted one when none is open, then has readBack() fetch, flip if needed and enqueue the
 * picture. A set m_manager marks an output as open, and m_buffer, m_row and m_bufferSize are sized
 * and released together.
 */
#include "app/studio/canvas/CanvasOutputs.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/gl/GLWrappers.h"
#include "libingest/output/DeviceOutputManager.h"

#include <QCoreApplication>

#include <cstring>

namespace {

enum OutputDeviceType { NdiSender = 2, DecklinkPlayout = 3 };
enum SourceUsage { ProgramUsage = 7 };
enum Keyer { NoKeyer = 0, InternalKeyer = 1 };

} // namespace

// Defined here because the header only forward-declares DeviceOutputManager, and the unique_ptr
// member needs the complete type to delete it.
CanvasOutputs::CanvasOutputs() = default;

CanvasOutputs::~CanvasOutputs() = default;

OutputInfo CanvasOutputs::outputInfo(Kind kind)
{
    OutputInfo info;
    info.format = EnumType::BGRA;
    info.usage = ProgramUsage;
    info.index = -1;
    info.deviceIndex = -1;
    info.width = 1920;
    info.height = 1080;
    info.streamNumber = 0;
    info.channels = 2;
    info.sampleRate = 48000;
    info.samplesPerBlock = 1024;
    if (kind == Kind::Ndi) {
        info.deviceType = NdiSender;
        info.keyer = NoKeyer;
        info.ndiName = QCoreApplication::applicationName();
    } else {
        info.deviceType = DecklinkPlayout;
        info.keyer = InternalKeyer;
        info.deviceName = QStringLiteral("DeckLink Quad (1)");
        info.text2 = QStringLiteral("1080i59.94");
    }
    return info;
}

// Four bytes per pixel: 1920 x 1080 gives a buffer of 8294400 bytes and a swap row of 7680. The
// same size again keeps the memory, so steady paints allocate nothing.
void CanvasOutputs::fitBuffer(const QSize& size)
{
    if (size == m_bufferSize && !m_buffer.empty())
        return;
    m_bufferSize = size;
    m_buffer.assign(size_t(size.width()) * size_t(size.height()) * 4, 0);
    m_row.assign(size_t(size.width()) * 4, 0);
}

bool CanvasOutputs::paint(unsigned int texture, const QSize& size, bool bottomUp, bool ndi, ProjectPreset* project)
{
    // Having nothing to send is no failure: an open output stays open and just gets no picture
    // from this paint.
    if (!texture || size.isEmpty() || !project)
        return true;
    const Kind wanted = ndi ? Kind::Ndi : Kind::DeckLink;
    if (m_manager && m_kind != wanted)
        close();
    if (!m_manager) {
        // Counts attempts, so an opening that fails below is included.
        ++m_openings;
        fitBuffer(size);
        auto manager = std::make_unique<DeviceOutputManager>();
        if (!manager->initialize(project, {outputInfo(wanted)}) || !manager->start()) {
            manager.reset();
            freeBuffer();
            return false;
        }
        m_manager = std::move(manager);
        m_kind = wanted;
    }
    readBack(texture, size, bottomUp);
    return true;
}

void CanvasOutputs::close()
{
    if (!m_manager)
        return;
    // The manager ends its devices with it.
    m_manager.reset();
    freeBuffer();
}

void CanvasOutputs::freeBuffer()
{
    // Swapping with an empty temporary gives the memory back, where clear() would keep the
    // capacity.
    std::vector<unsigned char>().swap(m_buffer);
    std::vector<unsigned char>().swap(m_row);
    m_bufferSize = QSize();
}

void CanvasOutputs::readBack(unsigned int texture, const QSize& size, bool bottomUp)
{
    fitBuffer(size);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, m_buffer.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    glFinish();
    ++m_readBacks;
    // The outputs take pictures top row first.
    const size_t stride = size_t(size.width()) * 4;
    // Rows are swapped in pairs from the outside in: with 1080 rows, 0 and 1079 first, 539 and 540
    // last. An odd height leaves its middle row in place.
    for (int top = 0, bottom = size.height() - 1; bottomUp && top < bottom; ++top, --bottom) {
        unsigned char* a = m_buffer.data() + stride * size_t(top);
        unsigned char* b = m_buffer.data() + stride * size_t(bottom);
        std::memcpy(m_row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, m_row.data(), stride);
    }
    VideoOutputData picture;
    picture.usage = ProgramUsage;
    picture.index = -1;
    picture.data = m_buffer.data();
    picture.size = size;
    picture.format = EnumType::BGRA;
    m_manager->enqueueVideo({picture}, nullptr);
}
