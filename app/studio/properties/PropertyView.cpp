/*
 * Shows the properties of the presented object, or of the current scene when there is none, by
 * raising one of two stacked pages and emitting an update signal for each group of values to load.
 * The constructor builds the pages and initialize() connects them, so it has to run before
 * presentView() can fill them. From then on the panel listens to the presented property set, and
 * onPropertyChanged() picks the signal to send by the property's label. Keyframe presses come back
 * from the pages and act on the objects of lastObjects().
 */
#include "app/studio/properties/PropertyView.h"

#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/pages/BackgroundUi.h"
#include "app/studio/properties/pages/BlendingUi.h"
#include "app/studio/properties/pages/CropUi.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/studio/properties/pages/LayerEffectUi.h"
#include "app/studio/properties/pages/OtherPages.h"
#include "app/studio/propertypages/KinetUi.h"
#include "app/studio/propertypages/MaskUi.h"
#include "app/studio/propertypages/SafeAreaUi.h"
#include "app/studio/propertypages/StrokeUi.h"
#include "app/studio/propertypages/TransformUi.h"
#include "app/studio/propertypages/TransitionUi.h"
#include "app/studio/properties/taskpanel/ActionGroup.h"
#include "app/studio/properties/taskpanel/ActionPanel.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/media/ClipEditor.h"
#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/model/PropertyDef.h"
#include "libkinetstudio/model/PropertySet.h"
#include "libwidgets/widgets/small/Widget.h"
#include "libkinetstudio/shapes/CanvasLock.h"

#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace KStudio;

namespace {

// Type ids the panel tells apart beyond those the object model names.
enum PanelKind : int {
    KindMedia = 100,
    KindSvg = 101,
    KindShape = 103,
    KindRectangle = 104,
    KindEllipse = 105,
    KindPolygon = 106,
    KindText = 107,
    KindTransition = 111,
    // isMediaKind() tests the ids from KindVideoCapture to KindWebBrowser as one range, so a new
    // id placed between them counts as media without further change.
    KindVideoCapture = 200,
    KindAudioCapture = 201,
    KindScreenCapture = 202,
    KindWindowCapture = 203,
    KindGameCapture = 204,
    KindImage = 205,
    KindClip = 206,
    KindNdi = 207,
    KindNetStream = 208,
    KindHlsStream = 209,
    KindWebBrowser = 210,
    KindChat = 211,
    KindClock = 212,
    KindScrollText = 213,
};

// Object-type bits of the window and game captures (beside the object model's screen capture).
constexpr int ObjectWindowCapture = 0x100000;
constexpr int ObjectGameCapture = 0x200000;
// The three parametric shape channels, tested together.
constexpr int AnimationShapeParameters =
    AnimationRectangleParameter | AnimationEllipseParameter | AnimationPolygonParameter;
// A clip that is a sound file: only its item page applies.
constexpr int MediaTypeAudioFile = 256;

// True when at least one of the bits is set, not only when all are. With AnimationFill |
// AnimationStroke, an object that has just a fill passes.
bool hasAnimation(BaseEditor* editor, int bits)
{
    return (int(editor->animationTypes()) & bits) != 0;
}

bool hasObjectType(BaseEditor* editor, int bits)
{
    return (int(editor->objectType()) & bits) != 0;
}

// Decides which objects go without the Fill and Stroke groups. Chat (211) and clock (212) lie just
// past the range and so keep them, while scrolling text (213) is named on its own.
bool isMediaKind(int kind)
{
    return kind == KindMedia || kind == KindSvg || (kind >= KindVideoCapture && kind <= KindWebBrowser) ||
           kind == KindScrollText;
}

SceneManager* document()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    return library ? library->sceneManager() : nullptr;
}

// A case-sensitive substring test: a label matches when it holds one of the texts anywhere, so
// "Color::Fill" matches "Fill" but not "fill".
bool containsAny(const QString& label, std::initializer_list<const char*> texts)
{
    for (const char* text : texts)
        if (label.contains(QLatin1String(text)))
            return true;
    return false;
}

} // namespace

