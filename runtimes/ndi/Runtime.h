#pragma once
// The loopback runtime's calls behind its function table, one group per handle kind: finders
// read the announcement folder, senders listen on 127.0.0.1 and write to their connected
// receivers, receivers connect (and reconnect) to one sender and queue what it sends.

#include "runtimes/ndi/NdiLib.h"

namespace ndirt {

NdiFindHandle findCreate(const NDIlib_find_create_t* settings);
void findDestroy(NdiFindHandle finder);
bool findWait(NdiFindHandle finder, uint32_t timeoutMs);
const NDIlib_source_t* findSources(NdiFindHandle finder, uint32_t* count);

NdiSendHandle sendCreate(const NDIlib_send_create_t* settings);
void sendDestroy(NdiSendHandle sender);
void sendVideoAsync(NdiSendHandle sender, const NDIlib_video_frame_v2_t* video);
int sendConnections(NdiSendHandle sender, uint32_t timeoutMs);
void sendConnectionMetadata(NdiSendHandle sender, const NDIlib_metadata_frame_t* metadata);
void sendAudio16(NdiSendHandle sender, const NDIlib_audio_frame_interleaved_16s_t* audio);

NdiRecvHandle recvCreate(const NDIlib_recv_create_v3_t* settings);
void recvDestroy(NdiRecvHandle receiver);
int recvCapture(NdiRecvHandle receiver, NDIlib_video_frame_v2_t* video, NDIlib_audio_frame_v2_t* audio,
                NDIlib_metadata_frame_t* metadata, uint32_t timeoutMs);
void recvFreeVideo(NdiRecvHandle receiver, const NDIlib_video_frame_v2_t* video);
void recvFreeAudio(NdiRecvHandle receiver, const NDIlib_audio_frame_v2_t* audio);
void recvFreeMetadata(NdiRecvHandle receiver, const NDIlib_metadata_frame_t* metadata);
bool recvSetTally(NdiRecvHandle receiver, const NDIlib_tally_t* tally);
bool recvPtzSupported(NdiRecvHandle receiver);
bool recvPtz(NdiRecvHandle receiver, int operation, float a, float b, int preset);

void audioTo16(const NDIlib_audio_frame_v2_t* source, NDIlib_audio_frame_interleaved_16s_t* destination);

} // namespace ndirt
