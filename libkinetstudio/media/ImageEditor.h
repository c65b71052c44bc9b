#pragma once
// The Image kind: a still or animated picture file shown through an engine source. A picture
// that the opened scene package holds under the file's name is read from the package. A new
// path gets a source of its own (never a running one); any other change of the preset keeps
// the source.

#include "libkinetstudio/media/EngineSourceEditor.h"

#include "libcommon/interfaces/IDecodedCallback.h"

namespace KStudio {

class ImageEditorFactory : public EngineSourceEditorFactory {
public:
    explicit ImageEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;

protected:
    BaseEditor* newObject() override;
    bool sourcePreset(MediaPreset& preset) const override;
};

class ImageEditor : public EngineSourceEditor, public IDecodedCallback {
public:
    explicit ImageEditor(BaseEditorFactory* factory);
    ~ImageEditor() override;

    // A new frame of an animated picture (the source's thread).
    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override;
    void decodedAudioCallback(unsigned char*, int) override {}

    // Where a stored path is read from: the opened package's ":/project/<file name>" when it
    // holds that file, else the path itself.
    static QString packagePath(const QString& path);
    // The picture's path in a preset: its path text, else its id.
    static QString pathOf(const MediaPreset& preset);
    // The preset the engine's picture source is made from: the path read (packagePath) as its
    // text and its id, where the source reads it.
    static void toSourcePreset(MediaPreset& preset);

protected:
    void loadMedia(MediaPreset& preset) override;
    bool keepsSource(Media* source, const MediaPreset& next) const override;
    void updateSource(Media*, const MediaPreset&) override {}
    void releaseSource(Media* source) override;
    void takeSourceSize() override;
    bool storesSourcePreset() const override { return false; }
};

} // namespace KStudio
