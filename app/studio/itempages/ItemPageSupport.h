#pragma once
// What several item pages share: the kind tests of their targets and the transform page's size
// boxes, which follow an outline the page has just changed.
//
// Thread: the user-interface thread.

#include <QRectF>

namespace KStudio {
class BaseEditor;
}
class PropertyView;

namespace itempage {

// The object carries one of the animation flags.
bool hasAnimation(KStudio::BaseEditor* object, int flags);
// The object carries one of the object-type flags.
bool hasObjectType(KStudio::BaseEditor* object, int flags);
// Shows the size in the panel's transform width and height boxes without their writing it.
void showTransformSize(PropertyView* view, const QRectF& rect);

} // namespace itempage

class MediaPreset;

namespace itempage {

// The source records of two presets agree field by field: screen capture, media info, video and
// audio device.
bool sameSourceRecords(const MediaPreset& a, const MediaPreset& b);

} // namespace itempage
