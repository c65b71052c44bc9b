/*
 * Holds one item page per kind of object in a single column and shows at most one of them. setupUi
 * creates the pages, pages() fixes their order, and visibleCheck and itemPage index that order by
 * group number. The constructor prepares the key and reset buttons and hides the pages; initialize
 * must follow, to hand the panel to each page and connect the resets. The update slots pass an
 * editor to its page without showing that page. reset works out the channel from the pressed
 * button and resets the selected objects in one undo step.
 */
#include "app/studio/propertypages/PropertyUi.h"

#include "app/studio/itempages/CapturePages.h"
#include "app/studio/itempages/ClipProperty.h"
#include "app/studio/itempages/ClockProperty.h"
#include "app/studio/itempages/FontProperty.h"
#include "app/studio/itempages/HlsStreamProperty.h"
#include "app/studio/itempages/MediaPages.h"
#include "app/studio/itempages/NdiProperty.h"
#include "app/studio/itempages/NetStreamProperty.h"
#include "app/studio/itempages/ScrollTextProperty.h"
#include "app/studio/itempages/ShapePages.h"
#include "app/studio/itempages/VideoCaptureProperty.h"
#include "app/studio/itempages/WebPages.h"
#include "app/studio/properties/KeyframeKinds.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/KeyframeButton.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/ChatEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/small/FontComboBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QMutexLocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compared with editorType() in updateShape. A star has no number of its own: it is a polygon
// editor whose starShape() is true.
enum ShapeKind : int { KindRectangle = 104, KindEllipse = 105, KindPolygon = 106 };
constexpr int kWeightBold = 75;
constexpr int kWeightNormal = 50;
// The web page's own reset channel.
constexpr int kBrowserChannel = 0x20000;

template <class Page>
Page* named(Page* page, const char* name)
{
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

// Null when there is no engine. QMutexLocker accepts a null mutex and then locks nothing, so
// reset() still runs.
QMutex* canvasMutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

} // namespace

void Ui_PropertyUi::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("PropertyUi"));
    page->resize(432, 251);
    verticalLayout = new QVBoxLayout(page);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 6, 0, 0);
    mediaGroup = named(new MediaProperty(page), "mediaGroup");
    geometryGroup = named(new GeometryProperty(page), "geometryGroup");
    rectangleGroup = named(new RectangleProperty(page), "rectangleGroup");
    ellipseGroup = named(new EllipseProperty(page), "ellipseGroup");
    polygonGroup = named(new PolygonProperty(page), "polygonGroup");
    starGroup = named(new StarProperty(page), "starGroup");
    fontGroup = named(new FontProperty(page), "fontGroup");
    browserGroup = named(new BrowserProperty(page), "browserGroup");
    chatGroup = named(new ChatProperty(page), "chatGroup");
    screenCaptureGroup = named(new ScreenCaptureProperty(page), "screenCaptureGroup");
    videoCaptureGroup = named(new VideoCaptureProperty(page), "videoCaptureGroup");
    audioCaptureGroup = named(new AudioCaptureProperty(page), "audioCaptureGroup");
    imageGroup = named(new ImageProperty(page), "imageGroup");
    clipGroup = named(new ClipProperty(page), "clipGroup");
    ndiGroup = named(new NdiProperty(page), "ndiGroup");
    netStreamGroup = named(new NetStreamProperty(page), "netStreamGroup");
    hlsStreamGroup = named(new HlsStreamProperty(page), "hlsStreamGroup");
    scrollTextGroup = named(new ScrollTextProperty(page), "scrollTextGroup");
    clockGroup = named(new ClockProperty(page), "clockGroup");
    // pages() copies the member pointers, so it must not be called before all 19 are assigned; an
    // earlier call would put null pointers in the list.
    for (QWidget* item : pages())
        verticalLayout->addWidget(item);
    // The stretch takes the spare height below the pages and so keeps the visible one at the top
    // of the column.
    verticalLayout->addStretch();
}

// The position in this list is the group number: GroupStar is 5, and index 5 is starGroup. A page
// added or moved here needs the matching change in PropertyGroup, or visibleCheck shows the wrong
// page or indexes past the end.
QVector<QWidget*> Ui_PropertyUi::pages() const
{
    return {mediaGroup,         geometryGroup,     rectangleGroup, ellipseGroup, polygonGroup,
            starGroup,          fontGroup,         browserGroup,   chatGroup,    screenCaptureGroup,
            videoCaptureGroup,  audioCaptureGroup, imageGroup,     clipGroup,    ndiGroup,
            netStreamGroup,     hlsStreamGroup,    scrollTextGroup, clockGroup};
}

