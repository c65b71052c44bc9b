#pragma once
// Every shared frame-buffer of the engine: the five mix frame-buffers (0 program, 1 clean
// program, 2 preview, 3 output-delay frame, 4 work target of the preview mix), the temporary
// pair in which sources upload, deinterlace and run their effects, the studio compositor's
// title set, the multisample scene frame-buffer with its single-sample twin, the transition
// texture and per-kind texture slots. One instance, used with a context of the engine's
// shared group current. Accessors lend pointers that stay valid until that set is resized or
// the manager deleted.
//
// Every frame-buffer is checked when made: sizes beyond the GPU's limit are scaled down and a
// frame-buffer the driver cannot complete is logged at critical level and left null;
// initialize() and createTextures() then report false.

#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/gpu/OperationMode.h"

#include <QList>
#include <QMap>

#include <atomic>
#include <QRect>
#include <QSize>
#include <QString>

class GLTexture;

class TextureManager {
public:
    enum { MixCount = 5, TempCount = 2, TitleCount = 8 };
    // Vendor classes; any other vendor keeps VendorOther.
    enum Vendor { VendorNvidia = 0, VendorAmd = 1, VendorIntel = 2, VendorOther = -1 };

    explicit TextureManager(int samples);
    ~TextureManager();
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    bool initialize(int width, int height);
    bool createTextures(const OperationMode& mode, int width, int height);

    GLFramebufferObject* fbos(int index) const;
    // The stamp of mix frame-buffer index's last new picture: whoever draws a new picture into a
    // mix frame-buffer stamps it (noteMixDrawn, on the thread that drew it, after the drawing;
    // a mix drawn again as it was, for another mix's change, is not stamped), so that a reader
    // need copy the picture again only when the stamp has moved. Stamps are never repeated in a
    // process, by any mix of any manager (0: never drawn). Any thread reads it.
    quint64 mixDraws(int index) const;
    void noteMixDrawn(int index);
    // A stamp from the same count, for another copy of a mix's picture (a source's picture that
    // stands for it, GLTexture::pictureBytes): no mix's stamp is ever the same.
    static quint64 newStamp();
    GLFramebufferObject* tempFbos(int index) const;
    GLFramebufferObject* titleFbos(int index) const;
    GLFramebufferObject* titleSamplesFbo() const { return m_titleSamples; }
    GLFramebufferObject* sceneSamplesFbo() const { return m_sceneSamples; }
    GLFramebufferObject* sceneFbo();
    GLTexture* transitionTexture() const { return m_transition; }

    void resizeTempTexture(const QSize& size);
    void resizeTitleSampleFbo(const QSize& size);
    void resizeTitleFbo(const QSize& size);
    void resizeSceneFbo(const QSize& size);

    GLTexture* texture(int kind, int index) const;
    void setTexture(int kind, int index, GLTexture* texture);

    // Copies sourceRect of source into targetRect of target, pixel for pixel (a negative height
    // turns the rows over), through intermediate where the vendor needs one.
    void blitFramebuffer(GLFramebufferObject* target, const QRect& targetRect, GLFramebufferObject* source,
                         const QRect& sourceRect, GLFramebufferObject* intermediate);

    int samples() const { return m_samples; }
    // On a software rasteriser, a copy that only turns a picture of one sample upside down made
    // as a straight copy of each row (what the driver copies as memory); false when it is
    // another copy or another driver, and nothing was copied.
    static bool copiedRowByRow(GLFramebufferObject* target, const QRect& targetRect, GLFramebufferObject* source,
                               const QRect& sourceRect);
    int vendorClass() const { return m_vendor; }
    // For tests of the vendor-specific paths.
    void setVendorClass(int vendor) { m_vendor = vendor; }
    static int classifyVendor(const QString& vendor);
    QSize tempSize() const { return m_tempSize; }

private:
    void resizeSceneSamplesFbo(const QSize& size);
    GLFramebufferObject* makeSamplesFbo(const QSize& size, const char* what) const;

    int m_samples = 0;
    int m_vendor = VendorOther;
    GLFramebufferObject* m_mix[MixCount] = {};
    std::atomic<quint64> m_mixDraws[MixCount] = {};
    GLFramebufferObject* m_temp[TempCount] = {};
    GLFramebufferObject* m_title[TitleCount] = {};
    GLFramebufferObject* m_titleSamples = nullptr;
    GLFramebufferObject* m_sceneSamples = nullptr;
    GLFramebufferObject* m_scene = nullptr;
    GLTexture* m_transition = nullptr;
    QMap<int, QList<GLTexture*>> m_slots;
    QSize m_titleSize{-1, -1};
    QSize m_titleSampleSize{-1, -1};
    QSize m_tempSize{-1, -1};
    QSize m_sceneSampleSize{-1, -1};
    QSize m_sceneSize{-1, -1};
};
