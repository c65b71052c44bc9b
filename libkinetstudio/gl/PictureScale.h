#pragma once
// A picture of tightly packed RGBA rows (premultiplied, so that a blend of its pixels is the
// right colour) sampled bilinearly at a smaller size on the CPU, each output sample taken at the
// centre of its pixel: each output row from its two source rows blended across the whole row,
// then sampled at its columns. The engine's live mix is scaled so to the size the studio's canvas
// shows it at, where the software rasteriser would read the whole picture filtered at every
// paint, as it does when it scales it itself.
//
// Thread: any; one instance is used by one thread at a time (a PictureSampler's).

#include <QSize>

#include <cstdint>
#include <vector>

namespace KStudio {

class PictureScale {
public:
    // from (size, size.width() x 4 bytes a row) sampled at to (no larger on either side) into
    // out (to.width() x 4 bytes a row).
    void scale(const std::uint8_t* from, const QSize& size, const QSize& to, std::uint8_t* out);

private:
    // For the sizes the columns were placed for.
    QSize m_from;
    QSize m_to;
    std::vector<int> m_columns;           // each output column's left source pixel, as an offset in the row
    std::vector<std::uint16_t> m_weights; // and the right one's weight, of 256
    std::vector<std::uint16_t> m_row;     // the two source rows of an output row, blended
};

} // namespace KStudio
