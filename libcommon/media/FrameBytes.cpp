#include "libcommon/media/FrameBytes.h"

#include <algorithm>
#include <mutex>

namespace {

// Pictures handed back by their last share, kept for the next ones of the same size. Few are
// kept (the frames in flight come back before the next are made); one of another size is let
// go, so a change of size leaves nothing of the old one behind for long.
class Shelf {
public:
    static Shelf& instance()
    {
        static Shelf* shelf = new Shelf; // never destroyed: shares may go at exit
        return *shelf;
    }

    std::vector<unsigned char>* take(size_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_free.empty()) {
            std::unique_ptr<std::vector<unsigned char>> bytes = std::move(m_free.back());
            m_free.pop_back();
            if (bytes->size() == size)
                return bytes.release();
        }
        return nullptr;
    }

    void put(std::vector<unsigned char>* bytes)
    {
        std::unique_ptr<std::vector<unsigned char>> owned(bytes);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_free.size() < kKept && (m_free.empty() || m_free.front()->size() == owned->size()))
            m_free.push_back(std::move(owned));
    }

private:
    static constexpr size_t kKept = 8;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> m_free;
};

std::shared_ptr<std::vector<unsigned char>> shared(std::vector<unsigned char>* bytes)
{
    return std::shared_ptr<std::vector<unsigned char>>(bytes,
                                                       [](std::vector<unsigned char>* gone) { Shelf::instance().put(gone); });
}

} // namespace

namespace framebytes {

std::shared_ptr<std::vector<unsigned char>> blank(size_t size)
{
    std::vector<unsigned char>* bytes = Shelf::instance().take(size);
    if (!bytes)
        bytes = new std::vector<unsigned char>(size);
    return shared(bytes);
}

FrameBytes copy(const unsigned char* data, size_t size)
{
    if (!data || size == 0)
        return nullptr;
    std::vector<unsigned char>* bytes = Shelf::instance().take(size);
    if (bytes)
        std::copy(data, data + size, bytes->begin());
    else
        bytes = new std::vector<unsigned char>(data, data + size);
    return shared(bytes);
}

} // namespace framebytes