PropertyView::PropertyView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PropertyView"));
    resize(341, 498);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_3"));
    layout->setSpacing(0);
    layout->setContentsMargins(1, 0, 0, 2);
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    layout->addWidget(m_stack);
    // The order of the two calls fixes the stack indices used throughout: 0 is the object page, 1
    // is the scene page with background and camera.
    m_mainPanel = buildPage(QStringLiteral("1"), QStringLiteral("propertyScrollArea"),
                            QStringLiteral("scrollAreaWidgetContents"), QStringLiteral("mainPanel"));
    m_backgroundPanel = buildPage(QStringLiteral("2"), QStringLiteral("backgroundScrollArea"),
                                  QStringLiteral("scrollAreaWidgetContents_2"), QStringLiteral("backgroundPanel"));
    m_stack->setCurrentIndex(0);

    m_transform = new TransformUi(this);
    m_property = new PropertyUi(this);
    m_fill = new FillUi(this);
    m_stroke = new StrokeUi(this);
    m_blending = new BlendingUi(this);
    m_mask = new MaskUi(this);
    m_crop = new CropUi(this);
    m_layerEffect = new LayerEffectUi(this);
    m_background = new BackgroundUi(this);
    m_camera = new KinetUi(this);
    m_transition = new TransitionUi(this);
    m_safeArea = new SafeAreaUi(this);

    // The translated title given here is also what group() compares with, so a lookup has to pass
    // the same translated text.
    m_transformGroup = addGroup(m_mainPanel, tr("Transform"), m_transform);
    m_propertyGroup = addGroup(m_mainPanel, tr("Property"), m_property);
    m_fillGroup = addGroup(m_mainPanel, tr("Fill"), m_fill);
    m_strokeGroup = addGroup(m_mainPanel, tr("Stroke"), m_stroke);
    m_blendingGroup = addGroup(m_mainPanel, tr("Blending"), m_blending);
    m_maskGroup = addGroup(m_mainPanel, tr("Mask"), m_mask);
    m_cropGroup = addGroup(m_mainPanel, tr("Crop"), m_crop);
    m_layerEffectGroup = addGroup(m_mainPanel, tr("Layer Effect"), m_layerEffect);
    m_cameraGroup = addGroup(m_backgroundPanel, tr("Kinet"), m_camera);
    m_transitionGroup = addGroup(m_backgroundPanel, tr("Transition"), m_transition);
    m_safeAreaGroup = addGroup(m_backgroundPanel, tr("Safe Area"), m_safeArea);
    m_backgroundGroup = addGroup(m_backgroundPanel, tr("Background"), m_background);
    m_mainPanel->addStretch();
    m_backgroundPanel->addStretch();
    adjustSize();
}

PropertyView::~PropertyView()
{
    release();
}

// Takes the panel out of everything that could still call it: the object-state event and the
// presented object's property set. The flag and the pointer are cleared along the way, so a second
// call, such as the one from the destructor, finds nothing left to do.
void PropertyView::release()
{
    if (m_subscribed)
        if (EventManager* events = EventManager::instance())
            events->disconnectEvent(EventManager::OBJECT_STATE, this);
    m_subscribed = false;
    // m_editor has to be alive here. forget() sees to that by clearing the pointer when the object
    // reports its destruction.
    if (m_editor)
        m_editor->getProperties()->removeListener(this);
    m_editor = nullptr;
    // The scenes are not touched here: the document that held them may be gone already (a slot's
    // scene player frees its document before the window), and they go with it.
    m_scenes.clear();
}

