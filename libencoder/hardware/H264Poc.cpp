/*
 * Turns a byte stream with start codes into a picture order count for each slice it can parse.
 * decodePoc() cuts the stream into NAL units, strips the escape bytes and hands each payload to
 * parseSps(), parsePps() or parseSlice(), which read it through BitReader. Parameter sets are kept
 * in tables by id, so an SPS and the PPS naming it must arrive before the slices that use them, in
 * the same call or an earlier one. Counts also depend on preceding slices through the m_prev
 * fields, so slices have to be fed in decoding order.
 */
#include "libencoder/hardware/H264Poc.h"

#include <QDebug>
#include <algorithm>

// Shared by all h264poc objects and used for debug lines alone; no returned count depends on it.
int h264poc::s_slicesSinceIdr = 0;

namespace {

// Reads the most significant bit first. Running past the end sets a flag that stays set and yields
// zeros, so a parser can read a run of fields and check ok() once afterwards.
class BitReader {
public:
    explicit BitReader(const std::vector<uint8_t>& data) : m_data(data) {}
    bool ok() const { return !m_overrun; }
    unsigned bit()
    {
        if (m_pos >= m_data.size() * 8) {
            m_overrun = true;
            return 0;
        }
        const unsigned b = (m_data[m_pos / 8] >> (7 - m_pos % 8)) & 1;
        ++m_pos;
        return b;
    }
    unsigned bits(int n)
    {
        unsigned v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 1) | bit();
        return v;
    }
    // Exp-Golomb: n zeros, a one, then n more bits, worth 2^n - 1 plus those bits. For 00101 the
    // loop counts two zeros and consumes the first 1; the rest is 01, so the result is 3 + 1 = 4.
    unsigned ue()
    {
        int zeros = 0;
        while (bit() == 0 && ok() && zeros < 32)
            ++zeros;
        // A shift by 32 would be undefined for a 32-bit value, so such a code counts as an
        // overrun.
        if (zeros >= 32) {
            m_overrun = true;
            return 0;
        }
        return (1u << zeros) - 1 + bits(zeros);
    }
    // Maps codes 1, 2, 3, 4 to 1, -1, 2, -2.
    int se()
    {
        const unsigned k = ue();
        return (k & 1) ? int((k + 1) / 2) : -int(k / 2);
    }

private:
    // A reference, not a copy: the vector must outlive the reader.
    const std::vector<uint8_t>& m_data;
    size_t m_pos = 0;
    bool m_overrun = false;
};

// NAL payload without emulation-prevention bytes.
std::vector<uint8_t> unescape(const uint8_t* p, int n)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(n));
    int zeros = 0;
    for (int i = 0; i < n; ++i) {
        // 00 00 03 01 comes out as 00 00 01; the zero run starts again after the dropped byte.
        if (zeros >= 2 && p[i] == 3) {
            zeros = 0;
            continue;
        }
        out.push_back(p[i]);
        zeros = p[i] == 0 ? zeros + 1 : 0;
    }
    return out;
}

// The values are not kept, but they must be decoded to know how many bits to pass: once next
// becomes 0, no further deltas are stored for the list.
void skipScalingList(BitReader& r, int size)
{
    int last = 8, next = 8;
    for (int j = 0; j < size; ++j) {
        if (next != 0)
            next = (last + r.se() + 256) % 256;
        last = next == 0 ? last : next;
    }
}

} // namespace

