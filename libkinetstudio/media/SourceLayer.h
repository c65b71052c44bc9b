#pragma once
// What the scene objects that show an engine source, or a picture of their own, share: the
// rectangle centred on the object, the frame-range test, drawing a GL picture into the base
// rectangle with crop and opacity, the placeholder texts, and the media path of a preset.

#include "libkinetstudio/editors/NodeEditor.h"

#include <QFont>
#include <QRectF>
#include <QtOpenGL/qgl.h>


class GLTexture;
class InitializeCallback;
class Media;
class MediaPreset;
class QPainter;

namespace KStudio {

class BaseEditor;

namespace SourceLayer {

// (-(w/2), -(h/2), w, h), the halves truncated toward zero.
QRectF centred(int width, int height);
// Whether the scene's current frame lies within the object's frame range (both ends in).
bool showsNow(BaseEditor* object);
// Draws the texture into the object's base rectangle: smooth, at the object's opacity, the
// crop taken off in units of the native rectangle, rows turned upright. Only on an OpenGL
// paint device; elsewhere nothing. The painter is saved and restored around it. The source
// rectangle is counted in native-rectangle units of a texture of textureSize; an invalid size
// stands for the native rectangle's own (a source's picture scaled to the object).
void drawTexture(QPainter* painter, NodeEditor* object, GLuint texture, const QSize& textureSize);
// A font at a size in points measured at 72 dpi, as the scene's texts are.
QFont contentFont(const QString& family, int pointSize);
// A light grey text centred in the rectangle, "Arial" 50 points.
void drawNotice(QPainter* painter, const QRectF& rect, const QString& text);
// The engine's createMedia and deleteMedia for an owner; null and nothing without an engine.
Media* createSource(InitializeCallback* owner, MediaPreset& preset, bool reuse);
void releaseSource(InitializeCallback* owner, Media* source);
// The media path of a preset: the file, stream or page address or device name by which the
// engine names the source, kept in the media info's id or url field according to the kind.
QString pathOf(const MediaPreset& preset);
void setPath(MediaPreset& preset, const QString& path);
// The preset of a creation map entry; false without one.
bool presetFrom(const QMap<QString, PropertyValue>& values, MediaPreset& preset);

} // namespace SourceLayer

} // namespace KStudio