PropertyUi::PropertyUi(QWidget* parent) : PropertyPage(parent)
{
    setupUi(this);
    // The four shape pages share KeyframeShapeParameter, while geometry and text have kinds of
    // their own. The buttons must be in m_keyButtons before initialize runs, as the base page
    // works on them there.
    const struct {
        KeyframeButton* button;
        int kind;
    } keys[] = {{geometryGroup->geometryKey, KeyframeGeometry},     {rectangleGroup->rectangleKey, KeyframeShapeParameter},
                {ellipseGroup->ellipseKey, KeyframeShapeParameter}, {polygonGroup->polygonKey, KeyframeShapeParameter},
                {starGroup->starKey, KeyframeShapeParameter},       {fontGroup->textKey, KeyframeTextPreset}};
    for (const auto& key : keys) {
        key.button->setKeyframeType(key.kind);
        m_keyButtons << key.button;
    }
    for (QToolButton* reset : {rectangleGroup->rectangleReset, ellipseGroup->ellipseReset, polygonGroup->polygonReset,
                               starGroup->starReset, fontGroup->textReset, browserGroup->browserReset,
                               chatGroup->chatReset})
        reset->setToolTip(tr("Reset"));
    // These four key buttons are not in m_keyButtons and get no keyframe type here, so they are
    // kept out of sight.
    for (QWidget* hidden : std::initializer_list<QWidget*>{chatGroup->chatKey, browserGroup->browserKey,
                                                               screenCaptureGroup->screenCaptureKey,
                                                               videoCaptureGroup->videoCaptureKey})
        hidden->hide();
    // No page is visible until visibleCheck picks one, which agrees with m_current starting at -1.
    for (QWidget* item : pages())
        item->hide();
}

void PropertyUi::initialize(PropertyView* view)
{
    // Stores the panel, hides the six keyframe buttons inside the live program and passes their
    // presses on.
    PropertyPage::initialize(view);
    // All seven buttons lead to the one reset() slot, which tells them apart by sender(). Each
    // call of initialize connects them again, so a second call would run reset() twice per click.
    for (QToolButton* reset : {rectangleGroup->rectangleReset, ellipseGroup->ellipseReset, polygonGroup->polygonReset,
                               starGroup->starReset, fontGroup->textReset, browserGroup->browserReset,
                               chatGroup->chatReset})
        connect(reset, &QToolButton::clicked, this, &PropertyUi::reset);
    audioCaptureGroup->initialize(view);
    browserGroup->initialize(view);
    chatGroup->initialize(view);
    clipGroup->initialize(view);
    clockGroup->initialize(view);
    ellipseGroup->initialize(view);
    fontGroup->initialize(view);
    geometryGroup->initialize(view);
    hlsStreamGroup->initialize(view);
    imageGroup->initialize(view);
    mediaGroup->initialize(view);
    ndiGroup->initialize(view);
    netStreamGroup->initialize(view);
    polygonGroup->initialize(view);
    rectangleGroup->initialize(view);
    screenCaptureGroup->initialize(view);
    scrollTextGroup->initialize(view);
    starGroup->initialize(view);
    videoCaptureGroup->initialize(view);
    browserGroup->webLowLatency->hide();
    screenCaptureGroup->lowLatency->hide();
}

// Everything is hidden first, so a change of group does not leave two pages visible. GroupCount
// (19) or a negative value fails the range test, which leaves the column empty and m_current at
// -1.
void PropertyUi::visibleCheck(PropertyGroup group)
{
    const QVector<QWidget*> items = pages();
    for (QWidget* item : items)
        item->hide();
    m_current = -1;
    if (group >= 0 && group < GroupCount) {
        items[group]->show();
        m_current = group;
    }
}

// QVector::value gives a null pointer for an index outside the list, so callers must expect null
// for GroupCount or a negative group.
QWidget* PropertyUi::itemPage(PropertyGroup group) const
{
    return pages().value(group);
}

// Starts from the family box's current font and overrides size, weight, style and underline; other
// attributes stay as that box gives them.
QFont PropertyUi::font() const
{
    QFont f = fontGroup->fontFamily->currentFont();
    f.setPointSize(fontGroup->fontSize->value());
    f.setWeight(fontGroup->buttonBold->isChecked() ? kWeightBold : kWeightNormal);
    f.setStyle(fontGroup->buttonItalic->isChecked() ? QFont::StyleItalic : QFont::StyleNormal);
    f.setUnderline(fontGroup->buttonUnder->isChecked());
    return f;
}

