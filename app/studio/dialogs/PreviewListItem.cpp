/*
 * Tests the file's kind before loading its thumbnail; the base-name caption drops only the last
 * suffix, so "a.b.ksprj" shows "a.b".
 */
#include "app/studio/dialogs/PreviewListItem.h"

#include <QFileInfo>

bool PreviewListItem::load(const QString& path, QRectF* originRect, const QSize& size, const QFont& font,
                           bool fileNameCaption, int mask)
{
    if (!(int(kindOf(path)) & mask) || !loadThumbnail(path, originRect, size, font))
        return false;
    if (!fileNameCaption)
        setText(QFileInfo(path).completeBaseName());
    return true;
}
