#pragma once
// The outputs of one source on its own: at most one NDI sender (type 1), SRT stream (2),
// encoder (4) and DeckLink output (8); 64 stands for all of them. The source's capture or
// decode thread hands frames and audio blocks in; every output reads a copy, never the
// caller's buffer. All operations take the manager's mutex, so an output is never deleted
// while a frame is handed to it.

#include "libencoder/core/IEncoder.h"

#include <QMutex>

#include <vector>

class CodecPreset;
class DecklinkOutput;
class Media;
class NdiOutput;
class SrtEncoder;

class OutputManager : public IEncodingStatus {
public:
    enum Type { Ndi = 1, Srt = 2, EncoderOutput = 4, Decklink = 8, All = 64 };

    explicit OutputManager(Media* owner);
    ~OutputManager() override;
    OutputManager(const OutputManager&) = delete;
    OutputManager& operator=(const OutputManager&) = delete;

    // True when an output of one of the given types exists; 64 asks for any.
    bool isOutput(int types);
    // Starts one output. False (logged) for a null preset, an output of that type that exists
    // already, an output that could not be prepared or started, a type that names no output
    // and an NDI sender without the NDI runtime.
    bool startOutput(int type, CodecPreset* preset);
    // Deletes the first existing output of the types 1, 8, 2, 4 whose bit is set; 64 all.
    void stopOutput(int types);
    void enqueueVideo(unsigned char* data, int size, int width, int height, int format);
    void enqueueAudio(unsigned char* data, int size);

    void ecodingStatus(IEncoder* encoder, EncoderResult result) override;

    // Bytes the staging copy holds (the size of the frames it was made for).
    int stagingSize();

private:
    bool startNdi(CodecPreset* preset);
    bool startSrt(CodecPreset* preset);
    bool startEncoder(CodecPreset* preset);
    bool startDecklink(CodecPreset* preset);
    void prepareStreamPreset(CodecPreset* preset);
    bool interlaced() const;

    Media* m_owner = nullptr;
    QMutex m_mutex;
    std::vector<unsigned char> m_staging;
    int m_width = 0;
    int m_height = 0;
    int m_format = 0;
    NdiOutput* m_ndi = nullptr;
    DecklinkOutput* m_decklink = nullptr;
    SrtEncoder* m_srt = nullptr;
    IEncoder* m_encoder = nullptr;
};