// The editor goes to the page untested, null included. Of the update slots, only updateShape
// checks it first.
void PropertyUi::updateText(KStudio::BaseEditor* editor)
{
    fontGroup->updateObject(editor);
}

void PropertyUi::updateGeometry(KStudio::BaseEditor* editor)
{
    geometryGroup->updateObject(editor);
}

void PropertyUi::updateShape(KStudio::BaseEditor* editor)
{
    // Needed because editorType() is called on the editor here, before a page receives it.
    if (!editor)
        return;
    switch (editor->editorType()) {
    case KindRectangle:
        rectangleGroup->updateObject(editor);
        break;
    case KindEllipse:
        ellipseGroup->updateObject(editor);
        break;
    case KindPolygon:
        // Stars and polygons share one kind, so the shape itself decides. If the cast fails, the
        // polygon page is used.
        if (auto* polygon = dynamic_cast<KStudio::PolygonShapeEditor*>(editor); polygon && polygon->starShape())
            starGroup->updateObject(editor);
        else
            polygonGroup->updateObject(editor);
        break;
    default:
        break;
    }
}

void PropertyUi::updateMedia(KStudio::BaseEditor* editor)
{
    mediaGroup->updateObject(editor);
}

void PropertyUi::updateImage(KStudio::BaseEditor* editor)
{
    imageGroup->updateObject(editor);
}

void PropertyUi::updateScreenCapture(KStudio::BaseEditor* editor)
{
    screenCaptureGroup->updateObject(editor);
}

void PropertyUi::updateVideoCapture(KStudio::BaseEditor* editor)
{
    videoCaptureGroup->updateObject(editor);
}

void PropertyUi::updateAudioCapture(KStudio::BaseEditor* editor)
{
    audioCaptureGroup->updateObject(editor);
}

void PropertyUi::updateClip(KStudio::BaseEditor* editor)
{
    clipGroup->updateObject(editor);
}

void PropertyUi::updateNetStream(KStudio::BaseEditor* editor)
{
    netStreamGroup->updateObject(editor);
}

void PropertyUi::updateNdi(KStudio::BaseEditor* editor)
{
    ndiGroup->updateObject(editor);
}

void PropertyUi::updateHlsStream(KStudio::BaseEditor* editor)
{
    hlsStreamGroup->updateObject(editor);
}

void PropertyUi::updateBrowser(KStudio::BaseEditor* editor)
{
    browserGroup->updateObject(editor);
}

void PropertyUi::updateChat(KStudio::BaseEditor* editor)
{
    chatGroup->updateObject(editor);
}

void PropertyUi::updateScrollText(KStudio::BaseEditor* editor)
{
    scrollTextGroup->updateObject(editor);
}

void PropertyUi::updateClock(KStudio::BaseEditor* editor)
{
    clockGroup->updateObject(editor);
}

void PropertyUi::reset()
{
    // Held until the function returns, so all the objects are reset under one lock; the early
    // return releases it too.
    QMutexLocker lock(canvasMutex());
    const QList<KStudio::BaseEditor*> objects = m_view ? m_view->lastObjects() : QList<KStudio::BaseEditor*>();
    if (objects.isEmpty())
        return;
    // sender() gives the clicked button only while a signal is running this slot. With no match
    // flag stays 0, and then no node is reset, though each object is still updated inside the undo
    // step.
    QObject* source = sender();
    int flag = 0;
    if (source == rectangleGroup->rectangleReset)
        flag = KStudio::AnimationRectangleParameter;
    else if (source == ellipseGroup->ellipseReset)
        flag = KStudio::AnimationEllipseParameter;
    else if (source == polygonGroup->polygonReset || source == starGroup->starReset)
        flag = KStudio::AnimationPolygonParameter;
    else if (source == fontGroup->textReset)
        flag = KStudio::AnimationTextPreset;
    else if (source == browserGroup->browserReset)
        flag = kBrowserChannel;
    else if (source == chatGroup->chatReset)
        flag = KStudio::ChatEditor::ChatPresetChannel;
    // The text page's reset also gives new text the default style again.
    if (flag == KStudio::AnimationTextPreset)
        KStudio::TextEditor::storeDefaultTextStyle();
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Reset Object"));
    for (KStudio::BaseEditor* object : objects) {
        // Each selected node gets the pressed button's channel, whatever its own kind:
        // rectangleReset with an ellipse also selected passes AnimationRectangleParameter to both.
        // Objects that are not a NodeEditor are only updated.
        if (auto* node = dynamic_cast<KStudio::NodeEditor*>(object); node && flag)
            node->reset(KStudio::AnimationType(flag));
        object->update(QRectF());
    }
    if (undo)
        undo->endCollection(true, false);
}
