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
#include <memory>
#include <vector>

using FrameBytes = std::shared_ptr<const std::vector<unsigned char>>;

namespace framebytes {

// Room for a picture of size bytes, to be filled before it is shared as FrameBytes; its
// contents are whatever the pool's last picture of that size held.
std::shared_ptr<std::vector<unsigned char>> blank(size_t size);
// A shared copy of size bytes at data; null for null data or no bytes.
FrameBytes copy(const unsigned char* data, size_t size);
// Makes at least count pictures of size bytes ready in the pool, touched, for the frames of a
// road that will hand that many in flight, and keeps that many of that size from then on; a
// few ms of work for 1080p, made on the caller's thread (never a frame's).
void reserve(size_t size, size_t count);

} // namespace framebytes
