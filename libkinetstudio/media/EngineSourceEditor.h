#pragma once
// The base of the scene objects whose picture or sound comes from an engine source: a camera,
// a picture or clip file, a stream, a page. The object is one owner of one source, made from
// the settings record in its "mediaPreset" property; it sizes itself from the source and
// draws the source's texture into its rectangle.
//
// Preset rules: a preset for the same source (by default the same video device name) passes
// only its changed settings to the running source; another one gets a new source, made before
// the old one is given back (kinds whose input may be open only once release first).
//
// Threads: properties, presets and the canvas item belong to the user-interface thread. The
// engine calls the owner interface on its own threads; every such notification is brought to
// the user-interface thread through the object's notifier (queued, never blocking), and is
// dropped when the object is gone by then. paint runs where the scene is rendered.
//
// An object that enters a scene while its player plays it (loaded into the scene, or given a new
// source there) has its source started by the player as the scene's start would have started it
// (BaseKinet::startEntered), once the change that brought it has let go of the canvas.

#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/media/EngineNotifier.h"

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/SourceCallbacks.h"

#include <atomic>
#include <memory>

class KinetEngine;

namespace KStudio {

class EngineSourceEditorFactory : public ShapeEditorFactory {
public:
    // A kind of the family: its type name and id, and its "mediaPreset" definition (group
    // label "<type name>::MediaPreset").
    EngineSourceEditorFactory(SceneManager* manager, const QString& typeName, int typeId);
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
    // The source of the "mediaPreset" among values, opened in swap (see sourcePreset); none for
    // a reference, which shares the running source of its input.
    void openAhead(const QMap<QString, PropertyValue>& values, SourceSwap& swap) const override;
    // The source an object of the kind opens for preset, opened in swap (see sourcePreset).
    void openAhead(const MediaPreset& preset, SourceSwap& swap) const;
    // Makes preset the one the kind's objects hand the engine for it; false when the kind opens
    // its source where it is made (see sourcePreset).
    bool presetAhead(MediaPreset& preset) const { return sourcePreset(preset); }

protected:
    // A new object of the kind, not yet set up.
    virtual BaseEditor* newObject() = 0;
    // Whether a preset given at creation names the object after its file.
    virtual bool aliasFromPreset() const { return true; }
    // Makes preset the one the kind's objects hand the engine for it and says whether it is
    // opened ahead: false in the base, for kinds that open their source where it is made
    // (devices, and streams and pages, whose addresses are checked first).
    virtual bool sourcePreset(MediaPreset&) const { return false; }
};

class EngineSourceEditor : public ShapeEditor, public InitializeCallback {
public:
    explicit EngineSourceEditor(BaseEditorFactory* factory);
    // Gives the source back first.
    ~EngineSourceEditor() override;

    virtual MediaPreset mediaPreset() const;
    // The typed set: unless forced an equal preset changes nothing.
    virtual void setMediaPreset(const MediaPreset& preset, bool force = false);
    // The bound setter: applies the preset to the engine; always accepts it.
    virtual bool setMediaPreset(PropertyBase* property, const MediaPreset& preset);

    Media* media() override { return m_media.load(); }
    // A "mediaPreset" among values that the running source does not serve has its source
    // opened in swap.
    void openAhead(const QMap<QString, PropertyValue>& values, SourceSwap& swap) override;
    void load(bool on) override;
    void unLoad() override;
    void reset(AnimationType channel) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Owner interface, called by the engine on any thread.
    void initializeCallback() override;
    void textureCreated(Media* media) override;
    void formatChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    void connectionChanged(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    int layoutType() override { return -1; }
    int layoutIndex() override { return -1; }

    // Brings call onto the user-interface thread (at once when already there); dropped when
    // the object is deleted first.
    void postToGui(std::function<void()> call);
    EngineNotifier* notifier() const { return m_notifier.get(); }
    // Whether a preset is being applied (notifications then do not write the property back).
    bool isUpdating() const { return m_updating; }

    // Makes next the preset whose source an object of this kind opens ahead of a change (a
    // file's: see EngineSourceEditorFactory::sourcePreset, for a SourceSwap or a reader thread);
    // false when the running source serves next or the kind opens its source where it is made.
    bool presetAhead(MediaPreset& next) const;

    static KinetEngine* engine();

protected:
    // The creation step: a new source for preset, owned by this object; sized at once when
    // the source was already running.
    virtual void loadMedia(MediaPreset& preset);
    // Whether the running source serves next (only its settings change).
    virtual bool keepsSource(Media* source, const MediaPreset& next) const;
    // Passes the changed settings of next to the kept source.
    virtual void updateSource(Media* source, const MediaPreset& next);
    // Whether the old source is given back before the new one is made.
    virtual bool releaseBeforeCreate() const { return false; }
    // Gives a source back to the engine (listeners first in kinds that add them).
    virtual void releaseSource(Media* source);
    // A new source came back from the engine (listeners, threads).
    virtual void sourceCreated(Media*) {}

    // User-interface thread: the source's picture size becomes the object's rectangle unless
    // it has one; then the source's preset is stored (the second step kinds may leave out).
    virtual void takeSourceSize();
    virtual bool storesSourcePreset() const { return true; }
    virtual void onTextureCreated(Media*) {}
    // The device changed format or connection: its records go into the property.
    virtual void followDevice(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio);
    // Whether paint draws now (a kind may hide itself, for example after its end).
    virtual bool drawsSource() const { return true; }
    // The candidate rectangle of a source picture: centred, halves truncated toward zero.
    static QRectF centredRect(int width, int height);
    // Whether one of the object's visible effects, itself visible, is named exactly
    // "Chromakey" (its picture then changes with every decoded frame).
    bool hasVisibleChromakey();
    // Sets the source (the previous one is not given back).
    void setSource(Media* source) { m_media.store(source); }
    // Once this thread's change has let go of the canvas: the player of a scene that plays the
    // object starts its source (a loaded object, shown in the player's current scene).
    void followScenePlay();
    // Gives the source back through releaseSource. A kind that adds listeners to its source
    // calls it in its own destructor, while its releaseSource still runs.
    void dropSource();
    // The part of the texture that paint draws: the crop margins (left, top, right, bottom in
    // the rectangle's x, y, width, height) of native, in native units, bottom-up (negative
    // height), so the GL picture stands upright.
    static QRectF textureSourceRect(const QRectF& native, const QRectF& crop);

    Property<MediaPreset>* m_mediaPreset = nullptr;

private:
    std::atomic<Media*> m_media{nullptr};
    bool m_updating = false;
    std::unique_ptr<EngineNotifier> m_notifier;
};

} // namespace KStudio