bool h264poc::parseSps(const std::vector<uint8_t>& rbsp)
{
    BitReader r(rbsp);
    const unsigned profile = r.bits(8);
    r.bits(16); // constraint flags, level
    const unsigned id = r.ue();
    if (id >= 32)
        return false;
    Sps s;
    // Only these profiles carry the chroma, bit depth and scaling fields; reading them for another
    // profile would shift all later fields.
    if (profile == 100 || profile == 110 || profile == 122 || profile == 244 || profile == 44 || profile == 83
        || profile == 86 || profile == 118 || profile == 128 || profile == 138 || profile == 139 || profile == 134) {
        const unsigned chroma = r.ue();
        if (chroma == 3)
            s.separateColourPlane = r.bit();
        r.ue(); // bit depth luma
        r.ue(); // bit depth chroma
        r.bit();
        if (r.bit()) // scaling matrix present
            for (int i = 0; i < (chroma != 3 ? 8 : 12); ++i)
                if (r.bit())
                    skipScalingList(r, i < 6 ? 16 : 64);
    }
    s.log2MaxFrameNum = int(r.ue()) + 4;
    s.pocType = int(r.ue());
    if (s.pocType == 0) {
        s.log2MaxPocLsb = int(r.ue()) + 4;
    } else if (s.pocType == 1) {
        s.deltaPicOrderAlwaysZero = r.bit();
        s.offsetForNonRefPic = r.se();
        s.offsetForTopToBottomField = r.se();
        const unsigned cycle = r.ue();
        if (cycle > 255)
            return false;
        for (unsigned i = 0; i < cycle; ++i)
            s.offsetForRefFrame.push_back(r.se());
    }
    r.ue();  // max_num_ref_frames
    r.bit(); // gaps
    r.ue();  // width in macroblocks
    r.ue();  // height in map units
    s.frameMbsOnly = r.bit();
    if (!r.ok() || s.log2MaxFrameNum > 16 || s.log2MaxPocLsb > 16 || s.pocType > 2)
        return false;
    // The table is written only after the checks, so a refused SPS leaves an earlier one with the
    // same id in place.
    s.valid = true;
    m_sps[id] = s;
    return true;
}

bool h264poc::parsePps(const std::vector<uint8_t>& rbsp)
{
    BitReader r(rbsp);
    const unsigned id = r.ue();
    const unsigned spsId = r.ue();
    if (id >= 256 || spsId >= 32)
        return false;
    Pps p;
    p.spsId = int(spsId);
    r.bit(); // entropy coding mode
    p.bottomFieldPicOrderPresent = r.bit();
    if (!r.ok())
        return false;
    p.valid = true;
    m_pps[id] = p;
    return true;
}

