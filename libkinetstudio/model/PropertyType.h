#pragma once
// The code of a property value's kind: stored with every saved value, it chooses the value's
// text form and the typed property a stored value goes to.

#include <QtGlobal>

namespace KStudio {

enum PropertyType : qint32 {
    PT_SHORT = 0,
    PT_UNSIGNED_SHORT = 1,
    PT_INT = 2,
    PT_UNSIGNED_INT = 3,
    PT_LONG = 4,
    PT_UNSIGNED_LONG = 5, // the "parent" handle
    PT_REAL = 6,
    PT_STRING = 7,
    PT_VECTOR2 = 8,
    PT_VECTOR3 = 9,
    PT_VECTOR4 = 10, // no text form
    PT_COLOUR = 11, // no text form
    PT_BOOL = 12,
    PT_QUATERNION = 13, // named only
    PT_MATRIX3 = 14,
    PT_MATRIX4 = 15,
    PT_EULER = 16,
    PT_SIZE = 17,
    PT_RECT = 18,
    PT_UNUSED_19 = 19,
    PT_PAINTER_PATH = 20,
    PT_GEOMETRY = 21,
    PT_FILL = 22,
    PT_STROKE = 23,
    PT_TEXT = 24,
    PT_LAYER_EFFECT = 25,
    PT_GEOMETRY_DATA = 26,
    PT_POINT = 27,
    PT_GUIDES = 28,
    PT_STRING_LIST = 29,
    PT_UNUSED_30 = 30,
    PT_EFFECT = 31,
    PT_MEDIA_PRESET = 32,
    PT_POINT_LIST = 33,
    PT_RECTANGLE_PRESET = 34,
    PT_ELLIPSE_PRESET = 35,
    PT_POLYGON_PRESET = 36,
    PT_CAMERA_PRESETS = 37,
    PT_IMAGE = 38,
    PT_VIRTUAL_PRESET = 39,
    PT_BYTE_ARRAY = 40,
    PT_CHAT_PRESET = 41,
    PT_TRANSITION_PRESETS = 42,
    PT_INT_RECT = 43,
    PT_ROLL_TEXT_PRESET = 44,
    PT_NONE = 999, // no value
};

// True for the codes that hold a value (every code of 0 to 44 but 13 to 16, 19 and 30).
inline bool hasValueKind(qint32 code)
{
    return code >= 0 && code <= 44 && !(code >= 13 && code <= 16) && code != 19 && code != 30;
}

} // namespace KStudio
