#include "libcommon/media/FrameBytes.h"

#include <algorithm>
#include <mutex>

namespace {

// Pictures handed back by their last share, kept for the next ones of the same size. Few are
// kept (the frames in flight come back before the next are made), or as many as a road reserved
// for that size; one of another size is let go, so a change of size leaves nothing of the old
// one behind for long.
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
        if (m_free.size() < kept(owned->size()) && (m_free.empty() || m_free.front()->size() == owned->size()))
            m_free.push_back(std::move(owned));
    }

    void reserve(size_t size, size_t count)
    {
        size_t missing = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_reservedSize = size;
            m_reserved = count;
            if (!m_free.empty() && m_free.front()->size() != size)
                m_free.clear();
            missing = count > m_free.size() ? count - m_free.size() : 0;
        }
        // Made and cleared (so touched) outside the lock: the frames' takes do not wait for it.
        std::vector<std::unique_ptr<std::vector<unsigned char>>> made;
        for (size_t i = 0; i < missing; ++i)
            made.push_back(std::make_unique<std::vector<unsigned char>>(size));
        for (auto& bytes : made)
            put(bytes.release());
    }

private:
    static constexpr size_t kKept = 8;
    size_t kept(size_t size) const { return size == m_reservedSize ? std::max(kKept, m_reserved) : kKept; }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<std::vector<unsigned char>>> m_free;
    size_t m_reservedSize = 0; // the size a road reserved pictures of, and how many
    size_t m_reserved = 0;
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

void reserve(size_t size, size_t count)
{
    if (size > 0)
        Shelf::instance().reserve(size, count);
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