bool h264poc::parseSlice(const std::vector<uint8_t>& rbsp, int nalType, int refIdc, int& poc)
{
    BitReader r(rbsp);
    r.ue(); // first_mb_in_slice
    r.ue(); // slice_type
    const unsigned ppsId = r.ue();
    // The id is checked before it is used as an index; the SPS index was bounded in parsePps().
    if (ppsId >= 256 || !m_pps[ppsId].valid || !m_sps[m_pps[ppsId].spsId].valid)
        return false;
    const Pps& pps = m_pps[ppsId];
    const Sps& sps = m_sps[pps.spsId];
    if (sps.separateColourPlane)
        r.bits(2);
    const int frameNum = int(r.bits(sps.log2MaxFrameNum));
    bool field = false, bottom = false;
    if (!sps.frameMbsOnly) {
        field = r.bit();
        if (field)
            bottom = r.bit();
    }
    const bool idr = nalType == 5;
    if (idr) {
        r.ue(); // idr_pic_id
        if (frameNum != 0)
            qDebug("frame_num != 0 in idr pix");
    }
    int lsb = 0, deltaBottom = 0, delta0 = 0, delta1 = 0;
    if (sps.pocType == 0) {
        lsb = int(r.bits(sps.log2MaxPocLsb));
        if (pps.bottomFieldPicOrderPresent && !field)
            deltaBottom = r.se();
    } else if (sps.pocType == 1 && !sps.deltaPicOrderAlwaysZero) {
        delta0 = r.se();
        if (pps.bottomFieldPicOrderPresent && !field)
            delta1 = r.se();
    }
    // Nothing in the carried state has changed yet, so a slice cut short does not disturb the next
    // one.
    if (!r.ok())
        return false;
    const int maxFrameNum = 1 << sps.log2MaxFrameNum;
    if (idr) {
        qDebug() << "I Frame" << s_slicesSinceIdr;
        s_slicesSinceIdr = 0;
    }
    ++s_slicesSinceIdr;
    int top = 0, bot = 0;
    if (sps.pocType == 0) {
        if (idr) {
            m_prevPocMsb = 0;
            m_prevPocLsb = 0;
        }
        // Only the low bits are sent, so a jump of half the range or more means a wrap. With
        // maxLsb 16, previous lsb 14 and lsb 2, the msb grows by 16 and top is 18.
        const int maxLsb = 1 << sps.log2MaxPocLsb;
        int msb;
        if (lsb < m_prevPocLsb && m_prevPocLsb - lsb >= maxLsb / 2)
            msb = m_prevPocMsb + maxLsb;
        else if (lsb > m_prevPocLsb && lsb - m_prevPocLsb > maxLsb / 2)
            msb = m_prevPocMsb - maxLsb;
        else
            msb = m_prevPocMsb;
        top = msb + lsb;
        bot = top + deltaBottom;
        // Non-reference pictures do not become the base for the next msb.
        if (refIdc != 0) {
            m_prevPocMsb = msb;
            m_prevPocLsb = lsb;
        }
        qDebug() << "pic_order_cnt_lsb" << lsb;
    } else {
        int frameNumOffset;
        if (idr)
            frameNumOffset = 0;
        else if (m_prevFrameNum > frameNum)
            frameNumOffset = m_prevFrameNumOffset + maxFrameNum;
        else
            frameNumOffset = m_prevFrameNumOffset;
        // With offsets {2, 4} and reference frame 3, one full cycle gives 6 and the first entry
        // adds 2, so expected is 8.
        if (sps.pocType == 1) {
            const int cycle = int(sps.offsetForRefFrame.size());
            int absFrameNum = cycle != 0 ? frameNumOffset + frameNum : 0;
            if (refIdc == 0 && absFrameNum > 0)
                --absFrameNum;
            int expected = 0;
            if (absFrameNum > 0) {
                int deltaCycle = 0;
                for (int v : sps.offsetForRefFrame)
                    deltaCycle += v;
                const int cycleCount = (absFrameNum - 1) / cycle;
                const int inCycle = (absFrameNum - 1) % cycle;
                expected = cycleCount * deltaCycle;
                for (int i = 0; i <= inCycle; ++i)
                    expected += sps.offsetForRefFrame[size_t(i)];
            }
            if (refIdc == 0)
                expected += sps.offsetForNonRefPic;
            top = expected + delta0;
            bot = top + sps.offsetForTopToBottomField + delta1;
        } else {
            // Frame 3 gives 6 as a reference and 5 otherwise, which follows decoding order.
            const int temp = idr ? 0 : (refIdc == 0 ? 2 * (frameNumOffset + frameNum) - 1 : 2 * (frameNumOffset + frameNum));
            top = bot = temp;
        }
        m_prevFrameNumOffset = frameNumOffset;
    }
    m_prevFrameNum = frameNum;
    poc = field ? (bottom ? bot : top) : std::min(top, bot);
    qDebug() << "pts" << (s_slicesSinceIdr * 2 + lsb);
    return true;
}

std::vector<int> h264poc::decodePoc(const uint8_t* data, int size)
{
    std::vector<int> pocs;
    if (!data || size <= 0)
        return pocs;
    // find start codes
    std::vector<std::pair<int, int>> units; // begin, end of each NAL payload (after the start code)
    int i = 0, start = -1;
    while (i + 2 < size) {
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            if (start >= 0) {
                int end = i;
                // Also removes the extra leading zero of a following four-byte start code.
                while (end > start && data[end - 1] == 0)
                    --end;
                units.emplace_back(start, end);
            }
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start >= 0 && start < size)
        units.emplace_back(start, size);
    for (const auto& u : units) {
        if (u.second - u.first < 2)
            continue;
        const uint8_t header = data[u.first];
        const int type = header & 0x1f;
        const int refIdc = (header >> 5) & 3;
        const std::vector<uint8_t> rbsp = unescape(data + u.first + 1, u.second - u.first - 1);
        if (type == 7) {
            parseSps(rbsp);
        } else if (type == 8) {
            parsePps(rbsp);
        } else if (type == 1 || type == 5 || type == 19) {
            int poc = 0;
            if (parseSlice(rbsp, type, refIdc, poc))
                pocs.push_back(poc);
        }
    }
    return pocs;
}
