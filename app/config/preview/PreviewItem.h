#pragma once
// The picture of the slot in the input preview: the source's current engine texture drawn
// upright, fitted into the scene with its aspect ratio, then the crop tracker over it.
//
// Thread: the user-interface thread.

#include "app/config/preview/TrackerItem.h"

class PreviewItem : public TrackerItem {
    Q_OBJECT
public:
    PreviewItem(PreviewWidget* preview, const QSize& size);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // Pictures drawn so far (for checks).
    int paintedPictures() const { return m_painted; }

private:
    int m_painted = 0;
};
