#pragma once
// The video codec adapter interface every output encoder drives. An adapter is created for one
// output, initialised once from the output's codec profile and then fed one raw frame per
// encode() call from the encoder's video thread.
//
// Adapters are use-counted: one is made with a count of 1; an encoder that shares a sibling's
// adapter calls retain(), and every encoder lets go with release(), which deletes the adapter
// when the last user leaves.

#include <atomic>

class CodecPreset;

class IVideoCodec {
public:
    IVideoCodec() = default;
    virtual ~IVideoCodec() = default;

    // Reads the video settings of the profile and opens the library encoder.
    virtual bool initialize(CodecPreset* preset) = 0;

    // Encodes one frame of inSize bytes in the shared pixel format inFormat (already converted
    // to supportFormat() at the profile's size by the caller). The caller sets outSize and key
    // to 0 and pts and dts to -1 before the call. On a packet the adapter writes it to out
    // (at most outputCapacity() bytes), sets outSize, sets key to 1 for a key frame and may set
    // pts/dts in frame units. A call that produced no packet leaves outSize at 0.
    virtual bool encode(unsigned char* in, unsigned inSize, int inFormat, unsigned char* out,
                        unsigned& outSize, unsigned& key, long long& pts, long long& dts) = 0;

    // Codec configuration bytes for the stream header (H.264: SPS and PPS with start codes);
    // valid after initialize(). May be null with size 0.
    virtual unsigned char* extraData() = 0;
    virtual int extraDataSize() = 0;

    // The shared pixel format (EnumType::ColorSpace code) the adapter wants as input.
    virtual int supportFormat() = 0;

    // True for adapters fed with GPU texture handles; no adapter of this library is.
    virtual bool isHWSupport() { return false; }

    // Asks for the next frame to be encoded as a key frame (a receiver lost the picture). Any
    // thread. Default: nothing; the profile's key-frame interval alone applies.
    virtual void requestKeyFrame() {}

    // Cuts every picture into slices so that no NAL unit of a packet (its start code included)
    // is larger than `bytes`, for senders that put each unit whole into one network packet.
    // Called before the first encode(). False, with nothing changed, when the codec cannot (the
    // default).
    virtual bool limitNalUnitSize(int bytes)
    {
        (void)bytes;
        return false;
    }

    // True when the last encode() gave no packet because the codec's rate control dropped the
    // frame to hold the bit rate: the frame's time still passes in the stream. Default: never.
    virtual bool frameDropped() const { return false; }

    // At the end of the stream: the next packet of a frame the codec still holds (its
    // look-ahead or frame threads), in encode()'s form; the caller keeps asking until it answers
    // false (none left, or the codec failed). Default: a codec that holds nothing back.
    virtual bool flushDelayed(unsigned char* out, unsigned& outSize, unsigned& key, long long& pts, long long& dts)
    {
        (void)out, (void)outSize, (void)key, (void)pts, (void)dts;
        return false;
    }

    // Unblocks an encode() that waits on something outside the process (a helper program);
    // later encode() calls fail. Called by the encoder when it stops. Default: nothing to do.
    virtual void abortEncoding() {}

    // Capacity of the caller's packet buffer; adapters refuse packets larger than this.
    void setOutputCapacity(unsigned bytes) { m_outputCapacity = bytes; }
    unsigned outputCapacity() const { return m_outputCapacity; }

    // Use count of shared adapters.
    void retain() { m_useCount.fetch_add(1, std::memory_order_acq_rel); }
    // Drops one use; deletes the adapter when it was the last. Returns true when deleted.
    bool release()
    {
        if (m_useCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return true;
        }
        return false;
    }
    int useCount() const { return m_useCount.load(std::memory_order_acquire); }

    IVideoCodec(const IVideoCodec&) = delete;
    IVideoCodec& operator=(const IVideoCodec&) = delete;

private:
    std::atomic<int> m_useCount{1};
    unsigned m_outputCapacity = 0; // 0 = unknown (no bound beyond the adapter's own)
};