// Builds one page of the stack as page, scroll area, contents widget and action panel, and returns
// the panel so that groups can be added to it. The suffix only chooses object names; the page's
// index comes from the order of the calls.
ActionPanel* PropertyView::buildPage(const QString& suffix, const QString& scrollName,
                                     const QString& contentsName, const QString& panelName)
{
    auto* page = new Widget(m_stack);
    page->setObjectName(QStringLiteral("page") + suffix);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setObjectName(suffix == QLatin1String("1") ? QStringLiteral("verticalLayout")
                                                           : QStringLiteral("verticalLayout_4"));
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setObjectName(scrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The contents follow the width of the scroll area. With the horizontal bar switched off,
    // anything wider than the view could not be scrolled to.
    scroll->setWidgetResizable(true);
    auto* contents = new Widget();
    contents->setObjectName(contentsName);
    contents->setGeometry(0, 0, 339, 495);
    auto* contentsLayout = new QVBoxLayout(contents);
    contentsLayout->setObjectName(suffix == QLatin1String("1") ? QStringLiteral("verticalLayout_2")
                                                               : QStringLiteral("verticalLayout_5"));
    contentsLayout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new ActionPanel(contents);
    panel->setObjectName(panelName);
    // Limits only the width; 16777215 is Qt's largest widget size and leaves the height free.
    panel->setMaximumSize(330, 16777215);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFrameShadow(QFrame::Raised);
    contentsLayout->addWidget(panel);
    // The scroll area takes ownership of the contents widget, which is why that one is created
    // without a parent.
    scroll->setWidget(contents);
    pageLayout->addWidget(scroll);
    m_stack->addWidget(page);
    return panel;
}

ActionGroup* PropertyView::addGroup(ActionPanel* panel, const QString& title, QWidget* page)
{
    // One icon shared by all groups. Being a local static, it is loaded at the first call, when
    // the application object already exists.
    static const QIcon icon(QStringLiteral("://resources/appicons/collapsible-down.png"));
    ActionGroup* group = panel->createGroup(icon, title, true);
    group->addWidget(page, true, true);
    return group;
}

// Finds a group by its header text and returns null when no header is equal to it.
ActionGroup* PropertyView::group(const QString& title) const
{
    for (ActionGroup* group : {m_transformGroup, m_propertyGroup, m_fillGroup, m_strokeGroup, m_blendingGroup,
                               m_maskGroup, m_cropGroup, m_layerEffectGroup, m_cameraGroup, m_transitionGroup, m_safeAreaGroup,
                               m_backgroundGroup})
        if (group->headerText() == title)
            return group;
    return nullptr;
}

// Connects the panel with its pages in both directions and subscribes to object-state events. It
// is meant to run once: the connections are not guarded, so a second call would deliver each
// signal twice.
void PropertyView::initialize()
{
    // Each page gets its panel pointer before any update signal is connected, so a page's update
    // slot can count on view() being set.
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{m_transform, m_property, m_fill, m_stroke, m_crop,
                                                                   m_blending, m_mask, m_layerEffect, m_camera,
                                                                   m_transition, m_background, m_safeArea})
        page->initialize(this);

    connect(this, &PropertyView::updateTransform, m_transform, &TransformUi::updateTransform);
    connect(this, &PropertyView::updateMedia, m_property, &PropertyUi::updateMedia);
    connect(this, &PropertyView::updateBrowser, m_property, &PropertyUi::updateBrowser);
    connect(this, &PropertyView::updateChat, m_property, &PropertyUi::updateChat);
    connect(this, &PropertyView::updateScreenCapture, m_property, &PropertyUi::updateScreenCapture);
    connect(this, &PropertyView::updateVideoCapture, m_property, &PropertyUi::updateVideoCapture);
    connect(this, &PropertyView::updateAudioCapture, m_property, &PropertyUi::updateAudioCapture);
    connect(this, &PropertyView::updateImage, m_property, &PropertyUi::updateImage);
    connect(this, &PropertyView::updateClip, m_property, &PropertyUi::updateClip);
    connect(this, &PropertyView::updateNdi, m_property, &PropertyUi::updateNdi);
    connect(this, &PropertyView::updateNetStream, m_property, &PropertyUi::updateNetStream);
    connect(this, &PropertyView::updateHlsStream, m_property, &PropertyUi::updateHlsStream);
    connect(this, &PropertyView::updateScrollText, m_property, &PropertyUi::updateScrollText);
    connect(this, &PropertyView::updateClock, m_property, &PropertyUi::updateClock);
    connect(this, &PropertyView::updateText, m_property, &PropertyUi::updateText);
    connect(this, &PropertyView::updateGeometry, m_property, &PropertyUi::updateGeometry);
    connect(this, &PropertyView::updateShape, m_property, &PropertyUi::updateShape);
    connect(this, &PropertyView::updateCrop, m_crop, &CropUi::updateCrop);
    connect(this, &PropertyView::updateBlending, m_blending, &BlendingUi::updateBlending);
    connect(this, &PropertyView::updateMask, m_mask, &MaskUi::updateMask);
    connect(this, &PropertyView::updateFill, m_fill, &FillUi::updateFill);
    connect(this, &PropertyView::updateStroke, m_stroke, &StrokeUi::updateStroke);
    connect(this, &PropertyView::updateLayerEffect, m_layerEffect, &LayerEffectUi::updateLayerEffect);
    connect(this, &PropertyView::updateCamera, m_camera, &KinetUi::updateCamera);
    // The transition settings are the current scene's too: they load with its camera.
    connect(this, &PropertyView::updateCamera, m_transition, &TransitionUi::updateTransition);
    connect(this, &PropertyView::updateBackground, m_background, &BackgroundUi::updateBackground);

    // Only the pages that show an object's values pass keyframe presses on. The camera,
    // transition, background and safe area pages are left out of this list.
    for (PropertyPage* page : std::initializer_list<PropertyPage*>{m_transform, m_property, m_fill, m_stroke, m_crop,
                                                                   m_blending, m_mask, m_layerEffect}) {
        connect(page, &PropertyPage::addKeyframe, this, &PropertyView::addKeyframe);
        connect(page, &PropertyPage::removeKeyframe, this, &PropertyView::removeKeyframe);
        connect(page, &PropertyPage::previousKeyframe, this, &PropertyView::previousKeyframe);
        connect(page, &PropertyPage::nextKeyframe, this, &PropertyView::nextKeyframe);
    }

    // The presented object and the scenes listened to are forgotten when they are destroyed.
    if (EventManager* events = EventManager::instance(); events && !m_subscribed) {
        // The callback is bound to this panel, so it must be disconnected before the panel goes;
        // release() does that when m_subscribed is set.
        events->connectEvent(EventManager::OBJECT_STATE, this, true, nullptr, true, nullptr,
                             event_callback::from<PropertyView, &PropertyView::onObjectState>(this));
        m_subscribed = true;
    }
}

