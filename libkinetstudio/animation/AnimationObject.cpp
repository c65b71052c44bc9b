/*
 * Applies keyframes to an object one channel at a time. For each channel the keyframes are sorted
 * by frame, sectionData finds the pair around the current frame, and interpolate writes the blend
 * through the editor's setters. Position follows the manager's motion paths; the other channels
 * flatten both keyframes into a list of QVariant fields, one interpolator per field, and read the
 * blends back by position. The functions that write fields and those that read them must therefore
 * agree exactly on order and count. The start keyframe fixes that layout, and an end keyframe with
 * a different structure is fitted to it.
 */
#include "libkinetstudio/animation/AnimationObject.h"

#include "libcommon/animation/VariantAnimation.h"
#include "libkinetstudio/animation/Section.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"

#include <QHash>
#include <QTransform>
#include <QtMath>
#include <cmath>
#include <limits>

namespace KStudio {

namespace {

// The values must stay contiguous, with Size first and LayerEffectChannel last: the range checks
// use these two as bounds, and channel() subtracts Size to get a vector index.
enum Channel {
    Size = 303, Geometry = 304, Position = 305, Rotate = 306, Scale = 307, Shear = 308, Anchor = 309,
    Crop = 310, Fill = 311, Stroke = 312, TextPreset = 313, Opacity = 314, Mask = 315,
    ShapeParameter = 316, LayerEffectChannel = 317
};

// A full render applies the channels in this order, which is not the numeric one: ShapeParameter
// (316) runs before TextPreset (313). A channel left out of this list is skipped by a full render,
// though it can still be rendered by its own type.
constexpr int FullOrder[] = {Size, Geometry, Position, Rotate, Scale, Shear, Anchor, Crop, Fill, Stroke,
                             ShapeParameter, TextPreset, Opacity, Mask, LayerEffectChannel};

using Fields = QVector<QVariant>;

// The fields of a colour style as one channel blends them; the gradient stops only when the
// style has exactly the stop count the section was shaped for (else placeholders that key
// nothing).
template <class Style>
void styleFields(Fields& out, const Style& s, int stops, const double* width, bool texture)
{
    // The field count is 2 for colour and alpha, 1 for an optional width, 2 per stop, 4 gradient
    // points and 3 optional texture values. resetData and the placeholder count in textFields
    // repeat this sum as constants, and readStyle reads in the same order, so a new field has to
    // be added in all of them.
    out << QVariant(s.color) << QVariant(s.alpha);
    if (width)
        out << QVariant(*width);
    const bool match = s.stops.size() == stops;
    for (int k = 0; k < stops; ++k) {
        out << (match ? QVariant(s.stops.at(k).first) : QVariant());
        out << (match ? QVariant(s.stops.at(k).second) : QVariant());
    }
    out << QVariant(s.linearStart) << QVariant(s.linearEnd) << QVariant(s.radialCenter) << QVariant(s.radialEdge);
    if (texture)
        out << QVariant(s.textureOffset) << QVariant(s.textureScale) << QVariant(s.textureAlpha);
}

// Reads the blended fields back in the order they were keyed.
class Blends {
public:
    // Keeps a reference to the fields and a cursor that only moves forward, so the channel's field
    // list must outlive this object and must not be reset while it is being read.
    Blends(std::vector<std::unique_ptr<VariantAnimation>>& fields, double progress)
        : m_fields(fields), m_progress(progress)
    {
    }
    // Each call uses up one field, even when its blend is not valid. Readers must therefore call
    // it for values they are going to drop too, or each later value would land in the wrong
    // member. Past the last field it returns an invalid QVariant.
    QVariant next()
    {
        if (m_at >= m_fields.size())
            return QVariant();
        return m_fields[m_at++]->currentValue2(m_progress);
    }
    // Leaves out untouched when the blend is not valid, so the caller's earlier value acts as the
    // default.
    template <class T>
    bool next(T& out)
    {
        const QVariant v = next();
        if (!v.isValid())
            return false;
        out = v.value<T>();
        return true;
    }
    // An invalid blend reads as 0.0; callers that need to tell this from a real zero pass the
    // flag.
    double real(bool* valid = nullptr)
    {
        const QVariant v = next();
        if (valid)
            *valid = v.isValid();
        return v.isValid() ? v.toDouble() : 0.0;
    }

private:
    std::vector<std::unique_ptr<VariantAnimation>>& m_fields;
    double m_progress;
    size_t m_at = 0;
};

// Does nothing, but has to exist so that readStyle compiles for FillStyle, which is read with
// width set to false.
void setWidth(FillStyle&, double) {}
void setWidth(StrokeStyle& s, double w)
{
    s.width = w;
}

// The stops, width and texture arguments must match those given to styleFields when the fields
// were keyed. A blend that is not valid leaves the style's member as it was.
template <class Style>
void readStyle(Blends& b, Style& s, int stops, bool width, bool texture, bool roundWidth)
{
    QColor colour;
    if (b.next(colour))
        s.color = colour;
    int alpha = 0;
    // Easing that overshoots can carry the blend outside the byte range, so it is clamped: 280 is
    // stored as 255 and -12 as 0.
    if (b.next(alpha))
        s.alpha = qBound(0, alpha, 255);
    if (width) {
        bool valid = false;
        const double w = b.real(&valid);
        if (valid)
            setWidth(s, roundWidth ? double(qRound(w)) : w);
    }
    for (int k = 0; k < stops; ++k) {
        double position = 0;
        QColor stop;
        const bool hasPosition = b.next(position);
        const bool hasColour = b.next(stop);
        // The count comes from the start keyframe, while s is the object's own style and may have
        // fewer stops. Both fields have been read by now, so the surplus is dropped without
        // shifting the gradient points that follow.
        if (k < s.stops.size()) {
            if (hasPosition)
                s.stops[k].first = position;
            if (hasColour)
                s.stops[k].second = stop;
        }
    }
    QPointF p;
    if (b.next(p))
        s.linearStart = p;
    if (b.next(p))
        s.linearEnd = p;
    if (b.next(p))
        s.radialCenter = p;
    if (b.next(p))
        s.radialEdge = p;
    if (texture) {
        if (b.next(p))
            s.textureOffset = p;
        double scale = 0;
        if (b.next(scale))
            s.textureScale = scale;
        int opacity = 0;
        if (b.next(opacity))
            s.textureAlpha = opacity;
    }
}

template <class T>
T* keyAs(BaseKeyframeEditor* k)
{
    return dynamic_cast<T*>(k);
}

// Holds one point count per sub-path. Two sub-paths of 4 and 3 points give {4, 3}, for which
// geometryFields makes 3 * 7 = 21 fields.
QVector<int> geometryShape(const QList<GeometryList>& g)
{
    QVector<int> shape;
    for (const GeometryList& sub : g)
        shape << sub.size();
    return shape;
}

Fields geometryFields(const QList<GeometryList>& g, const QVector<int>& shape)
{
    Fields out;
    for (int i = 0; i < shape.size(); ++i)
        for (int j = 0; j < shape[i]; ++j) {
            // Points the shape asks for but this geometry lacks become three invalid placeholders,
            // which key nothing yet keep later points at their index. Points beyond the shape are
            // left out.
            const bool has = i < g.size() && j < g[i].size();
            out << (has ? QVariant(g[i][j].point) : QVariant()) << (has ? QVariant(g[i][j].controlPoint1) : QVariant())
                << (has ? QVariant(g[i][j].controlPoint2) : QVariant());
        }
    return out;
}

// Text shape: per line its character count, then per character its fill and stroke stop counts.
QVector<int> textShape(const Text& t)
{
    // One line of two characters, each with no fill stops and two stroke stops, gives {2, 0, 2, 0,
    // 2}. textFields then makes 1 field for the leading and 4 + 6 + 7 + 4 = 21 per character, 43
    // in all.
    QVector<int> shape;
    for (const Text::Line& line : t.lines) {
        shape << line.formats.size();
        for (const Text::CharFormat& f : line.formats)
            shape << f.fill.stops.size() << f.stroke.stops.size();
    }
    return shape;
}

Fields textFields(const Text& t, const QVector<int>& shape)
{
    Fields out;
    int at = 0;
    // The flat shape drives the walk, not the text, because the shape comes from the start
    // keyframe while the text may be the end one. The cursor has to take one entry per line and
    // two per character, as textShape wrote them.
    for (int i = 0; at < shape.size(); ++i) {
        const int chars = shape[at++];
        const Text::Line* line = i < t.lines.size() ? &t.lines[i] : nullptr;
        out << (line ? QVariant(line->leading) : QVariant());
        for (int j = 0; j < chars; ++j) {
            const int fillStops = shape[at++];
            const int strokeStops = shape[at++];
            const Text::CharFormat* f = line && j < line->formats.size() ? &line->formats[j] : nullptr;
            if (!f) {
                // A missing character still has to fill its slots: 4 character values, 6 fill
                // fields and 7 stroke fields, the extra one being the stroke width, plus two per
                // stop.
                out << Fields(4 + 6 + 2 * fillStops + 7 + 2 * strokeStops);
                continue;
            }
            out << QVariant(f->font.pointSize()) << QVariant(f->letterSpacing) << QVariant(f->baselineShift)
                << QVariant(f->rotation);
            styleFields(out, f->fill, fillStops, nullptr, false);
            styleFields(out, f->stroke, strokeStops, &f->stroke.width, false);
        }
    }
    return out;
}

void layerEffectFields(Fields& out, const LayerEffect& e)
{
    // Two shadows of 5 fields, two glows of 3, 3 for the reflection and 4 for the extrusion make
    // the 23 that resetData allocates. interpolate reads them back in this same order.
    for (const LayerEffect::Shadow* s : {&e.dropShadow, &e.innerShadow})
        out << QVariant(s->color) << QVariant(s->opacity) << QVariant(s->blur) << QVariant(s->distance)
            << QVariant(s->angle);
    for (const LayerEffect::Glow* g : {&e.outerGlow, &e.innerGlow})
        out << QVariant(g->color) << QVariant(g->opacity) << QVariant(g->blur);
    out << QVariant(e.reflection.radius) << QVariant(e.reflection.opacity) << QVariant(e.reflection.offset);
    out << QVariant(e.extrusion.color) << QVariant(e.extrusion.opacity) << QVariant(e.extrusion.distance)
        << QVariant(e.extrusion.angle);
}

// The blended value read back as a whole number and stored as a real.
void roundedInto(Blends& b, double& field)
{
    bool valid = false;
    const double v = b.real(&valid);
    if (valid)
        field = double(qRound(v));
}

// Like roundedInto, this uses up a field but keeps the old value when the blend is not valid.
void realInto(Blends& b, double& field)
{
    bool valid = false;
    const double v = b.real(&valid);
    if (valid)
        field = v;
}

template <class T>
void into(Blends& b, T& field)
{
    T v;
    if (b.next(v))
        field = v;
}

// Which parameter set of a parametric shape animates: by the object's channel flags, in order.
int parameterKind(BaseEditor* object)
{
    // The first matching flag wins, so an object with both the rectangle and the ellipse flag
    // counts as 104. A result of 0 makes interpolate skip the channel.
    const AnimationTypes flags = object->animationTypes();
    if (flags & AnimationRectangleParameter)
        return 104;
    if (flags & AnimationEllipseParameter)
        return 105;
    if (flags & AnimationPolygonParameter)
        return 106;
    return 0;
}

Fields parameterFields(BaseKeyframeEditor* keyframe, BaseEditor* object)
{
    Fields out;
    auto* k = keyAs<ShapeParameterEditor>(keyframe);
    if (!k)
        return out;
    // The fields are chosen by the object's editor type, whereas interpolate picks the preset to
    // write by parameterKind. The numbers 104 to 106 have to name the same shape in both places.
    switch (object->editorType()) {
    case 104:
        out << QVariant(k->rectanglePreset().cornerRadiusX);
        break;
    case 105:
        out << QVariant(k->ellipsePreset().startAngle) << QVariant(k->ellipsePreset().endAngle);
        break;
    case 106: {
        const PolygonPreset p = k->polygonPreset();
        out << QVariant(p.cornerCount) << QVariant(p.rotation) << QVariant(p.baseRadius) << QVariant(p.tipRadius)
            << QVariant(p.baseRoundness) << QVariant(p.tipRoundness);
        break;
    }
    default:
        break;
    }
    return out;
}

} // namespace

// Interpolators for one channel, filled again for each section: reset sizes the list from the
// start keyframe, then key runs once for each end of the section.
struct AnimationObject::Channel {
    std::vector<std::unique_ptr<VariantAnimation>> fields;
    QVector<int> shape; // the start keyframe's structure, for the list channels

