#pragma once
// Entries of a list that names an input slot: each carries, as its Qt::UserRole data, a
// QMap<int, int> with one pair, layout type to layout index. -2/-2 is "NONE", -1/-1 "DEFAULT";
// the slots of each asked layout type follow in index order, as many as the input-slot manager
// holds.
//
// Thread: the user-interface thread.

#include <QList>
#include <QMap>
#include <QPair>
#include <QVariant>

class QComboBox;

namespace SlotChoices {

using Pair = QMap<int, int>;

QVariant value(int layoutType, int layoutIndex);
// The pair an entry carries; (-2, -2) when it carries none.
QPair<int, int> pairOf(const QVariant& data);
// Appends "NONE", "DEFAULT" when asked, then the slots of the layout types, translated in
// the context given.
void fill(QComboBox* combo, const char* context, bool withDefault, const QList<int>& layoutTypes);

} // namespace SlotChoices