// The objects a keyframe press applies to: none without a presented object, the selected objects
// in place of a multiple selection, otherwise the presented object alone.
QList<BaseEditor*> PropertyView::lastObjects() const
{
    QList<BaseEditor*> objects;
    if (!m_editor)
        return objects;
    if (m_editor->editorType() == EditorMultiSelection) {
        // The cast relies on the editor type tested just above, as there is no run-time check.
        static_cast<MultiSelEditor*>(m_editor)->getSelection(objects, true, false);
        return objects;
    }
    objects << m_editor;
    return objects;
}

// Makes the editor the presented one, decides which groups are visible and has the pages load
// their values. The listener is moved first, so changes to the previous object no longer reach the
// panel. Null stands for "no object" and brings up the current scene's page.
void PropertyView::presentView(BaseEditor* editor)
{
    if (m_editor)
        m_editor->getProperties()->removeListener(this);
    if (!editor) {
        m_editor = nullptr;
        m_stack->setCurrentIndex(1);
        // There may be no document or no current scene. The scene page is then raised all the
        // same, but no values are sent to it.
        SceneManager* scenes = document();
        if (SceneEditor* scene = scenes ? scenes->currentScene() : nullptr) {
            scene->getProperties()->addListener(this);
            // The scene is noted once however often it is presented. The top of this method takes
            // the listener off m_editor only, so a scene stays listened to while an object is
            // shown.
            if (!m_scenes.contains(scene))
                m_scenes << scene;
            emit updateBackground(scene);
            emit updateCamera(scene);
        }
        // With no editor every keyframe button is set to show no key before, at or after the
        // current frame.
        keyframeStatus(nullptr);
        return;
    }
    editor->getProperties()->addListener(this);
    m_editor = editor;
    m_stack->setCurrentIndex(0);
    // The branches for groups and sound clips below may hide these three, so they are shown again
    // for each object before the kind is looked at.
    m_transformGroup->setVisible(true);
    m_blendingGroup->setVisible(true);
    m_layerEffectGroup->setVisible(true);

    const int kind = editor->editorType();
    if (kind == EditorMultiSelection) {
        // For several objects, Fill and Stroke appear as soon as one of them has the channel. One
        // object with only a fill and another with only a stroke bring up both groups.
        const QList<BaseEditor*> objects = lastObjects();
        bool fill = false;
        bool stroke = false;
        for (BaseEditor* object : objects) {
            fill = fill || hasAnimation(object, AnimationFill);
            stroke = stroke || hasAnimation(object, AnimationStroke);
        }
        // The Property and Crop groups hold the settings of a single object and are hidden for a
        // selection.
        m_propertyGroup->setVisible(false);
        m_cropGroup->setVisible(false);
        m_maskGroup->setVisible(true);
        m_fillGroup->setVisible(fill);
        m_strokeGroup->setVisible(stroke);
        // The pages receive the multiple-selection editor itself, not the objects in it.
        emit updateTransform(editor);
        emit updateBlending(editor);
        emit updateMask(editor);
        emit updateFill(editor);
        emit updateStroke(editor);
        emit updateLayerEffect(editor);
        return;
    }

    // Everything starts out visible and the branches below only take groups away, so a kind
    // without a branch, such as a shape or the clock, keeps all five.
    bool property = true, mask = true, crop = true, fill = true, stroke = true;
    // A group of objects keeps Transform, Blending and Layer Effect; in internal mode only
    // Transform is left.
    if (kind == EditorGroup) {
        property = mask = crop = fill = stroke = false;
        LibKinetStudio* library = LibKinetStudio::instance();
        if (library && library->internalMode()) {
            m_blendingGroup->setVisible(false);
            m_layerEffectGroup->setVisible(false);
        }
    } else if (kind == KindClip && static_cast<ClipEditor*>(editor)->mediaType() == MediaTypeAudioFile) {
        // This branch has to come before the media test: a clip's id (206) is in the media range,
        // and there a sound file would keep its mask and crop. The Property group is the only one
        // that remains.
        mask = crop = fill = stroke = false;
        m_transformGroup->setVisible(false);
        m_blendingGroup->setVisible(false);
        m_layerEffectGroup->setVisible(false);
    } else if (kind == KindChat) {
        // every group
    } else if (isMediaKind(kind) || kind == KindClip) {
        fill = stroke = false;
    } else if (kind == KindTransition) {
        property = fill = stroke = false;
    }
    m_propertyGroup->setVisible(property);
    m_maskGroup->setVisible(mask);
    m_cropGroup->setVisible(crop);
    m_fillGroup->setVisible(fill);
    m_strokeGroup->setVisible(stroke);
    // Groups and text objects cannot have their size edited on the transform page.
    m_transform->setSizeEnabled(kind != EditorGroup && kind != KindText);

    // Picks the page inside the Property group by editor type, while the signals below go by the
    // object's type and animation bits.
    chooseItemPage(editor);
    m_stack->setCurrentIndex(0);

    emit updateTransform(editor);
    // These tests are independent and not a chain, because objectType() is a set of bits: an
    // object carrying several of them has each matching part of the Property page loaded.
    if (hasObjectType(editor, ObjectMedia))
        emit updateMedia(editor);
    if (hasObjectType(editor, ObjectWebBrowser))
        emit updateBrowser(editor);
    if (hasObjectType(editor, ObjectChat))
        emit updateChat(editor);
    if (hasObjectType(editor, ObjectScreenCapture | ObjectWindowCapture | ObjectGameCapture))
        emit updateScreenCapture(editor);
    if (hasObjectType(editor, ObjectVideoCapture))
        emit updateVideoCapture(editor);
    if (hasObjectType(editor, ObjectAudioCapture))
        emit updateAudioCapture(editor);
    if (hasObjectType(editor, ObjectImage))
        emit updateImage(editor);
    if (hasObjectType(editor, ObjectClip))
        emit updateClip(editor);
    if (hasObjectType(editor, ObjectNdi))
        emit updateNdi(editor);
    if (hasObjectType(editor, ObjectNetStream))
        emit updateNetStream(editor);
    if (hasObjectType(editor, ObjectHlsStream))
        emit updateHlsStream(editor);
    if (hasObjectType(editor, ObjectScrollText))
        emit updateScrollText(editor);
    if (hasObjectType(editor, ObjectClock))
        emit updateClock(editor);
    // Either channel is enough to load both pages, so an object with only a fill also gets its
    // stroke page refreshed.
    if (hasAnimation(editor, AnimationFill | AnimationStroke)) {
        emit updateFill(editor);
        emit updateStroke(editor);
    }
    if (hasAnimation(editor, AnimationOpacity))
        emit updateBlending(editor);
    if (hasAnimation(editor, AnimationMask))
        emit updateMask(editor);
    if (hasAnimation(editor, AnimationGeometry))
        emit updateGeometry(editor);
    // One of the three shape bits is enough, and a single signal serves rectangles, ellipses and
    // polygons.
    if (hasAnimation(editor, AnimationShapeParameters))
        emit updateShape(editor);
    if (hasAnimation(editor, AnimationTextPreset))
        emit updateText(editor);
    if (hasAnimation(editor, AnimationCrop))
        emit updateCrop(editor);
    if (hasAnimation(editor, AnimationLayerEffect))
        emit updateLayerEffect(editor);
    // Sets the keyframe buttons to the new object's keys; until then they still show the state of
    // the one before.
    keyframeStatus(editor);
}

