#pragma once
// One guest-call connection as the manager feeds it: the program picture and sound, handed over
// on the engine's download and audio threads. The data is only valid during the call: a
// connection copies what it keeps. Owned by whoever added it to the manager.

class PeerConnection {
public:
    virtual ~PeerConnection() = default;
    // One program frame: width x height pixels in the read-back's pixel format (7: NV12).
    virtual void sendVideo(const unsigned char* data, int width, int height, int format) = 0;
    // One program audio block: interleaved stereo signed 16-bit, size bytes.
    virtual void sendAudio(const unsigned char* data, int size) = 0;
};
