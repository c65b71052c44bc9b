/*
 * Describes the object kinds in one table and builds their factories and plain objects from its
 * rows. A lookup by type name yields a row, the factory takes its name, type id and extra
 * definitions from that row, and the objects it makes take their masks from the factory's copy of
 * it. A new row therefore reaches the factory and the object without further code, unless its kind
 * needs a class of its own.
 */
#include "libkinetstudio/editors/KindEditorFactory.h"

#include "libkinetstudio/editors/ShapeEditor.h"

#include <QCoreApplication>

namespace KStudio {

namespace {

// The accept masks of groups and sources differ in a single bit: LayerAccept is SourceAccept with
// 0x8 added.
constexpr quint32 LayerAccept = 0x3FFA3F48;
constexpr quint32 SourceAccept = 0x3FFA3F40;
constexpr quint32 MediaAccept = 0x3F20;
constexpr quint32 SourceChannels = 0x1019FA;

// The object of a kind: a shape for the Media and Shape kinds, the generic object for the rest.
BaseEditor* makeKindEditor(BaseEditorFactory* factory, const KindTraits& traits)
{
    // The numbers have to match the type ids in the table below; a kind whose id changes there
    // alone would fall through to the generic object.
    switch (traits.editorType) {
    case 100: // Media
    case 103: // Shape
        return new ShapeEditor(factory, traits);
    default:
        return new KindEditor(factory, traits);
    }
}

} // namespace

const QList<KindTraits>& kindTraits()
{
    // Built once, on the first call, and constant afterwards, so references and pointers to its
    // rows stay valid. The columns follow the fields of KindTraits: name, type id, object type,
    // accepted children, animation channels, keyframe. Rows marked as keyframe accept no children.
    static const QList<KindTraits> traits = {
        {"Group", EditorGroup, ObjectGroup, LayerAccept, 0x1008FA, false},
        {"Shape", 103, ObjectShape, SourceAccept, 0x101FFE, false},
        {"RectangleShape", 104, ObjectRectangle, SourceAccept, 0x105FFA, false},
        {"EllipseShape", 105, ObjectEllipse, SourceAccept, 0x109FFA, false},
        {"PolygonShape", 106, ObjectPolygon, SourceAccept, 0x111FFA, false},
        {"Text", 107, ObjectText, SourceAccept, 0x103FFA, false},
        {"Media", 100, ObjectMedia, MediaAccept, SourceChannels, false},
        {"Svg", 101, ObjectSvg, SourceAccept, SourceChannels, false},
        {"KeyframeManager", EditorKeyframeManager, ObjectBase, 0, 0, false},
        {"Particle", 109, ObjectGroup, LayerAccept, 0x1008FA, false},
        {"Effect", EditorEffect, ObjectEffect, 0, AnimationEffectKeyframe, false},
        {"EffectKeyframe", 302, ObjectBase, 0, AnimationEffectKeyframe, true},
        {"BaseKeyframeEditor", EditorBaseKeyframe, ObjectBase, 0, 0, true},
        {"Generator", 102, ObjectGenerator, SourceAccept, 0x1011FA, false},
        {"CreatePath", EditorCreatePath, ObjectBase, 0, 0, false},
        {"Transition", 111, ObjectTransition, SourceAccept, 0x101FFA, false},
        {"Clock", 212, ObjectClock, SourceAccept, 0x101FFA, false},
        {"WebBrowser", 210, ObjectWebBrowser, SourceAccept, SourceChannels, false},
        {"Chat", 211, ObjectChat, SourceAccept, 0x141FFA, false},
        {"ScreenCapture", 202, ObjectScreenCapture, SourceAccept, SourceChannels, false},
        {"VideoCapture", 200, ObjectVideoCapture, SourceAccept, SourceChannels, false},
        {"AudioCapture", 201, ObjectAudioCapture, 0, 0, false},
        {"Image", 205, ObjectImage, SourceAccept, SourceChannels, false},
        {"Clip", 206, ObjectClip, SourceAccept, SourceChannels, false},
        {"Ndi", 207, ObjectNdi, SourceAccept, SourceChannels, false},
        {"NetStream", 208, ObjectNetStream, SourceAccept, SourceChannels, false},
        {"HlsStream", 209, ObjectHlsStream, SourceAccept, SourceChannels, false},
        {"ScrollText", 213, ObjectScrollText, SourceAccept, 0x103FFA, false},
        {"Size", 303, ObjectBase, 0, AnimationSize, true},
        {"Geometry", 304, ObjectBase, 0, AnimationGeometry, true},
        {"Position", 305, ObjectBase, 0, AnimationPosition, true},
        {"Rotate", 306, ObjectBase, 0, AnimationRotate, true},
        {"Scale", 307, ObjectBase, 0, AnimationScale, true},
        {"Shear", 308, ObjectBase, 0, AnimationShear, true},
        {"Anchor", 309, ObjectBase, 0, AnimationAnchor, true},
        {"Crop", 310, ObjectBase, 0, AnimationCrop, true},
        {"Fill", 311, ObjectBase, 0, AnimationFill, true},
        {"Stroke", 312, ObjectBase, 0, AnimationStroke, true},
        // Takes its channel bit from the shape that owns its container.
        {"ShapeParameter", 316, ObjectBase, 0, 0, true},
        {"TextPreset", 313, ObjectBase, 0, AnimationTextPreset, true},
        {"Opacity", 314, ObjectBase, 0, AnimationOpacity, true},
        {"Mask", 315, ObjectBase, 0, AnimationMask, true},
        {"LayerEffect", 317, ObjectBase, 0, AnimationLayerEffect, true},
    };
    return traits;
}

const KindTraits* findKindTraits(const QString& typeName)
{
    // Walks the rows by reference, because the address of the match is returned and a copy would
    // be gone by then. The comparison is exact: "Svg" finds the row with id 101, "svg" finds none
    // and gives null.
    for (const KindTraits& t : kindTraits())
        if (typeName == QLatin1String(t.typeName))
            return &t;
    return nullptr;
}

KindEditorFactory::KindEditorFactory(SceneManager* manager, const KindTraits& traits)
    : BaseEditorFactory(manager), m_traits(traits)
{
    // The row is copied into m_traits, so each object made later reads the same values as this
    // constructor.
    m_typeName = QString::fromLatin1(traits.typeName);
    m_editorType = traits.editorType;
    // The pen tool is the exception among the rows: it is not flagged as a kind and gets no icon
    // here.
    m_kind = traits.editorType != EditorCreatePath;
    if (traits.editorType != EditorCreatePath)
        m_iconFileName = QStringLiteral("node.svg");
    // The two integer properties exist only for keyframe kinds, so the objects of other rows have
    // no such definitions from here.
    if (traits.keyframe) {
        addPropertyDefinition(QStringLiteral("keyframe"), QStringLiteral("keyframe"),
                              QStringLiteral("The frame of the keyframe."), PT_INT);
        addPropertyDefinition(QStringLiteral("easing"), QStringLiteral("easing"),
                              QStringLiteral("The easing of the keyframe."), PT_INT);
    }
}

BaseEditorFactory* KindEditorFactory::duplicate()
{
    auto* copy = new KindEditorFactory(m_sceneManager, m_traits);
    // The constructor rebuilds the rest from the traits; the registration index is not part of
    // them and has to be copied.
    copy->m_registrationIndex = m_registrationIndex;
    return copy;
}

QString KindEditorFactory::displayName() const
{
    // Only the group's name goes through translation; other kinds show their type name as it
    // stands in the table.
    if (m_editorType == EditorGroup)
        return QCoreApplication::translate("KStudio", "Group");
    return m_typeName;
}

BaseEditor* KindEditorFactory::createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values)
{
    // The object is finished while "init" is still in the map. For groups and keyframe managers
    // the key is then removed from the caller's own map, as values is a reference.
    BaseEditor* object = finishObject(makeKindEditor(this, m_traits), parent, values);
    if (m_editorType == EditorGroup || m_editorType == EditorKeyframeManager)
        values.remove(QStringLiteral("init"));
    return object;
}

KindEditor::KindEditor(BaseEditorFactory* factory, const KindTraits& traits) : BaseEditor(factory)
{
    // The largest accept mask, 0x3FFA3F48, fits a signed int, so the cast keeps its value.
    m_objectType = traits.objectType;
    m_childAcceptTypes = ObjectTypes(static_cast<int>(traits.acceptTypes));
    m_animationTypes = AnimationTypes(static_cast<int>(traits.animationTypes));
    // Keyframe objects have nothing to draw, and the flag spares them Qt's paint calls.
    if (traits.keyframe)
        setFlag(ItemHasNoContents, true);
}

} // namespace KStudio
