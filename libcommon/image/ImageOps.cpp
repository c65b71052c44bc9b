#include "libcommon/image/ImageOps.h"

#include <QColorSpace>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstring>
#include <future>
#include <memory>

namespace {

// Formats Qt may convert with its split fallback: both past the indexed ones.
bool mayBeSplit(QImage::Format from, QImage::Format to)
{
    return from > QImage::Format_Indexed8 && to > QImage::Format_Indexed8;
}

// Rows a band of the picture may hold for Qt to convert it whole: Qt splits a conversion from
// twice 65536 bytes of the picture it converts on, counting whole rows of the picture's own
// length (its padding included: a band reads the rows in place), and never splits one row. A
// multiple of 16 where it can be, so that a dithered conversion keeps its pattern's rows across
// bands.
int bandRows(const QImage& image)
{
    const qint64 rowBytes = std::max<qint64>(1, image.bytesPerLine());
    const int rows = int(std::max<qint64>(1, ImageOps::kWholeBytes / rowBytes));
    return rows > 16 ? rows - rows % 16 : rows;
}

void copyMetadata(const QImage& from, QImage* to)
{
    to->setDotsPerMeterX(from.dotsPerMeterX());
    to->setDotsPerMeterY(from.dotsPerMeterY());
    to->setDevicePixelRatio(from.devicePixelRatio());
    to->setOffset(from.offset());
    to->setColorSpace(from.colorSpace());
    const QStringList keys = from.textKeys();
    for (const QString& key : keys)
        to->setText(key, from.text(key));
}

} // namespace

QImage ImageOps::converted(const QImage& image, QImage::Format format, Qt::ImageConversionFlags flags)
{
    if (image.isNull() || format == QImage::Format_Invalid)
        return image.convertToFormat(format, flags);
    const int rows = bandRows(image);
    if (image.format() == format || image.height() <= rows || !mayBeSplit(image.format(), format))
        return image.convertToFormat(format, flags);

    QImage whole(image.size(), format);
    if (whole.isNull())
        return QImage(); // out of memory, as Qt reports it
    for (int top = 0; top < image.height(); top += rows) {
        const int height = std::min(rows, image.height() - top);
        // The band reads the picture's own rows in place.
        const QImage band(image.constScanLine(top), image.width(), height, image.bytesPerLine(), image.format());
        const QImage part = band.convertToFormat(format, flags);
        if (part.isNull())
            return QImage();
        const qsizetype bytes = std::min(whole.bytesPerLine(), part.bytesPerLine());
        for (int y = 0; y < height; ++y)
            std::memcpy(whole.scanLine(top + y), part.constScanLine(y), size_t(bytes));
    }
    copyMetadata(image, &whole);
    return whole;
}

QImage ImageOps::smoothScaled(const QImage& image, const QSize& size, Qt::AspectRatioMode mode)
{
    QThreadPool* pool = QThreadPool::globalInstance();
    if (qint64(image.width()) * image.height() <= kWholePixels || !pool || pool->contains(QThread::currentThread()))
        return image.scaled(size, mode, Qt::SmoothTransformation);
    // On a thread of the pool Qt scales whole; the result comes back through the promise's
    // shared state, which each side holds, so nothing here is on a stack the other uses.
    auto promise = std::make_shared<std::promise<QImage>>();
    std::future<QImage> result = promise->get_future();
    pool->start(
        [promise, image, size, mode] { promise->set_value(image.scaled(size, mode, Qt::SmoothTransformation)); });
    return result.get();
}
