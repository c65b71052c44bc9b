/*
 * Edits a clip's file, its action on finish and the shared source rows. updateObject() fills the
 * controls from the clip with signals blocked; the controls' signals all lead to valueChange(),
 * which compares the page with the clip and, on a difference, writes the preset and the finish
 * action within one undo collection. The finish action spreads further than the rest:
 * clipsOfMedia() searches the open scenes for the clips that share the media id.
 */
#include "app/studio/itempages/ClipProperty.h"

#include "app/studio/itempages/ItemForm.h"
#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/itempages/SourceRows.h"
#include "app/studio/properties/PropertyView.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/ClipEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

using namespace KStudio;

namespace {

constexpr int kKindClip = 206;
// The chooser's file kinds: video files.
constexpr int kVideoKinds = 2;

// Every clip of the open scenes that plays a source of the media id.
QList<ClipEditor*> clipsOfMedia(const QString& mediaId)
{
    QList<ClipEditor*> clips;
    LibKinetStudio* library = LibKinetStudio::instance();
    SceneManager* document = library ? library->sceneManager() : nullptr;
    // Without a library or document the result is an empty list, so the caller's loop simply does
    // nothing.
    if (!document)
        return clips;
    for (SceneEditor* scene : document->sceneList()) {
        if (!scene)
            continue;
        for (BaseLayer* layer : scene->displayChildren()) {
            auto* clip = dynamic_cast<ClipEditor*>(layer);
            // Both tests must pass: the layer has to be a ClipEditor and also report kind 206.
            if (!clip || clip->editorType() != kKindClip)
                continue;
            // A clip may have no source; it is skipped before its preset is read.
            Media* source = clip->media();
            if (source && source->mediaPreset()->mediaInfo()->id == mediaId)
                clips << clip;
        }
    }
    return clips;
}

} // namespace

void Ui_ClipProperty::setupUi(QWidget* page)
{
    const char* context = "ClipProperty";
    clipGroup = sourcerows::pageGroup(page, context, "clipGroup", "gridLayout", &gridLayout, &verticalLayout);
    label_urls = itemform::label(clipGroup, "label_urls");
    label_urls->setText(QCoreApplication::translate(context, "Url:"));
    gridLayout->addWidget(label_urls, 0, 0, 1, 2);
    clipUrl = new ComboFileChooser(clipGroup);
    clipUrl->setObjectName(QStringLiteral("clipUrl"));
    clipUrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gridLayout->addWidget(clipUrl, 0, 2, 1, 5);
    label_finish = itemform::label(clipGroup, "label_finish");
    label_finish->setText(QCoreApplication::translate(context, "Action on Finish:"));
    gridLayout->addWidget(label_finish, 1, 0, 1, 2);
    finishAction = new ComboBox(clipGroup);
    finishAction->setObjectName(QStringLiteral("finishAction"));
    gridLayout->addWidget(finishAction, 1, 2, 1, 5);
    setupSourceRows(clipGroup, gridLayout, {2, 0, 7, 2, 4, 2}, context);
}

ClipProperty::ClipProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void ClipProperty::initialize(PropertyView* view)
{
    m_view = view;
    // The order is part of the data: the index is stored as the clip's finish action and read back
    // as an index, so "Stop" is 1 in both directions. The list is filled before the connections
    // below, because the first entry moves the index from -1 to 0 and would otherwise run
    // valueChange().
    finishAction->addItems({tr("Loop"), tr("Stop"), tr("Remove")});
    clipUrl->setKinds(kVideoKinds);
    connect(clipUrl, &ComboFileChooser::fileNameChanged, this, &ClipProperty::valueChange);
    connect(finishAction, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ClipProperty::valueChange);
    connectSourceRows(this, [this] { valueChange(); });
}

// The source rows belong to the shared form and are blocked through it, so the page's own controls
// and the rows change state together.
void ClipProperty::blockSignal(bool block)
{
    for (QObject* control : std::initializer_list<QObject*>{clipUrl, finishAction})
        control->blockSignals(block);
    blockSourceRows(block);
}

// A null object or one of another kind leaves the page untouched. The signals are unblocked on
// every path, since there is no return in between.
void ClipProperty::updateObject(BaseEditor* object)
{
    blockSignal(true);
    auto* clip = object && object->editorType() == kKindClip ? dynamic_cast<ClipEditor*>(object) : nullptr;
    if (clip) {
        const MediaPreset preset = clip->mediaPreset();
        const QString path = preset.mediaInfo()->url;
        // The chooser is reduced to the clip's own path, so files of clips shown earlier do not
        // pile up in it.
        clipUrl->clear();
        clipUrl->addItems({path});
        clipUrl->setFileName(path);
        finishAction->setCurrentIndex(clip->finishAction());
        showSourceRows(preset);
    }
    blockSignal(false);
}

void ClipProperty::valueChange()
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectClip))
        return;
    auto* clip = dynamic_cast<ClipEditor*>(shown);
    if (!clip)
        return;
    const MediaPreset stored = clip->mediaPreset();
    MediaPreset edited = stored;
    // sender() tells which control changed, so only that part of the preset is edited.
    QObject* from = sender();
    if (from == clipUrl)
        edited.mediaInfo()->url = clipUrl->fileName();
    else
        editSourceRows(from, edited);
    // The finish action is not in the preset, so it is read on each change, whichever control sent
    // it.
    const int action = finishAction->currentIndex();
    // Without a difference there is no undo step. Picking "Loop" for a clip that already loops
    // ends here.
    if (itempage::sameSourceRecords(stored, edited) && clip->finishAction() == action)
        return;
    UndoManager* undo = UndoManager::instance();
    // The collection joins the preset and the finish action of possibly several clips into one
    // step. Without an undo manager the changes are still made. A return added before the matching
    // endCollection() would leave the collection open.
    if (undo)
        undo->beginCollection(clip->name() + QStringLiteral("'s clip change"));
    clip->setMediaPreset(edited);
    // All clips of one media end alike; a clip without a source has nothing to end.
    for (ClipEditor* same : clipsOfMedia(edited.mediaInfo()->id))
        same->setFinishAction(action);
    if (undo)
        undo->endCollection(true, false);
}
