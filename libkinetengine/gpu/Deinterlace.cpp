/*
 * Brings a source's picture onto the GPU, deinterlaced if asked, and copies single fields of
 * pictures held in memory. Both processing() calls end in upload(), which takes one of three
 * roads: no deinterlacing, one pass per frame, or one pass per tick, where the two ticks of a
 * frame share one interlaced picture. The passes read the texture's interlace frame-buffer, so it
 * has to be made and filled before runPass(). What is kept from tick to tick, that frame-buffer
 * and the second-field flag, lives in the texture.
 */
#include "libkinetengine/gpu/Deinterlace.h"

#include "libcommon/constants/SharedConstants.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"

#include <QDebug>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
}

namespace {

void runPass(GLTexture* texture, bool doubleFrame, EnumType::DeinterlaceType type, EnumType::FieldOrder order,
             bool nextFrame)
{
    LibEffect* effects = EngineServices::libEffect();
    GLFramebufferObject* target = texture->tempTextureFbo(0);
    if (!effects || !target || !texture->interlaceFbo()) {
        qWarning() << "Deinterlace: no effect library or frame-buffer to deinterlace with";
        return;
    }
    effects->deinterlace(target, texture->interlaceFbo(), texture->rect(), doubleFrame, type, order, nextFrame);
}

void clearColour(GLFramebufferObject* fbo)
{
    if (!fbo)
        return;
    fbo->bind();
    glViewport(0, 0, fbo->width(), fbo->height());
    glClearColor(0.f, 0.f, 0.f, 0.f);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo->release();
}

// Plane layout of a planar picture: offsets from the buffer start and heights.
struct PlaneLayout {
    int planes = 0;
    qint64 offset[3] = {0, 0, 0};
    int height[3] = {0, 0, 0};
};

// The offsets take the planes to lie back to back, with chroma lines half as long as luma lines in
// the three-plane formats. An empty list reads as line size 0 and is then refused by the count
// check at the end.
bool planeLayout(int format, const QList<int>& lineSizes, int height, PlaneLayout& layout)
{
    // Rounded up so that an odd height keeps its last chroma row: 5 luma rows go with 3 chroma
    // rows.
    const int halfHeight = (height + 1) / 2;
    layout.height[0] = height;
    switch (format) {
    case EnumType::YUV420P:
    case EnumType::YUVJ420P:
    case EnumType::YV12:
        layout.planes = 3;
        layout.offset[1] = qint64(lineSizes.value(0)) * height;
        // A chroma plane is a quarter of the luma plane: with a line of 1920 and a height of 1080
        // the planes start at 0, 2073600 and 2592000.
        layout.offset[2] = layout.offset[1] + layout.offset[1] / 4;
        layout.height[1] = layout.height[2] = halfHeight;
        break;
    case EnumType::YUV422P:
        layout.planes = 3;
        layout.offset[1] = qint64(lineSizes.value(0)) * height;
        // Chroma has all the rows here, so its plane is half the luma plane: 1920 by 1080 gives
        // 2073600 and 3110400.
        layout.offset[2] = layout.offset[1] + layout.offset[1] / 2;
        layout.height[1] = layout.height[2] = height;
        break;
    case EnumType::NV12:
        layout.planes = 2;
        layout.offset[1] = qint64(lineSizes.value(0)) * height;
        layout.height[1] = halfHeight;
        break;
    default:
        layout.planes = 1;
        break;
    }
    return lineSizes.size() == layout.planes;
}

} // namespace

int Deinterlace::fieldRows(int planeHeight, EnumType::FieldOrder order)
{
    if (planeHeight <= 0)
        return 0;
    // The extra row of an odd height belongs to the top field: 5 rows give 3 for top first, and 2
    // for every other order, unset and progressive included.
    return order == EnumType::FieldOrderTopFirst ? (planeHeight + 1) / 2 : planeHeight / 2;
}

// Inside this method the parameter upload hides the method's own name, so each upload(...) call
// below runs the caller's function and is not a recursion.
bool Deinterlace::upload(const TimeStamp* stamp, EnumType::DeinterlaceType type, EnumType::FieldOrder order,
                         GLTexture* texture, const DecoderUpload& upload, bool skipFirstFrame, bool alpha,
                         bool usePendingFlag)
{
    if (!texture || !upload) {
        qWarning() << "Deinterlace::processing: no texture or nothing to upload from";
        return false;
    }
    if (type == EnumType::DeinterlaceNone) {
        // With the frame-buffer gone, a later return to field rate has to make it again, and
        // skipFirstFrame then applies once more.
        texture->deleteInterlaceFbo();
        // Without an effect to run over it, an opaque picture goes straight into its texture.
        if (texture->straightUpload() && !alpha) {
            const bool uploaded = upload(texture, BaseUploader::TextureFbo);
            texture->setPictureInTexture(uploaded);
            return uploaded;
        }
        return upload(texture, BaseUploader::TempTextureFbo);
    }
    // A null stamp counts as frame rate, so the code after this branch can read stamp without
    // checking it.
    const bool fieldRate = stamp && stamp->highRate;
    if (!fieldRate) {
        if (!texture->interlaceFbo())
            texture->createInterlaceFbo();
        if (!upload(texture, BaseUploader::InterlaceFbo))
            return false;
        runPass(texture, false, type, order, false);
        return true;
    }

    // Has to be read before the frame-buffer is made, since afterwards a first call could no
    // longer be told from a later one.
    const bool existed = texture->interlaceFbo() != nullptr;
    if (!existed)
        texture->createInterlaceFbo();
    const bool report = existed || !skipFirstFrame;

    if (!usePendingFlag) {
        // A decoder's picture: the second tick always shows the other field of what is there.
        if (stamp->phase != 2) {
            // The pass runs even when the decoder had nothing new: the first field of the held
            // picture is drawn again, but the result is false.
            const bool uploaded = upload(texture, BaseUploader::InterlaceFbo);
            runPass(texture, true, type, order, false);
            return uploaded && report;
        }
        runPass(texture, true, type, order, true);
        return report;
    }

    // A picture with alpha starts from a transparent target, so nothing of the previous one is
    // left in it.
    if (alpha)
        clearColour(texture->tempTextureFbo(0));
    if (stamp->phase != 2) {
        if (alpha)
            clearColour(texture->interlaceFbo());
        if (!upload(texture, BaseUploader::InterlaceFbo))
            return false;
        runPass(texture, true, type, order, false);
        texture->setSecondFieldPending(true);
    } else {
        // The flag is set by a first tick that uploaded and dropped after the second field is
        // drawn, so an upload yields its second field at most once.
        if (!texture->secondFieldPending())
            return false;
        runPass(texture, true, type, order, true);
        texture->setSecondFieldPending(false);
    }
    return report;
}

