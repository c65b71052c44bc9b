/*
 * Decides by type id and category whether one object may stand under another. holdsAsChild() first
 * asks kindFitsUnder(), which compares the two type ids, and then checks categories where a layer
 * stands under a layer that is not a group. Nothing is stored or changed.
 */
#include "libkinetstudio/document/ChildKinds.h"

#include "libkinetstudio/document/BaseLayer.h"

namespace KStudio {

bool isLayerType(int type)
{
    // The effect id 108 lies inside 100 to 111 but is taken out, because effects follow their own
    // rule below.
    return type == EditorGroup || (type >= 100 && type <= 111 && type != EditorEffect) || (type >= 200 && type <= 213);
}

bool kindFitsUnder(int type, BaseLayer* parent)
{
    if (!parent)
        return false;
    const int parentType = parent->editorType();
    if (type == EditorRoot)
        return parentType == EditorHolder;
    if (type == EditorScene)
        return parentType == EditorRoot;
    if (isLayerType(type))
        return parentType == EditorScene || parent->objectType() == ObjectGroup ||
               (isLayerType(parentType) && parent->childAcceptTypes() != ObjectTypes());
    if (type == EditorEffect)
        return isLayerType(parentType);
    if (type == EditorKeyframeManager)
        return isLayerType(parentType) || parentType == EditorEffect;
    if (type >= EditorBaseKeyframe && type <= EditorLastChannel)
        return parentType == EditorKeyframeManager;
    return false;
}

bool holdsAsChild(BaseLayer* parent, BaseLayer* child)
{
    if (!parent || !child || !kindFitsUnder(child->editorType(), parent))
        return false;
    if (!isLayerType(child->editorType()) || parent->editorType() == EditorScene ||
        parent->objectType() == ObjectGroup)
        return true;
    // A parent taking texts and images has 0x401000; a group child is 0x8, the AND is 0, and it is
    // refused.
    return (parent->childAcceptTypes() & child->objectType()) != ObjectTypes();
}

} // namespace KStudio