// Maps the editor type to the one page shown in the Property group. Shapes need a second look: a
// parametric one gets the page with its own parameters, any other the geometry page.
void PropertyView::chooseItemPage(BaseEditor* editor)
{
    const int kind = editor->editorType();
    // An editor that is no ShapeEditor counts as not parametric, since the cast then gives null.
    auto parametric = [editor] {
        auto* shape = dynamic_cast<ShapeEditor*>(editor);
        return shape && shape->parametricShape();
    };
    int group = -1;
    switch (kind) {
    case KindMedia: group = GroupMedia; break;
    case KindSvg:
    case KindShape: group = GroupGeometry; break;
    case KindRectangle: group = parametric() ? GroupRectangle : GroupGeometry; break;
    case KindEllipse: group = parametric() ? GroupEllipse : GroupGeometry; break;
    case KindPolygon:
        if (!parametric()) {
            group = GroupGeometry;
        } else {
            auto* polygon = dynamic_cast<PolygonShapeEditor*>(editor);
            // Stars and polygons share one editor type, so the shape itself has to tell which page
            // applies.
            group = polygon && polygon->starShape() ? GroupStar : GroupPolygon;
        }
        break;
    case KindText: group = GroupText; break;
    case KindWebBrowser: group = GroupWebBrowser; break;
    case KindChat: group = GroupChat; break;
    case KindScreenCapture:
    case KindWindowCapture:
    case KindGameCapture: group = GroupScreenCapture; break;
    case KindVideoCapture: group = GroupVideoCapture; break;
    case KindAudioCapture: group = GroupAudioCapture; break;
    case KindImage: group = GroupImage; break;
    case KindClip: group = GroupClip; break;
    case KindNdi: group = GroupNdi; break;
    case KindNetStream: group = GroupNetStream; break;
    case KindHlsStream: group = GroupHlsStream; break;
    case KindScrollText: group = GroupScrollText; break;
    case KindClock: group = GroupClock; break;
    // A kind without a page leaves the last chosen one in place. For transitions this does not
    // show, as presentView() hides the whole Property group.
    default: return;
    }
    m_property->visibleCheck(PropertyGroup(group));
}

