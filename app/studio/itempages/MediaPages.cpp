/*
 * Shows an image object's file in a chooser and writes a newly picked one back to the object.
 * updateObject fills the chooser with signals blocked; a pick arrives in imageChange, which
 * resolves the path, compares it with the stored one and sets the changed preset inside an undo
 * collection. initialize has to run before that, as it supplies the view and makes the connection.
 * The media page has the same outline, but its slots are empty.
 */
#include "app/studio/itempages/MediaPages.h"

#include "app/studio/itempages/ItemForm.h"
#include "app/studio/itempages/ItemPageSupport.h"
#include "app/studio/properties/PackageResources.h"
#include "app/studio/properties/PropertyView.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/media/ImageEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace KStudio;

namespace {

constexpr int kKindImage = 205;
// The chooser's file kinds: pictures.
constexpr int kPictureKinds = 1;

} // namespace

void Ui_ImageProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("ImageProperty"));
    page->resize(400, 22);
    imageGroup = itemform::groupWithGrid(page, "imageGroup", "gridLayout_6", &gridLayout_6);
    label_31 = itemform::label(imageGroup, "label_31");
    label_31->setMinimumWidth(100);
    gridLayout_6->addWidget(label_31, 1, 0, Qt::AlignRight | Qt::AlignVCenter);
    imageUrl = new ComboFileChooser(imageGroup);
    imageUrl->setObjectName(QStringLiteral("imageUrl"));
    imageUrl->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    gridLayout_6->addWidget(imageUrl, 1, 1);
    // The chooser's column takes the spare width and the label keeps its own.
    gridLayout_6->setColumnStretch(1, 1);
    label_31->setText(QCoreApplication::translate("ImageProperty", "Url:"));
}

void Ui_MediaProperty::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("MediaProperty"));
    page->resize(366, 32);
    auto* column = new QVBoxLayout(page);
    column->setObjectName(QStringLiteral("verticalLayout"));
    // Clears three margins and keeps the bottom one that the style gave the new layout.
    column->setContentsMargins(0, 0, 0, column->contentsMargins().bottom());
    mediaGroup = new QWidget(page);
    mediaGroup->setObjectName(QStringLiteral("mediaGroup"));
    column->addWidget(mediaGroup);
    horizontalLayout_2 = new QHBoxLayout(mediaGroup);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // Here the left and right margins of the style stay and the vertical ones go.
    const QMargins margins = horizontalLayout_2->contentsMargins();
    horizontalLayout_2->setContentsMargins(margins.left(), 0, margins.right(), 0);
    label_17 = itemform::label(mediaGroup, "label_17");
    textureUrl = new ComboFileChooser(mediaGroup);
    textureUrl->setObjectName(QStringLiteral("textureUrl"));
    horizontalLayout_2->addWidget(label_17);
    horizontalLayout_2->addWidget(textureUrl, 1);
    label_17->setText(QCoreApplication::translate("MediaProperty", "Url:"));
}

ImageProperty::ImageProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void ImageProperty::initialize(PropertyView* view)
{
    m_view = view;
    imageUrl->setKinds(kPictureKinds);
    connect(imageUrl, &ComboFileChooser::fileNameChanged, this, &ImageProperty::imageChange);
}

void ImageProperty::blockSignal(bool block)
{
    imageUrl->blockSignals(block);
}

void ImageProperty::updateObject(BaseEditor* object)
{
    // Without the block, a change signalled by the chooser while it is being filled would reach
    // imageChange as if the user had picked a file.
    blockSignal(true);
    auto* image = object && object->editorType() == kKindImage ? dynamic_cast<ImageEditor*>(object) : nullptr;
    if (image) {
        const QString path = image->mediaPreset().mediaInfo()->url;
        // The list is rebuilt to hold just the object's present file, so paths of an object shown
        // earlier do not stay behind.
        imageUrl->clear();
        imageUrl->addItems({path});
        imageUrl->setFileName(path);
    }
    blockSignal(false);
}

// Works on the object the view holds at the time of the pick, and leaves when that is not an
// image.
void ImageProperty::imageChange(const QString& picked)
{
    BaseEditor* shown = m_view ? m_view->lastObject() : nullptr;
    if (!itempage::hasObjectType(shown, ObjectImage))
        return;
    auto* image = dynamic_cast<ImageEditor*>(shown);
    if (!image)
        return;
    const PackageResources package;
    const QString path = package.resolve(picked, false);
    MediaPreset preset = image->mediaPreset();
    // The comparison uses the resolved path, the one that would be stored. Picking the file
    // already in use returns before a collection is opened and so adds no undo step.
    if (preset.mediaInfo()->url == path)
        return;
    // There may be no undo manager; the picture is then still changed, only without a collection
    // around it.
    UndoManager* undo = UndoManager::instance();
    if (undo)
        undo->beginCollection(image->name() + QStringLiteral("'s image change"));
    preset.mediaInfo()->url = path;
    image->setMediaPreset(preset);
    // Closes the collection opened above. A return added between the two calls would leave it
    // open.
    if (undo)
        undo->endCollection(true, false);
}

MediaProperty::MediaProperty(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

void MediaProperty::initialize(PropertyView* view)
{
    m_view = view;
    // Connected like the image page's chooser, but urlChange has an empty body, so a pick leaves
    // the object alone.
    connect(textureUrl, &ComboFileChooser::fileNameChanged, this, &MediaProperty::urlChange);
}

void MediaProperty::blockSignal(bool block)
{
    textureUrl->blockSignals(block);
}
