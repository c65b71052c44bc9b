#pragma once
// The list of easing curves the camera and transition pages offer: the 45 curve types of Qt's
// easing curves in their order, each drawn as a small icon (the curve over its axes, a red mark
// where it starts and a blue one where it ends) and named by the type's own name; an item's data
// is the curve type stored in the scene.
//
// Thread: the user-interface thread.

class QComboBox;

namespace EasingList {

constexpr int CurveCount = 45;

// Sets the box's icon size to 24 x 20 and appends the 45 curves.
void fill(QComboBox* box);
// The first item whose data is the curve type; -1 for none.
int indexOf(const QComboBox* box, int type);

} // namespace EasingList
