#pragma once
// The keyframe kinds the pages' keyframe buttons serve (the object model's keyframe type ids).

enum KeyframeKind : int {
    KeyframeSize = 303,
    KeyframeGeometry = 304,
    KeyframePosition = 305,
    KeyframeRotate = 306,
    KeyframeScale = 307,
    KeyframeShear = 308,
    KeyframeAnchor = 309,
    KeyframeCrop = 310,
    KeyframeFill = 311,
    KeyframeStroke = 312,
    KeyframeTextPreset = 313,
    KeyframeOpacity = 314,
    KeyframeMask = 315,
    KeyframeShapeParameter = 316,
    KeyframeLayerEffect = 317,
};
