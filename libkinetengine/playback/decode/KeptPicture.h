#pragma once
// A decoded planar picture kept after the decoder has moved on (a clip's pictures read ahead of
// the frames that show them). Where the handed-over planes lie in the decoder's own buffers it
// keeps a reference to them, and nothing is copied: the decoder never writes a buffer again while
// a reference to it is held, and its buffer pool makes new ones meanwhile. Otherwise (a converted
// picture, which lies in memory the next decode writes again), or once the references of its
// budget are all taken, the planes are laid tight in memory of its own.
//
// The budget bounds how many pictures one decoder's buffers stand for at a time, so that what the
// decoder holds on a reader's behalf stays a known amount; a reference goes back to it as the
// picture goes. The budget is shared by the pictures of one source and outlives them all.
//
// Threads: made on the decoding thread (while the decoder's last picture is the one handed over);
// read and let go on any thread, one at a time.

#include <atomic>
#include <memory>
#include <vector>

class VideoQueue;
struct AVFrame;

namespace FrameHandover {

class KeptPicture {
public:
    // How many pictures of a decoder may be kept by reference at once.
    class Budget {
    public:
        explicit Budget(int references) : m_left(references) {}
        bool take();
        void giveBack() { m_left.fetch_add(1); }
        int left() const { return m_left.load(); }

    private:
        std::atomic<int> m_left;
    };

    KeptPicture() = default;
    ~KeptPicture();
    KeptPicture(KeptPicture&& other) noexcept;
    KeptPicture& operator=(KeptPicture&& other) noexcept;
    KeptPicture(const KeptPicture&) = delete;
    KeptPicture& operator=(const KeptPicture&) = delete;

    // Whether a picture that cannot be kept by reference is copied.
    enum class Copy { WhereNeeded, Never };
    // Keeps the planes of queue (YUV420P, YUV422P or NV12 as FrameHandover::toVideoQueue handed
    // frame over): by reference where they lie in frame's buffers and budget has one left, else
    // copied tight (or, with Copy::Never, not kept). False (nothing kept) for another format, a
    // queue without planes, or one not kept.
    bool keep(const AVFrame* frame, const VideoQueue& queue, const std::shared_ptr<Budget>& budget,
              Copy copy = Copy::WhereNeeded);

    bool isEmpty() const { return m_planes == 0; }
    bool isReferenced() const { return m_frame != nullptr; }
    int format() const { return m_format; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    int planes() const { return m_planes; }
    const unsigned char* data(int plane) const { return m_data[plane]; }
    int pitch(int plane) const { return m_pitch[plane]; }
    int rows(int plane) const { return m_rows[plane]; }
    int rowBytes(int plane) const { return m_rowBytes[plane]; }
    // The planes' rows laid back to back.
    int tightBytes() const;
    void copyTight(unsigned char* to) const;

private:
    void release();

    AVFrame* m_frame = nullptr; // the reference, when the planes lie in the decoder's buffers
    std::shared_ptr<Budget> m_budget;
    std::vector<unsigned char> m_own; // the tight copy otherwise
    int m_format = 0;
    int m_width = 0;
    int m_height = 0;
    int m_planes = 0;
    const unsigned char* m_data[3] = {nullptr, nullptr, nullptr};
    int m_pitch[3] = {0, 0, 0};
    int m_rows[3] = {0, 0, 0};
    int m_rowBytes[3] = {0, 0, 0};
};

} // namespace FrameHandover
