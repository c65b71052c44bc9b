#pragma once
// The size of the video packets a call sends, and the largest H.264 NAL unit the bridge's
// encoder may make so that each unit travels whole in one packet (packetization mode 0 allows
// nothing else). The room between the two holds the RTP header, its extensions and the SRTP
// tag, within an Ethernet frame.

namespace RtpPacketSize {

constexpr int kMtu = 1200;            // bytes of one RTP packet, header included
constexpr int kLargestNalUnit = 1100; // bytes of one NAL unit, its start code included

} // namespace RtpPacketSize
