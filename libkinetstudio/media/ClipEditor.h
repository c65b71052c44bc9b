#pragma once
// The Clip kind: a movie or sound file that plays in a scene through an engine source and, at
// its end, plays again (finish action 0, "Loop"), keeps its last picture (1, "Stop") or
// vanishes until it plays again (2, "Remove"). A sound-only clip (source kind 256) draws
// nothing and cannot be picked on the canvas.
//
// Threads: the source calls from its decoding, demuxer and processing threads; what those
// calls change is done on the user-interface thread. The removed flag is read where the
// scene is painted.

#include "libkinetstudio/media/EngineSourceEditor.h"

#include "libcommon/interfaces/IDecodedCallback.h"

#include <atomic>

namespace KStudio {

class ClipEditorFactory : public EngineSourceEditorFactory {
public:
    explicit ClipEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;

protected:
    BaseEditor* newObject() override;
    bool aliasFromPreset() const override { return false; }
};

class ClipEditor : public EngineSourceEditor, public IDecodedCallback, public IPlayStatusCallback {
public:
    enum FinishAction { Loop = 0, Stop = 1, Remove = 2 };

    explicit ClipEditor(BaseEditorFactory* factory);
    ~ClipEditor() override;

    virtual int finishAction() const;
    // Clears the removed flag, then sets the property (without force).
    virtual void setFinishAction(const int& action);
    // The bound setter: accepts every value (the removed flag stays as it is).
    virtual bool setFinishAction(PropertyBase*, const int&) { return true; }
    // Plays the source from where it stands (a file at its end from its start) and shows the
    // clip again.
    void play();
    // The source kind of the preset (64 movie, 256 sound file); also without a source.
    int mediaType() const;
    bool isRemoved() const { return m_removed.load(); }

    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override;
    void decodedAudioCallback(unsigned char*, int) override {}
    void positionCallback(double, bool) override {}
    void endPlayCallback() override;

protected:
    void loadMedia(MediaPreset& preset) override;
    void sourceCreated(Media* source) override;
    void presetTaken(const MediaPreset& preset) override;
    bool keepsSource(Media* source, const MediaPreset& next) const override;
    void updateSource(Media* source, const MediaPreset& next) override;
    void releaseSource(Media* source) override;
    bool storesSourcePreset() const override { return false; }
    void takeSourceSize() override;
    void onTextureCreated(Media* source) override;
    bool drawsSource() const override { return !m_removed.load(); }
    // The end of the file, on the user-interface thread.
    void finished();

private:
    Property<int>* m_finishAction = nullptr;
    std::atomic<bool> m_removed{false};
};

} // namespace KStudio