// Turns one property change into the update signal of the page that shows it, so that a change
// does not reload the entire panel. Nothing is sent while m_ignore is set, for a property without
// a definition, or for one whose flag1 is off.
void PropertyView::onPropertyChanged(PropertySet* set, PropertyBase* property)
{
    if (m_ignore || !set || !property || !property->definition || !property->definition->flag1)
        return;
    // The owner of the set is used rather than m_editor, because the panel also listens to scenes,
    // which are never stored in m_editor by the null case of presentView().
    BaseEditor* editor = set->owner;
    if (!editor)
        return;
    const QString& label = property->definition->group;
    // Scene changes end here and never reach the rules below. A fill goes to the background page,
    // and the camera labels go to the camera and, through the same signal, to the transition page.
    if (editor->editorType() == EditorScene) {
        if (label.contains(QLatin1String("fill")))
            emit updateBackground(editor);
        else if (containsAny(label, {"cameraPosition", "cameraRotate", "cameraScale", "cameraIndex"}))
            emit updateCamera(editor);
        return;
    }
    // When a shape starts or stops being parametric, a different item page applies, for example
    // GroupGeometry in place of GroupRectangle. There is no return here, so the rules below still
    // see the label.
    if (label.contains(QLatin1String("parametricShape"))) {
        const int kind = editor->editorType();
        if (kind == KindRectangle || kind == KindEllipse || kind == KindPolygon) {
            chooseItemPage(editor);
            m_stack->setCurrentIndex(0);
        }
    }

    // The first rule whose label matches decides; its condition failing emits nothing.
    struct Rule {
        // Substrings, one of which has to occur in the property's label.
        std::initializer_list<const char*> labels;
        int animation; // 0: no condition
        // The signal sent when the rule applies; then is an optional second one, sent after it.
        void (PropertyView::*signal)(BaseEditor*);
        void (PropertyView::*then)(BaseEditor*);
    };
    const Rule rules[] = {
        {{"Transforms::Size", "Transforms::Position", "Transforms::Rotate", "Transforms::Scale", "Transforms::Shear",
          "Transforms::Anchor"},
         0, &PropertyView::updateTransform, nullptr},
        {{"Color::Fill"}, AnimationFill, &PropertyView::updateFill, nullptr},
        {{"Color::Stroke"}, AnimationStroke, &PropertyView::updateStroke, nullptr},
        {{"Blending::Opacity", "Blending::BlendingMode"}, AnimationOpacity, &PropertyView::updateBlending, nullptr},
        {{"Mask::Feather", "Mask::Mask", "Mask::InvertMask"}, AnimationMask, &PropertyView::updateMask, nullptr},
        {{"Geometry::closedCurve", "Geometry::geometry"}, AnimationGeometry, &PropertyView::updateGeometry, nullptr},
        {{"Shape::Rectangle", "Shape::Ellipse", "Shape::Polygon"}, AnimationShapeParameters,
         &PropertyView::updateShape, nullptr},
        {{"Text::Text", "Text::Cursor"}, AnimationTextPreset, &PropertyView::updateText, nullptr},
        {{"Crop::Crop"}, AnimationCrop, &PropertyView::updateCrop, &PropertyView::updateTransform},
        {{"Effect::Layereffect"}, AnimationLayerEffect, &PropertyView::updateLayerEffect, nullptr},
        {{"VideoCapture::MediaPreset"}, 0, &PropertyView::updateVideoCapture, nullptr},
        {{"Chat::MediaPreset", "Chat::ChatPreset"}, 0, &PropertyView::updateChat, nullptr},
        {{"Clip::MediaPreset"}, 0, &PropertyView::updateClip, nullptr},
        {{"ScreenCapture::MediaPreset", "WindowCapture::MediaPreset", "GameCapture::MediaPreset"}, 0,
         &PropertyView::updateScreenCapture, nullptr},
        {{"Image::MediaPreset"}, 0, &PropertyView::updateImage, nullptr},
        {{"Ndi::MediaPreset"}, 0, &PropertyView::updateNdi, nullptr},
        {{"NetStream::MediaPreset"}, 0, &PropertyView::updateNetStream, nullptr},
        {{"HlsStream::MediaPreset"}, 0, &PropertyView::updateHlsStream, nullptr},
        {{"WebBrowser::MediaPreset"}, 0, &PropertyView::updateBrowser, nullptr},
        {{"Clock::Stop"}, 0, &PropertyView::updateClock, nullptr},
    };
    // For example, a label with "Crop::Crop" on an object that has the crop channel sends
    // updateCrop and then updateTransform. Without that channel the search stops at the rule and
    // sends nothing.
    for (const Rule& rule : rules) {
        if (!containsAny(label, rule.labels))
            continue;
        if (rule.animation && !hasAnimation(editor, rule.animation))
            return;
        // Calls the signal through its member pointer; emit is only a marker, and the call itself
        // activates the signal.
        emit(this->*rule.signal)(editor);
        if (rule.then)
            emit(this->*rule.then)(editor);
        return;
    }
}

