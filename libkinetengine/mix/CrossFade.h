#pragma once
// Audio levels of the two sources of a take: the outgoing one falls from 128 to 0 and the
// incoming one rises from 0 to 128 over the effect's frames.

struct CrossFadeVolumes {
    int outgoing = 0;
    int incoming = 0;
};

// Levels at frame current of an effect of endFrame frames. An effect without length (0 or
// fewer frames) has already arrived: incoming 128, outgoing 0.
CrossFadeVolumes crossFadeVolumes(int endFrame, int current);

// Adds size bytes of signed 16-bit little-endian samples from source into destination at
// volume (0..128), clipping to the sample range.
void mixAudioS16(unsigned char* destination, const unsigned char* source, int size, int volume);