    void reset(int count)
    {
        fields.clear();
        fields.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            fields.push_back(std::make_unique<VariantAnimation>());
    }
    void key(const Fields& values, double step)
    {
        // Invalid values are skipped, so such a field has no key at this step. Values beyond the
        // allocated fields are ignored, which lets the end keyframe supply more than the start
        // did.
        for (int i = 0; i < values.size() && size_t(i) < fields.size(); ++i)
            if (values[i].isValid())
                fields[size_t(i)]->setKeyValueAt(step, values[i]);
    }
};

AnimationObject::AnimationObject() = default;
AnimationObject::~AnimationObject() = default;

const int* AnimationObject::channelOrder(int* count)
{
    *count = int(sizeof(FullOrder) / sizeof(FullOrder[0]));
    return FullOrder;
}

// Creates the slot on first use: Opacity is 314 - 303 = 11, so the vector grows to 12 entries. The
// caller must have checked the type, since one below Size would wrap to a huge index. Each Channel
// sits behind its own pointer, so a returned reference stays good when the vector grows.
AnimationObject::Channel& AnimationObject::channel(int type)
{
    const size_t at = size_t(type - Size);
    if (m_channels.size() <= at)
        m_channels.resize(at + 1);
    if (!m_channels[at])
        m_channels[at] = std::make_unique<Channel>();
    return *m_channels[at];
}

bool AnimationObject::validQReal(double value)
{
    return std::isfinite(value);
}

void AnimationObject::render(BaseEditor* object, int frame, int type)
{
    if (!object)
        return;
    // Type 1 stands for all channels; another value names a single one.
    if (type != 1) {
        internalRender(object, frame, type);
        return;
    }
    // The keyframes of every channel in one pass, each channel's in the order its own listing
    // gives (ascending by frame, ties as listed).
    QHash<int, QMap<int, BaseKeyframeEditor*>> channels;
    // A keyframe's editor type is its channel number and so serves as the hash key. Types that
    // FullOrder does not list are gathered here but not rendered.
    for (BaseLayer* layer : object->keyframes(1, false))
        if (auto* k = dynamic_cast<BaseKeyframeEditor*>(layer))
            channels[k->editorType()].insert(k->keyframe(), k);
    for (int channelType : FullOrder) {
        const auto found = channels.constFind(channelType);
        if (found != channels.constEnd())
            renderChannel(object, frame, channelType, *found);
    }
}

void AnimationObject::internalRender(BaseEditor* object, int frame, int type)
{
    // Rejecting other types here keeps them away from channel(), whose index is only meaningful
    // between Size and LayerEffectChannel.
    if (type < Size || type > LayerEffectChannel)
        return;
    QMap<int, BaseKeyframeEditor*> map;
    for (BaseLayer* layer : object->keyframes(type, false))
        if (auto* k = dynamic_cast<BaseKeyframeEditor*>(layer))
            map.insert(k->keyframe(), k);
    renderChannel(object, frame, type, map);
}

void AnimationObject::renderChannel(BaseEditor* object, int frame, int type, const QMap<int, BaseKeyframeEditor*>& map)
{
    if (map.isEmpty())
        return;
    // Must be set before interpolate, which reads it in the Position case to tell whether there is
    // a segment to follow.
    m_keyframeCount = map.size();
    // Frames after the last keyframe hold its value: with keyframes at 0 and 30, frame 45 is
    // looked up as 30. Frames before the first one are passed on as they are.
    interpolate(sectionData(std::min(frame, map.lastKey()), map), object, type);
}

AnimationObject::SectionData AnimationObject::sectionData(int frame,
                                                          const QMap<int, BaseKeyframeEditor*>& keyframes) const
{
    SectionData data;
    auto easing = [](BaseKeyframeEditor* k) { return k ? k->easing() : 0; };
    const KeySection<BaseKeyframeEditor*> s = findSection(frame, keyframes, easing, &data.progress);
    data.index = s.index;
    data.startFrame = s.startFrame;
    data.endFrame = s.endFrame;
    data.startKeyframe = s.start;
    data.endKeyframe = s.end;
    data.linearProgress = s.linearProgress;
    return data;
}

void AnimationObject::resetData(BaseKeyframeEditor* start, BaseEditor* object, int type)
{
    // Position is left out because it follows a path and has no fields to blend.
    if (type < Size || type > LayerEffectChannel || type == Position || !start)
        return;
    // Old shape and fields are dropped even when the keyframe turns out to be of another class.
    // The count then stays 0 for the list channels, and their blends come back invalid.
    Channel& c = channel(type);
    c.shape.clear();
    int count = 0;
    switch (type) {
    case Size:
    case Rotate:
    case Scale:
    case Shear:
    case Anchor:
    case Crop:
    case Opacity:
    case Mask:
        count = 1;
        break;
    case Geometry:
        if (auto* k = keyAs<GeometryEditor>(start)) {
            c.shape = geometryShape(k->geometry());
            for (int n : c.shape)
                count += 3 * n;
        }
        break;
    case Fill:
        if (auto* k = keyAs<FillEditor>(start)) {
            // The braces make a vector holding one element, the stop count, not a vector of that
            // length.
            c.shape = {k->fill().stops.size()};
            // Colour, alpha, four gradient points and three texture values make 9. Two stops bring
            // it to 13; the stroke below has one more for its width.
            count = 9 + 2 * c.shape[0];
        }
        break;
    case Stroke:
        if (auto* k = keyAs<StrokeEditor>(start)) {
            c.shape = {k->stroke().stops.size()};
            count = 10 + 2 * c.shape[0];
        }
        break;
    case TextPreset:
        if (auto* k = keyAs<TextPresetEditor>(start)) {
            c.shape = textShape(k->text());
            // Laying out the start text itself gives the count, so it cannot drift from what
            // textFields produces.
            count = textFields(k->text(), c.shape).size();
        }
        break;
    case ShapeParameter:
        count = parameterFields(start, object).size();
        break;
    case LayerEffectChannel:
        count = 23;
        break;
    default:
        break;
    }
    c.reset(count);
}

void AnimationObject::initilaizeData(BaseKeyframeEditor* keyframe, BaseEditor* object, double step, int type)
{
    if (type < Size || type > LayerEffectChannel || type == Position || !keyframe)
        return;
    // Relies on resetData having run for the same section: the shape stored there decides how the
    // geometry, fill, stroke and text below are flattened, for the end keyframe as well.
    Channel& c = channel(type);
    Fields values;
    switch (type) {
    case Size:
        if (auto* k = keyAs<SizeEditor>(keyframe))
            values << QVariant(k->nativeRect());
        break;
    case Rotate:
        if (auto* k = keyAs<RotateEditor>(keyframe))
            values << QVariant(k->rotate());
        break;
    case Scale:
        if (auto* k = keyAs<ScaleEditor>(keyframe))
            values << QVariant(k->scale());
        break;
    case Shear:
        if (auto* k = keyAs<ShearEditor>(keyframe))
            values << QVariant(k->shear());
        break;
    case Anchor:
        if (auto* k = keyAs<AnchorEditor>(keyframe))
            values << QVariant(k->anchor());
        break;
    case Crop:
        if (auto* k = keyAs<CropEditor>(keyframe))
            values << QVariant(k->crop());
        break;
    case Opacity:
        if (auto* k = keyAs<OpacityEditor>(keyframe))
            values << QVariant(k->opacity());
        break;
    case Mask:
        if (auto* k = keyAs<MaskEditor>(keyframe))
            values << QVariant(k->feather());
        break;
    case Geometry:
        if (auto* k = keyAs<GeometryEditor>(keyframe))
            values = geometryFields(k->geometry(), c.shape);
        break;
    case Fill:
        // value(0) gives 0 when the shape is empty, so a channel that was not shaped lays out no
        // stops.
        if (auto* k = keyAs<FillEditor>(keyframe))
            styleFields(values, k->fill(), c.shape.value(0), nullptr, true);
        break;
    case Stroke:
        if (auto* k = keyAs<StrokeEditor>(keyframe)) {
            const StrokeStyle s = k->stroke();
            styleFields(values, s, c.shape.value(0), &s.width, true);
        }
        break;
    case TextPreset:
        if (auto* k = keyAs<TextPresetEditor>(keyframe))
            values = textFields(k->text(), c.shape);
        break;
    case ShapeParameter:
        values = parameterFields(keyframe, object);
        break;
    case LayerEffectChannel:
        if (auto* k = keyAs<LayerEffectEditor>(keyframe))
            layerEffectFields(values, k->layerEffect());
        break;
    default:
        break;
    }
    c.key(values, step);
}

void AnimationObject::interpolate(const SectionData& section, BaseEditor* object, int type)
{
    if (!object || !section.startKeyframe || !section.endKeyframe)
        return;
    const AnimationTypes flags = object->animationTypes();
    auto* node = dynamic_cast<NodeEditor*>(object);

    if (type == Position) {
        auto* manager = dynamic_cast<KeyframeManagerEditor*>(object->keyframeManagerEditor());
        if (!manager || !node)
            return;
        // A path through one point has no segment to follow.
        const QList<QPainterPath> paths = manager->kinetPaths();
        // Segment i joins keyframe i to the next one, so the section's index picks the path
        // directly.
        if (m_keyframeCount < 2 || section.index < 0 || section.index >= paths.size())
            return;
        const QPainterPath segment = paths.at(section.index);
        const double v = section.progress;
        QPointF result;
        if (v >= 0 && v <= 1) {
            result = segment.pointAtPercent(v);
        } else {
            // Past either end the object leaves the segment along its direction there.
            const bool after = v > 1;
            // Uses the straight distance between the segment's ends as the unit of overshoot. On a
            // line from (0, 0) to (100, 0), progress 1.1 gives about (110, 0) and progress -0.1
            // gives about (-10, 0).
            const QPointF anchor = segment.pointAtPercent(after ? 1 : 0);
            const QPointF other = segment.pointAtPercent(after ? 0 : 1);
            const double length = std::hypot(anchor.x() - other.x(), anchor.y() - other.y());
            const double angle = segment.angleAtPercent(after ? 1 : 0);
            const QPointF moved(anchor.x() + (after ? v - 1 : v) * length, anchor.y());
            // The point was first moved along the x axis, and this turns it about the anchor into
            // the path's direction. Qt applies the last translate to the point first. The angle is
            // negated because QPainterPath measures it counter-clockwise, while a positive
            // QTransform rotation runs clockwise with y pointing down.
            QTransform t;
            t.translate(anchor.x(), anchor.y());
            t.rotate(-angle, Qt::ZAxis);
            t.translate(-anchor.x(), -anchor.y());
            result = t.map(moved);
        }
        if (!std::isnan(result.x()) && !std::isnan(result.y()))
            node->setPosition(result);
        // Takes the linear progress, clamped to the segment, not the eased one. With linear 0.5
        // and eased 0.8 the object stands at 80 percent of the path and this position at 50.
        manager->setKinetPos(segment.pointAtPercent(qBound(0.0, section.linearProgress, 1.0)));
        return;
    }

    // Flags and targets first, so a channel that writes nothing keys nothing.
    switch (type) {
    case Crop:
        if (!(flags & AnimationCrop))
            return;
        break;
    case Opacity:
        if (!(flags & AnimationOpacity))
            return;
        break;
    case Mask:
        if (!(flags & AnimationMask))
            return;
        break;
    case Geometry:
        if (!(flags & AnimationGeometry))
            return;
        break;
    case Fill:
        // The cast is tested here because the write step below uses its ShapeEditor pointer
        // without testing it again. The same holds for Stroke, and for TextEditor in TextPreset.
        if (!(flags & AnimationFill) || !dynamic_cast<ShapeEditor*>(object))
            return;
        break;
    case Stroke:
        if (!(flags & AnimationStroke) || !dynamic_cast<ShapeEditor*>(object))
            return;
        break;
    case TextPreset:
        if (!(flags & AnimationTextPreset) || !dynamic_cast<TextEditor*>(object))
            return;
        break;
    case ShapeParameter: {
        auto* shape = dynamic_cast<ShapeEditor*>(object);
        if (!parameterKind(object) || !shape || !shape->parametricShape())
            return;
        break;
    }
    case LayerEffectChannel:
        if (!(flags & AnimationLayerEffect))
            return;
        break;
    // Size, Rotate, Scale, Shear and Anchor need no animation flag, only a NodeEditor.
    default:
        break;
    }
    if (!node)
        return;

    // The order matters: resetData discards the previous section's keys and records the shape, and
    // both calls after it depend on that shape. The start sits at step 0 and the end at step 1, so
    // the section's progress can be used as it stands.
    resetData(section.startKeyframe, object, type);
    initilaizeData(section.startKeyframe, object, 0.0, type);
    initilaizeData(section.endKeyframe, object, 1.0, type);
    Channel& c = channel(type);
    Blends b(c.fields, section.progress);

    switch (type) {
    case Size: {
        QRectF r;
        if (b.next(r))
            node->setNativeRect(r);
        break;
    }
    case Rotate: {
        QVector3D r;
        if (b.next(r))
            node->setRotate(r);
        break;
    }
    case Scale: {
        QVector2D s;
        if (b.next(s))
            node->setScale(s);
        break;
    }
    case Shear: {
        QVector2D s;
        if (b.next(s))
            node->setShear(s);
        break;
    }
    case Anchor: {
        QPointF a;
        if (b.next(a))
            node->setAnchor(a);
        break;
    }
    case Crop: {
        // Starts from the node's own crop, which is written back unchanged when the blend is not
        // valid. Opacity and Mask below instead fall back to fixed values, 100 and 1.0.
        QRectF r = node->crop();
        b.next(r);
        node->setCrop(r);
        break;
    }
    case Opacity: {
        int o = 100;
        b.next(o);
        node->setOpacity(o);
        break;
    }
    case Mask: {
        bool valid = false;
        const double f = b.real(&valid);
        object->setFeather(valid ? f : 1.0);
        break;
    }
    case Geometry: {
        const QList<GeometryList> end = keyAs<GeometryEditor>(section.endKeyframe)
                                            ? keyAs<GeometryEditor>(section.endKeyframe)->geometry()
                                            : QList<GeometryList>();
        QList<GeometryList> result;
        for (int i = 0; i < c.shape.size(); ++i) {
            GeometryList points;
            for (int j = 0; j < c.shape[i]; ++j) {
                // Starts from the end keyframe's point, so whatever the three blended positions do
                // not cover comes from there. The number of points still follows the start: 4
                // points blending towards 6 give 4.
                GeometryData d = i < end.size() && j < end[i].size() ? end[i][j] : GeometryData();
                QPointF p;
                d.point = b.next(p) ? p : QPointF();
                d.controlPoint1 = b.next(p) ? p : QPointF();
                d.controlPoint2 = b.next(p) ? p : QPointF();
                points << d;
            }
            result << points;
        }
        node->setGeometry(result);
        break;
    }
    case Fill: {
        auto* shape = dynamic_cast<ShapeEditor*>(object);
        // Blending into a copy of the object's current fill keeps whatever the channel does not
        // cover, including stops beyond the start keyframe's count.
        FillStyle f = shape->fill();
        readStyle(b, f, c.shape.value(0), false, true, false);
        shape->setFill(f);
        break;
    }
    case Stroke: {
        auto* shape = dynamic_cast<ShapeEditor*>(object);
        StrokeStyle s = shape->stroke();
        readStyle(b, s, c.shape.value(0), true, true, false);
        shape->setStroke(s);
        break;
    }
    case TextPreset: {
        auto* text = dynamic_cast<TextEditor*>(object);
        Text t = text->text();
        int at = 0;
        for (int k = 0; at < c.shape.size(); ++k) {
            const int chars = c.shape[at++];
            Text::Line* line = k < t.lines.size() ? &t.lines[k] : nullptr;
            // Read before the line is tested, because the field has to be used up even when the
            // object's text has no such line.
            const double leading = b.real();
            if (line)
                line->leading = leading;
            for (int j = 0; j < chars; ++j) {
                const int fillStops = c.shape[at++];
                const int strokeStops = c.shape[at++];
                Text::CharFormat scratch;
                // Characters the object does not have are read into a throwaway format, which
                // keeps the cursor in step for the characters after them.
                Text::CharFormat* f = line && j < line->formats.size() ? &line->formats[j] : &scratch;
                int size = 0;
                // QFont accepts only point sizes above 0, and pointSize() returns -1 for a font
                // sized in pixels, so such a blend leaves the font's size alone.
                if (b.next(size) && size > 0)
                    f->font.setPointSize(size);
                f->letterSpacing = b.real();
                f->baselineShift = b.real();
                QVector3D rotation;
                f->rotation = b.next(rotation) ? rotation : QVector3D();
                // No texture values, as textFields keyed none. Only the text stroke has its width
                // rounded, so 2.6 becomes 3.
                readStyle(b, f->fill, fillStops, false, false, false);
                readStyle(b, f->stroke, strokeStops, true, false, true);
            }
        }
        text->setText(t);
        break;
    }
    case ShapeParameter:
        // Written even where a blend is not valid (then as 0).
        switch (parameterKind(object)) {
        case 104:
            if (auto* r = dynamic_cast<RectangleShapeEditor*>(object)) {
                RectanglePreset p = r->preset();
                // One radius is keyed and drives both axes, so the corners come out with equal
                // radii.
                p.cornerRadiusX = p.cornerRadiusY = b.real();
                r->setPreset(p);
            }
            break;
        case 105:
            if (auto* e = dynamic_cast<EllipseShapeEditor*>(object)) {
                EllipsePreset p = e->preset();
                p.startAngle = int(b.real());
                p.endAngle = int(b.real());
                e->setPreset(p);
            }
            break;
        case 106:
            if (auto* g = dynamic_cast<PolygonShapeEditor*>(object)) {
                PolygonPreset p = g->preset();
                // The conversion cuts off the fraction, so a blend of 4.9 gives 4 corners. These
                // reads stay separate statements because each one takes the next field in the
                // order parameterFields wrote them.
                p.cornerCount = int(b.real());
                p.rotation = b.real();
                p.baseRadius = b.real();
                p.tipRadius = b.real();
                p.baseRoundness = b.real();
                p.tipRoundness = b.real();
                g->setPreset(p);
            }
            break;
        default:
            break;
        }
        break;
    case LayerEffectChannel: {
        auto* k = keyAs<LayerEffectEditor>(section.startKeyframe);
        if (!k)
            break;
        // Unlike fill and stroke, the base is the start keyframe's effect and not the object's.
        // Settings that are not blended therefore switch over when the next section begins.
        LayerEffect e = k->layerEffect();
        for (LayerEffect::Shadow* s : {&e.dropShadow, &e.innerShadow}) {
            into(b, s->color);
            into(b, s->opacity);
            realInto(b, s->blur);
            // Distance and angle are rounded to whole numbers while blur keeps its fraction: 12.6
            // becomes 13 here, but stays 12.6 as a blur.
            roundedInto(b, s->distance);
            roundedInto(b, s->angle);
        }
        for (LayerEffect::Glow* g : {&e.outerGlow, &e.innerGlow}) {
            into(b, g->color);
            into(b, g->opacity);
            realInto(b, g->blur);
        }
        realInto(b, e.reflection.radius);
        realInto(b, e.reflection.opacity);
        realInto(b, e.reflection.offset);
        into(b, e.extrusion.color);
        into(b, e.extrusion.opacity);
        roundedInto(b, e.extrusion.distance);
        roundedInto(b, e.extrusion.angle);
        node->setLayerEffect(e);
        break;
    }
    default:
        break;
    }
}

} // namespace KStudio
