#pragma once
// Checks that one received OSC datagram is well formed within its own length before anything
// parses it: every string ends inside its element, every blob and bundle element size is
// positive (blobs may be empty), a multiple of four and inside what holds it, a bundle's
// elements fill it exactly, and bundles nest at most MaxBundleDepth deep. Every type tag must
// be one whose size is known. A datagram that passes can be walked by oscpack's parser
// without reading outside it or looping.
//
// Threads: any; no state.

#include <QString>

class OscPacketCheck {
public:
    // A top-level bundle is depth 1.
    static constexpr int MaxBundleDepth = 4;

    // Empty when the datagram is well formed; otherwise what is wrong with it, for the log.
    static QString problem(const char* data, int size);

private:
    static QString packetProblem(const char* data, int size, int depth);
    static QString bundleProblem(const char* data, int size, int depth);
    static QString messageProblem(const char* data, int size);
};
