#pragma once
// A diagnostic reader of H.264 picture order counts: walks the NAL units of access units, keeps
// the fields of the sequence and picture parameter sets it needs and derives each coded
// slice's picture order count (pic_order_cnt_type 0, 1 and 2, as in ITU-T H.264 clause 8.2.1).
// Exported for debugging; the system does not call it. Each slice writes its debug lines and
// its count is returned.

#include <cstdint>
#include <vector>

class h264poc {
public:
    // The picture order counts of the coded slices (NAL types 1, 5, 19) in data, in order.
    std::vector<int> decodePoc(const uint8_t* data, int size);

private:
    struct Sps {
        bool valid = false;
        int log2MaxFrameNum = 4;
        int pocType = 0;
        int log2MaxPocLsb = 4;
        bool deltaPicOrderAlwaysZero = false;
        int offsetForNonRefPic = 0;
        int offsetForTopToBottomField = 0;
        std::vector<int> offsetForRefFrame;
        bool frameMbsOnly = true;
        bool separateColourPlane = false;
    };
    struct Pps {
        bool valid = false;
        int spsId = 0;
        bool bottomFieldPicOrderPresent = false;
        bool redundantPicCntPresent = false;
    };

    bool parseSps(const std::vector<uint8_t>& rbsp);
    bool parsePps(const std::vector<uint8_t>& rbsp);
    bool parseSlice(const std::vector<uint8_t>& rbsp, int nalType, int refIdc, int& poc);

    Sps m_sps[32];
    Pps m_pps[256];
    // state carried between pictures
    int m_prevPocMsb = 0;
    int m_prevPocLsb = 0;
    int m_prevFrameNumOffset = 0;
    int m_prevFrameNum = 0;
    static int s_slicesSinceIdr;
};
