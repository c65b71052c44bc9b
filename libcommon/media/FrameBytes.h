#pragma once
// The bytes of one picture, shared by everyone who still reads them: the producer that made
// them, the read-back side that hands them on, every queue entry of the encoders. Nobody writes
// them once they are shared, and they go when the last share does.
//
// Their memory comes from a small pool: a picture of 1080p is 3 MB, and a fresh allocation for
// every frame would be new pages the kernel clears and maps, 30 times a second for every road.
// A road about to hand pictures of a size stocks the pool first (reserve()), so even its first
// frames take memory that is there, as the frames of a road that ran before do.

#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

// The memory of one picture's bytes: the heap's, or a room another reader maps as well (an
// encoding helper's frame slot). New bytes are not cleared. A copy of bytes in a room is made on
// the heap.
class PictureAllocator {
public:
    using value_type = unsigned char;
    template <class U>
    struct rebind {
        static_assert(std::is_same<U, unsigned char>::value, "pictures are bytes");
        using other = PictureAllocator;
    };
    using propagate_on_container_copy_assignment = std::false_type;
    // a room stays with the bytes made in it: a move or swap into other bytes copies them
    using propagate_on_container_move_assignment = std::false_type;
    using propagate_on_container_swap = std::false_type;
    using is_always_equal = std::false_type;

    PictureAllocator() = default;
    PictureAllocator(unsigned char* room, size_t bytes) : m_room(room), m_roomBytes(bytes) {}

    unsigned char* allocate(size_t n)
    {
        if (m_room && n <= m_roomBytes && !m_roomTaken) {
            m_roomTaken = true;
            return m_room;
        }
        return static_cast<unsigned char*>(::operator new(n));
    }
    void deallocate(unsigned char* p, size_t)
    {
        if (p && p == m_room)
            m_roomTaken = false;
        else
            ::operator delete(p);
    }
    // New bytes are left as they are, on the heap as in a room: whoever takes room for a picture
    // writes the whole of it (and a picture's size is never a loop over its bytes).
    void construct(unsigned char* p) { ::new (static_cast<void*>(p)) unsigned char; }
    template <class... Args>
    void construct(unsigned char* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) unsigned char(std::forward<Args>(args)...);
    }
    PictureAllocator select_on_container_copy_construction() const { return PictureAllocator(); }
    bool operator==(const PictureAllocator& other) const { return m_room == other.m_room; }
    bool operator!=(const PictureAllocator& other) const { return !(*this == other); }

private:
    unsigned char* m_room = nullptr;
    size_t m_roomBytes = 0;
    bool m_roomTaken = false;
};

using PictureBytes = std::vector<unsigned char, PictureAllocator>;
using FrameBytes = std::shared_ptr<const PictureBytes>;

namespace framebytes {

// Room for a picture of size bytes, to be filled before it is shared as FrameBytes; its
// contents are whatever the pool's last picture of that size held.
std::shared_ptr<PictureBytes> blank(size_t size);
// A shared copy of size bytes at data; null for null data or no bytes.
FrameBytes copy(const unsigned char* data, size_t size);
// Makes at least count pictures of size bytes ready in the pool, touched, for the frames of a
// road that will hand that many in flight, and keeps that many of that size from then on; a
// few ms of work for 1080p, made on the caller's thread (never a frame's).
void reserve(size_t size, size_t count);

// Room for a picture that one reader alone will take (the direct road's picture for an x264
// helper): a source of such room may offer it for pictures of its size, handing out bytes in
// memory that reader maps, or nothing when it has none free at the moment (never waiting).
// roomFor() takes from the one source offered for that size, falling back to blank(); with no
// source, or more than one for the size (several readers), it is blank(). The source is called
// outside any lock, so it must stay callable after it was withdrawn (answering nothing).
using RoomSource = std::function<std::shared_ptr<PictureBytes>(size_t size)>;
// An offer is known by its owner, who withdraws it; one owner holds one offer.
void offerRoom(const void* owner, size_t size, RoomSource source);
void withdrawRoom(const void* owner);
std::shared_ptr<PictureBytes> roomFor(size_t size);

} // namespace framebytes
