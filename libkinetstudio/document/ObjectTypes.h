/*
 * Supplies the numbers by which the document sorts its objects: category bits, animation bits and
 * type ids. The first two are one bit per value and combine into flag sets, whereas type ids are
 * plain consecutive or grouped numbers that are compared and used as table indexes.
 */
#pragma once
// The categories of scene objects and the animated channels a layer or keyframe carries.

#include <QFlags>

namespace KStudio {

// Each value is a single bit, the highest being bit 30, so a set of them fits a qint32 without
// touching the sign bit.
enum ObjectType : qint32 {
    ObjectBase = 0x1,
    ObjectScene = 0x4,
    ObjectGroup = 0x8,
    ObjectMedia = 0x20,
    ObjectSvg = 0x40,
    ObjectGenerator = 0x80,
    ObjectShape = 0x100,
    ObjectRectangle = 0x200,
    ObjectEllipse = 0x400,
    ObjectPolygon = 0x800,
    ObjectText = 0x1000,
    ObjectEffect = 0x2000,
    ObjectTransition = 0x10000,
    ObjectVideoCapture = 0x20000,
    ObjectAudioCapture = 0x40000,
    ObjectScreenCapture = 0x80000,
    ObjectImage = 0x400000,
    ObjectClip = 0x800000,
    ObjectNdi = 0x1000000,
    ObjectNetStream = 0x2000000,
    ObjectHlsStream = 0x4000000,
    ObjectWebBrowser = 0x8000000,
    ObjectChat = 0x10000000,
    ObjectClock = 0x20000000,
    ObjectScrollText = 0x40000000,
};
Q_DECLARE_FLAGS(ObjectTypes, ObjectType)

enum AnimationType : qint32 {
    AnimationAll = 0x1,
    AnimationSize = 0x2,
    AnimationGeometry = 0x4,
    AnimationPosition = 0x8,
    AnimationRotate = 0x10,
    AnimationScale = 0x20,
    AnimationShear = 0x40,
    AnimationAnchor = 0x80,
    AnimationCrop = 0x100,
    AnimationFill = 0x200,
    AnimationStroke = 0x400,
    AnimationOpacity = 0x800,
    AnimationMask = 0x1000,
    AnimationTextPreset = 0x2000,
    AnimationRectangleParameter = 0x4000,
    AnimationEllipseParameter = 0x8000,
    AnimationPolygonParameter = 0x10000,
    AnimationLayerEffect = 0x100000,
    AnimationEffectKeyframe = 0x200000,
};
Q_DECLARE_FLAGS(AnimationTypes, AnimationType)

// Editor types (type ids) that the document's own code tells apart.
enum EditorType : qint32 {
    EditorHolder = 0,
    EditorRoot = 1,
    EditorScene = 2,
    EditorGroup = 3,
    EditorMultiSelection = 4,
    EditorEffect = 108,
    EditorCreatePath = 110,
    EditorKeyframeManager = 300,
    EditorBaseKeyframe = 301,
    EditorFirstChannel = 302,
    EditorLastChannel = 317,
    EditorTypeCount = 318,
};

// True for 302 to 317 inclusive; the container (300) and the base keyframe (301) are not channels.
inline bool isChannelType(int type)
{
    return type >= EditorFirstChannel && type <= EditorLastChannel;
}

} // namespace KStudio

// Lets enumerators be joined with | into a typed flag set instead of a plain int.
Q_DECLARE_OPERATORS_FOR_FLAGS(KStudio::ObjectTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(KStudio::AnimationTypes)
