#pragma once
// Which objects may stand under which in a document: one rule for the scene file's reader and
// for every edit that moves an object under another, so that nothing an edit makes is left out
// when the file is read back.
//
// By kind: the Root under the document's holder, scenes under the Root, layers under a scene, a
// group or another layer, keyframe containers and effects under a layer (an effect's container
// under its effect), keyframes under a container. A layer under a layer that is not a group also
// needs the parent to take its category (childAcceptTypes): a shape holds shapes, texts and
// pictures (its masks among them) but no group.

#include "libkinetstudio/document/ObjectTypes.h"

namespace KStudio {

class BaseLayer;

// The type ids of the layer kinds: groups, shapes, texts and the media sources.
bool isLayerType(int type);
// Whether an object of the type id may stand under parent at all (the test by kind alone).
bool kindFitsUnder(int type, BaseLayer* parent);
// Whether child may stand under parent: by kind, and for a layer under a layer that is not a
// group, by the categories the parent takes.
bool holdsAsChild(BaseLayer* parent, BaseLayer* child);

} // namespace KStudio