// Finds the keyframe buttons for one kind, or for all kinds when type is 0, which no kind uses as
// they start at 303. KeyframeShapeParameter has four buttons, one per parametric shape, and the
// others have one each.
QList<KeyframeButton*> PropertyView::keyButtons(int type) const
{
    struct Button {
        int type;
        QWidget* page;
        const char* name;
    };
    const Button buttons[] = {
        {KeyframeSize, m_transform, "sizeKey"},
        {KeyframePosition, m_transform, "positionKey"},
        {KeyframeRotate, m_transform, "rotateKey"},
        {KeyframeScale, m_transform, "scaleKey"},
        {KeyframeShear, m_transform, "shearKey"},
        {KeyframeAnchor, m_transform, "anchorKey"},
        {KeyframeCrop, m_crop, "cropKey"},
        {KeyframeFill, m_fill, "fillKey"},
        {KeyframeStroke, m_stroke, "strokeKey"},
        {KeyframeTextPreset, m_property, "textKey"},
        {KeyframeOpacity, m_blending, "opacityKey"},
        {KeyframeMask, m_mask, "maskKey"},
        {KeyframeGeometry, m_property, "geometryKey"},
        {KeyframeShapeParameter, m_property, "rectangleKey"},
        {KeyframeShapeParameter, m_property, "ellipseKey"},
        {KeyframeShapeParameter, m_property, "starKey"},
        {KeyframeShapeParameter, m_property, "polygonKey"},
        {KeyframeLayerEffect, m_layerEffect, "layerEffectKey"},
    };
    QList<KeyframeButton*> found;
    for (const Button& button : buttons)
        if (type == 0 || button.type == type)
            if (auto* widget = button.page->findChild<KeyframeButton*>(QLatin1String(button.name)))
                found << widget;
    return found;
}

// Both pages are scrolled back, whichever is showing. The names are those the constructor gives to
// buildPage().
void PropertyView::scrollToTop()
{
    for (const char* name : {"propertyScrollArea", "backgroundScrollArea"})
        if (auto* scroll = findChild<QScrollArea*>(QLatin1String(name)))
            scroll->verticalScrollBar()->setValue(0);
}

// Refreshes every keyframe button; a null editor clears them.
void PropertyView::keyframeStatus(BaseEditor* editor)
{
    for (KeyframeButton* button : keyButtons(0))
        updateKeyframeStatus(editor, button);
}

// Refreshes the buttons of one kind only. Types outside 303 to 317 are ignored, and so is 0, which
// would otherwise mean all buttons in keyButtons().
void PropertyView::keyframeStatus(BaseEditor* editor, int type)
{
    if (type < KeyframeSize || type > KeyframeLayerEffect)
        return;
    for (KeyframeButton* button : keyButtons(type))
        updateKeyframeStatus(editor, button);
}

