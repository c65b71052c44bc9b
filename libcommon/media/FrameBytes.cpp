#include "libcommon/media/FrameBytes.h"

#include <algorithm>
#include <mutex>
#include <utility>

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

    PictureBytes* take(size_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        while (!m_free.empty()) {
            std::unique_ptr<PictureBytes> bytes = std::move(m_free.back());
            m_free.pop_back();
            if (bytes->size() == size)
                return bytes.release();
        }
        return nullptr;
    }

    void put(PictureBytes* bytes)
    {
        std::unique_ptr<PictureBytes> owned(bytes);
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
        std::vector<std::unique_ptr<PictureBytes>> made;
        for (size_t i = 0; i < missing; ++i) {
            made.push_back(std::make_unique<PictureBytes>(size));
            std::fill(made.back()->begin(), made.back()->end(), 0);
        }
        for (auto& bytes : made)
            put(bytes.release());
    }

private:
    static constexpr size_t kKept = 8;
    size_t kept(size_t size) const { return size == m_reservedSize ? std::max(kKept, m_reserved) : kKept; }

    std::mutex m_mutex;
    std::vector<std::unique_ptr<PictureBytes>> m_free;
    size_t m_reservedSize = 0; // the size a road reserved pictures of, and how many
    size_t m_reserved = 0;
};

std::shared_ptr<PictureBytes> shared(PictureBytes* bytes)
{
    return std::shared_ptr<PictureBytes>(bytes,
                                                       [](PictureBytes* gone) { Shelf::instance().put(gone); });
}

} // namespace

namespace framebytes {

std::shared_ptr<PictureBytes> blank(size_t size)
{
    PictureBytes* bytes = Shelf::instance().take(size);
    if (!bytes)
        bytes = new PictureBytes(size);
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
    PictureBytes* bytes = Shelf::instance().take(size);
    if (bytes)
        std::copy(data, data + size, bytes->begin());
    else {
        bytes = new PictureBytes(size);
        std::copy(data, data + size, bytes->begin());
    }
    return shared(bytes);
}

namespace {

struct RoomOffer {
    const void* owner;
    size_t size;
    RoomSource source;
};

std::mutex& offersMutex()
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::vector<RoomOffer>& offers()
{
    static std::vector<RoomOffer>* list = new std::vector<RoomOffer>;
    return *list;
}

} // namespace

void offerRoom(const void* owner, size_t size, RoomSource source)
{
    withdrawRoom(owner);
    if (!owner || size == 0 || !source)
        return;
    std::lock_guard<std::mutex> lock(offersMutex());
    offers().push_back({owner, size, std::move(source)});
}

void withdrawRoom(const void* owner)
{
    std::lock_guard<std::mutex> lock(offersMutex());
    auto& list = offers();
    list.erase(std::remove_if(list.begin(), list.end(), [owner](const RoomOffer& o) { return o.owner == owner; }),
               list.end());
}

std::shared_ptr<PictureBytes> roomFor(size_t size)
{
    RoomSource source;
    {
        std::lock_guard<std::mutex> lock(offersMutex());
        int count = 0;
        for (const RoomOffer& o : offers())
            if (o.size == size && count++ == 0)
                source = o.source;
        if (count != 1)
            source = nullptr;
    }
    if (source)
        if (std::shared_ptr<PictureBytes> room = source(size))
            return room;
    return blank(size);
}

} // namespace framebytes