bool Deinterlace::processing(const TimeStamp* stamp, EnumType::DeinterlaceType type, EnumType::FieldOrder order,
                             GLTexture* texture, UploadTexture* uploader, bool skipFirstFrame, bool repeatLastFrame,
                             bool sourcePremultiplied, bool premultiplyOutput, bool flipVertical)
{
    if (!uploader) {
        qWarning() << "Deinterlace::processing: no uploader";
        return false;
    }
    // The uploader is captured as a bare pointer, which is enough because upload() calls this only
    // before it returns.
    const DecoderUpload viaUploader = [=](GLTexture* target, BaseUploader::TextureUsagesFlag usage) {
        return uploader->updateTexture(target, usage, repeatLastFrame, sourcePremultiplied, premultiplyOutput,
                                       flipVertical, false);
    };
    return upload(stamp, type, order, texture, viaUploader, skipFirstFrame, uploader->isAlpha(), true);
}

bool Deinterlace::processing(const TimeStamp* stamp, EnumType::DeinterlaceType type, EnumType::FieldOrder order,
                             GLTexture* texture, const DecoderUpload& decoder, bool skipFirstFrame)
{
    // A decoder's picture is handled as opaque and without the second-field flag.
    return upload(stamp, type, order, texture, decoder, skipFirstFrame, false, false);
}

bool Deinterlace::copyPictureField(unsigned char* dst, const unsigned char* src, const QList<int>& lineSizes,
                                   int format, int height, EnumType::FieldOrder order)
{
    PlaneLayout layout;
    if (!dst || !src || height <= 0 || !planeLayout(format, lineSizes, height, layout)) {
        qWarning() << "Deinterlace::copyPictureField: bad picture, format" << format << "height" << height
                   << "planes" << lineSizes.size();
        return false;
    }
    for (int line : lineSizes) {
        if (line <= 0) {
            qWarning() << "Deinterlace::copyPictureField: bad line size" << line;
            return false;
        }
    }
    // The bottom field starts one line further in; the other orders start at row 0.
    const int first = order == EnumType::FieldOrderBottomFirst ? 1 : 0;
    for (int plane = 0; plane < layout.planes; ++plane) {
        const int line = lineSizes.at(plane);
        const int rows = fieldRows(layout.height[plane], order);
        if (rows <= 0)
            continue;
        // Doubling the source step skips the other field's rows while the destination step stays
        // single. Each plane still starts at its full-picture offset in dst, so dst needs the full
        // picture's layout although only about half of each plane is written.
        av_image_copy_plane(dst + layout.offset[plane], line, src + layout.offset[plane] + qint64(first) * line,
                            line * 2, line, rows);
    }
    return true;
}

bool Deinterlace::copyPictureField(const AVFrame* src, AVFrame* dst, int width, int height,
                                   EnumType::FieldOrder order)
{
    // As width is above 0, comparing it with the line sizes also refuses zero and negative ones. A
    // source height of 0 or less counts as not set and is not compared.
    const bool ok = src && dst && src->data[0] && dst->data[0] && width > 0 && height > 0 &&
                    width <= src->linesize[0] && width <= dst->linesize[0] &&
                    (src->height <= 0 || height <= src->height);
    const int rows = fieldRows(height, order);
    // The order matters: dst is read only once ok has shown that it isn't null.
    if (!ok || (dst->height > 0 && rows > dst->height)) {
        qWarning() << "Deinterlace::copyPictureField: bad frame or size" << width << "x" << height;
        return false;
    }
    const int first = order == EnumType::FieldOrderBottomFirst ? 1 : 0;
    // A one-row picture has no bottom field, so nothing is copied and the call still succeeds.
    if (rows > 0)
        av_image_copy_plane(dst->data[0], dst->linesize[0], src->data[0] + qint64(first) * src->linesize[0],
                            src->linesize[0] * 2, width, rows);
    return true;
}