// Tells the button whether the object has keys of its kind before, at and after the current frame.
// With keys at 10 and 40 and the scene at frame 40, previous and current are true and next is
// false.
void PropertyView::updateKeyframeStatus(BaseEditor* editor, KeyframeButton* button)
{
    bool previous = false, current = false, next = false;
    if (editor) {
        SceneEditor* scene = editor->sceneEditor();
        // The frame is that of the object's own scene; without a scene the keys are compared with
        // frame 0.
        const int frame = scene ? scene->currentSceneFrame() : 0;
        for (BaseLayer* layer : editor->keyframes(button->keyframeType(), true)) {
            auto* key = dynamic_cast<BaseKeyframeEditor*>(layer);
            if (!key)
                continue;
            const int at = key->keyframe();
            previous = previous || at < frame;
            current = current || at == frame;
            next = next || at > frame;
        }
    }
    button->keyframeStatus(previous, current, next);
}

// With a multiple selection every object in it gets a key, not the selection editor.
void PropertyView::addKeyframe(int type)
{
    for (BaseEditor* object : lastObjects())
        object->addKeyframe(type, true);
}

void PropertyView::removeKeyframe(int type)
{
    for (BaseEditor* object : lastObjects())
        object->removeKeyframe(type);
}

void PropertyView::previousKeyframe(int type)
{
    jumpToKeyframe(type, false);
}

void PropertyView::nextKeyframe(int type)
{
    jumpToKeyframe(type, true);
}

// The nearest key of the presented object before (or after) the current frame; frame 0 when
// there is none.
void PropertyView::jumpToKeyframe(int type, bool forward)
{
    if (!m_editor)
        return;
    SceneManager* scenes = document();
    SceneEditor* scene = scenes ? scenes->currentScene() : nullptr;
    // Both comparisons below are strict, so a key exactly at this frame is never the target and
    // repeated presses move on.
    const int frame = scene ? scene->currentSceneFrame() : 0;
    int target = 0;
    bool found = false;
    // The search relies on the keys coming in ascending order. With keys at 10, 40 and 90 and the
    // scene at frame 50, forward stops at the first later key, 90, while backward overwrites the
    // target with 10 and then 40 and so ends at the nearest.
    for (BaseLayer* layer : m_editor->keyframes(type, false)) {
        auto* key = dynamic_cast<BaseKeyframeEditor*>(layer);
        if (!key)
            continue;
        const int at = key->keyframe();
        if (forward && at > frame && !found) {
            target = at;
            found = true;
        } else if (!forward && at < frame) {
            target = at;
        }
    }
    // Each step to the timeline track may be null, as it is without a library instance; the jump
    // is then dropped.
    LibKinetStudio* library = LibKinetStudio::instance();
    ISystemManager* system = library ? library->systemManager() : nullptr;
    IBaseTimeLine* timeline = system ? system->timeLine() : nullptr;
    ITimeLineTrack* track = timeline ? timeline->timeLineTrack() : nullptr;
    if (track)
        track->scrubTo(target, false);
}

// Disables the reset buttons while playing and enables them again afterwards. They are found by
// object name anywhere below the panel, so a new reset button takes part only when its name is
// added to this list.
void PropertyView::playStatus(bool playing)
{
    m_playing = playing;
    for (const char* name : {"rotateReset", "scaleReset", "shearReset", "anchorReset", "rectangleReset",
                             "ellipseReset", "polygonReset", "starReset", "textReset", "opacityReset", "maskReset",
                             "cropReset", "fillReset", "strokeReset", "layerEffectReset"})
        for (QToolButton* button : findChildren<QToolButton*>(QLatin1String(name)))
            button->setEnabled(!playing);
}

// The cast holds because this callback is registered for OBJECT_STATE alone. Of the states, only
// the start of a destruction matters here.
void PropertyView::onObjectState(IEvent* event)
{
    auto* state = static_cast<ObjectStateEvent*>(event);
    if (state->state() == ObjectDestroying && state->object())
        forget(state->object());
}

// Drops the pointers to an object that is being destroyed. The object is only compared by address
// and not called, and one that is neither a noted scene nor the presented object changes nothing.
void PropertyView::forget(BaseEditor* object)
{
    m_scenes.removeAll(object);
    if (m_editor != object)
        return;
    // Cleared at once and not in the deferred step, so that neither presentView() nor release()
    // reaches for the property set of an object that is gone.
    m_editor = nullptr;
    // The scene's pages show in its place; where the object goes under the engine's canvas lock,
    // once the change has let go of it (unless another object's pages came meanwhile).
    const QPointer<PropertyView> self(this);
    // The panel itself may be destroyed before this runs. The guarded pointer is then null and the
    // step does nothing.
    CanvasLock::afterRelease([self] {
        if (self && !self->m_editor)
            self->m_stack->setCurrentIndex(1);
    });
}
