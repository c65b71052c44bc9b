#pragma once
// A source tile of a view (the normal view's and the multiview's slots): the slot's picture, or
// the stand-in of a delayed source, drawn into the tile in the shape of its crop, with the
// slot's flip and rotation. Display threads, with a context of the engine's share group current.

#include <QPoint>
#include <QSize>

#include <optional>

class NormalItem;
class QPainter;

namespace SourceTile {

// Draws the picture of the item's slot into the item's tile, under the engine's canvas mutex
// (a slot's source and its texture are swapped and deleted under it); nothing when the slot has
// no picture or no engine runs. frame: the program's frame size; a picture of the frame's shape
// then fills the tile as it is, another is fitted in it. Without it every picture is fitted.
// offset: the translation the painter carries. Returns the size, in device pixels, the source's
// whole picture was drawn at (its crop at the tile's scale; empty when nothing was drawn).
QSize draw(QPainter& painter, const NormalItem* item, const std::optional<QSize>& frame = std::nullopt,
          const QPoint& offset = QPoint());

} // namespace SourceTile
