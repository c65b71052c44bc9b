/*
 * Fills one slot's media browser with thumbnails, hands the entry made current to the slot and
 * stores the list. Project entries come in through loadItems on the calling thread; picked or
 * dropped files go through queueLoad, return one by one in appendProbed, and loadFinish closes the
 * pick. Both ways end in endLoad, which raises itemsLoaded; until then currentItemChanged loads
 * nothing into the slot. initModelBinding has to run before reading or writing, since m_layout and
 * m_index choose the section, the file kinds and the MediaGroup.
 */
#include "app/media/MediaListWidget.h"

#include "app/common/SharedTables.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/media/MediaListSteps.h"
#include "app/media/MediaSlider.h"
#include "app/media/MediaTimeSetting.h"
#include "app/media/TransportForm.h"
#include "app/project/ProjectManager.h"
#include "app/studio/library/MovieItem.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/presets/MediaPreset.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"
#include "libwidgets/widgets/small/Menu.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The entry's playing time in seconds, kept beside the entry's path and kind.
constexpr int DurationRole = Qt::UserRole + 64;
} // namespace

void Ui_MediaListWidget::setupUi(QWidget* root)
{
    root->setObjectName(QStringLiteral("MediaListWidget"));
    root->resize(837, 396);
    QVBoxLayout* verticalLayout = TransportForm::setupTop(root, *this);

    listWidget = new ListWidget(root);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setFocusPolicy(Qt::NoFocus);
    listWidget->setContextMenuPolicy(Qt::CustomContextMenu);
    listWidget->setFrameShape(QFrame::NoFrame);
    listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalLayout->addWidget(listWidget);
    verticalLayout->addWidget(TransportForm::setupTransportBar(root, *this));
}

void Ui_MediaListWidget::retranslateUi(QWidget*)
{
    TransportForm::translate(*this, "MediaListWidget");
}

void Ui_MediaListWidget::setToolTips()
{
    TransportForm::setToolTips(*this, "MediaListWidget");
}

// Connects what does not depend on the slot; initModelBinding adds the rest. setupUi comes first
// because it fills the form pointers used here.
MediaListWidget::MediaListWidget(QWidget* parent) : QWidget(parent), ui(new Ui_MediaListWidget)
{
    ui->setupUi(this);
    ui->retranslateUi(this);
    // The window's splitters share their room by their own settings, not by the browser's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    ListWidget* list = ui->listWidget;
    MediaListSteps::setupThumbnailGrid(list, thumbnailSize);

    connect(ui->multiSelect, &QToolButton::toggled, this, &MediaListWidget::selectModeChange);
    connect(ui->lineEdit, &QLineEdit::textChanged, this, &MediaListWidget::textFilterChanged);
    connect(list, &QListWidget::currentItemChanged, this, &MediaListWidget::currentItemChanged);
    connect(list, &QWidget::customContextMenuRequested, this, &MediaListWidget::showContextMenu);
    connect(list, &QListWidget::itemClicked, this, &MediaListWidget::itemClick);
    connect(list, &ListWidget::dragDropFiles, this, [this](const QStringList& files) { loadMedia(files, 0); });
    connect(ui->importMedia, &QToolButton::clicked, this, &MediaListWidget::importMedia);
    RangeSlider* slider = ui->positionSlider->slider();
    connect(slider, &RangeSlider::mainValueChanged, this, &MediaListWidget::positionChange);
    connect(slider, &RangeSlider::mousePressed, this, &MediaListWidget::sliderPress);
    connect(ui->previousFrame, &QToolButton::clicked, this, &MediaListWidget::previousFrame);
    connect(ui->nextFrame, &QToolButton::clicked, this, &MediaListWidget::nextFrame);
    connect(list, &ListWidget::itemMoved, this, &MediaListWidget::itemMove);
    connect(&loads, &ThumbnailQueue::fileRead, this, &MediaListWidget::appendProbed);
    connect(&loads, &ThumbnailQueue::pickRead, this, &MediaListWidget::loadFinish);
}

MediaListWidget::~MediaListWidget()
{
    // A file still being read is not waited for.
    loads.letGo();
    // Frees the struct of pointers alone; the list widget is a child of this widget and goes with
    // it in the QWidget destructor.
    delete ui;
}

QListWidget* MediaListWidget::listWidget() const
{
    return ui->listWidget;
}

MediaSlider* MediaListWidget::mediaSlider() const
{
    return ui->positionSlider;
}

void MediaListWidget::initModelBinding(int layout, int index)
{
    ui->listWidget->setLayoutType(layout, index);
    m_layout = layout;
    m_index = index;
    if (ModelManager* model = ModelManager::instance())
        if (Variant* select = model->variant(CommandType::MediaSelect, layout, index)) {
            // The list and the slot's select value drive each other: a selected row is stored in
            // the value, and a changed value comes back through currentRowChange. A second call
            // would add the connections again, so bind a browser once.
            connect(ui->listWidget, &ListWidget::itemSelectionChanged, select,
                    static_cast<void (Variant::*)(int)>(&Variant::setValue));
            connect(select, static_cast<void (Variant::*)(int)>(&Variant::valueChanged), this,
                    &MediaListWidget::currentRowChange);
        }
    TransportForm::bindValues(*ui, layout, index);
    if (MediaManager* media = MediaManager::instance())
        if (MediaGroup* group = media->itemOfType(layout, index)) {
            // Two connections are needed because MediaSlider::positionChange moves the handle
            // without a signal and so cannot refresh the times. Being queued, both run later from
            // the event loop and not inside the group's emit.
            connect(group, &MediaGroup::positionChanged, ui->positionSlider, &MediaSlider::positionChange,
                    Qt::QueuedConnection);
            connect(group, &MediaGroup::positionChanged, ui->positionSlider, &MediaSlider::mainValueChange,
                    Qt::QueuedConnection);
        }
    // The widgets an audio browser goes without are hidden, not deleted, so the form's pointers
    // and the constructor's connections stay valid.
    if (layout == LayoutType::Audio) {
        ui->previousFrame->hide();
        ui->nextFrame->hide();
        ui->autoplayContainer->hide();
        ui->autoTransition->hide();
    }
    ui->setToolTips();
}

QString MediaListWidget::displayName() const
{
    return ModelManager::DisplayLayoutName(m_layout, m_index, true, true);
}

QStringList MediaListWidget::kindExtensions() const
{
    if (m_layout == LayoutType::Clip)
        return VideoFileExtensionList;
    if (m_layout == LayoutType::Still)
        return ImageFileExtensionList;
    if (m_layout == LayoutType::Audio)
        return AudioFileExtensionList;
    return QStringList();
}

QStringList MediaListWidget::mediaOfKind(const QStringList& files) const
{
    const QStringList extensions = kindExtensions();
    QStringList kept;
    // The suffix is what follows the last dot, so "a.final.MP4" is looked up as "mp4"; the
    // extension lists have to be in lower case. Order and duplicates are kept.
    for (const QString& file : files)
        if (extensions.contains(QFileInfo(file).suffix().toLower()))
            kept << file;
    return kept;
}

QJsonArray MediaListWidget::read() const
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return QJsonArray();
    if (project->isDemoProject()) {
        // The folder name is joined to demoPath without a separator, so demoPath has to bring its
        // own. Folders count from 1: clip index 0 reads "clip 1". Stills get 5 seconds, the other
        // kinds 0, which loadItem takes as no set time.
        const QString demo = project->contentsSettings()->demoPath;
        QString folder;
        double number = 0;
        if (m_layout == LayoutType::Clip)
            folder = demo + QString("%1 %2").arg("clip").arg(m_index + 1);
        else if (m_layout == LayoutType::Still) {
            folder = demo + QString("%1 %2").arg("stil").arg(m_index + 1);
            number = 5;
        } else if (m_layout == LayoutType::Audio)
            folder = demo + "audio";
        QJsonArray elements;
        if (folder.isEmpty())
            return elements;
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& file : files)
            elements.append(QJsonObject{{file.absoluteFilePath(), number}});
        return elements;
    }
    return MediaListSteps::readSection(displayName());
}

// Counts the elements of a fresh read(), not the rows shown, so it can be asked before loadItems
// has run.
int MediaListWidget::itemCount() const
{
    return read().size();
}

// Appends to the rows already there, so clearItems has to come first for a fresh list. A refused
// file still counts as a step in loaded, and endLoad then writes the section without it.
bool MediaListWidget::loadItems()
{
    ui->positionSlider->initialize();
    const QJsonArray elements = read();
    for (const QJsonValue& element : elements) {
        const QVariantMap map = element.toObject().toVariantMap();
        // firstKey() and first() need a non-empty map, so an element that is no object, or an
        // empty one, is passed over.
        if (map.isEmpty())
            continue;
        const QString path = map.firstKey();
        loadItem(path, map.first().toDouble());
        emit loaded(m_layout, 1);
    }
    endLoad(true);
    return true;
}

// The running pick is let go before the list is emptied. The flag falls before clear(), which can
// change the current item, so that this change loads nothing into the slot. The stored section is
// not written here.
void MediaListWidget::clearItems()
{
    loads.letGo();
    itemsLoaded = false;
    ui->positionSlider->deInitialize();
    ui->listWidget->clear();
    ui->play->setChecked(false);
}

// A null item and an entry without a set time both give 10 seconds. write() stores that figure for
// stills, so after a reload the 10 has become a set time.
double MediaListWidget::itemDuration(const QListWidgetItem* item)
{
    const QVariant value = item ? item->data(DurationRole) : QVariant();
    return value.isValid() ? value.toDouble() : 10.0;
}

void MediaListWidget::setItemDuration(QListWidgetItem* item, double seconds)
{
    if (item)
        item->setData(DurationRole, seconds);
}

// Either outcome ends in loaded, so a count of steps stays right when files are refused. addItem
// gives the item to the list. Nothing is stored here; loadFinish writes once for the whole pick.
void MediaListWidget::appendProbed(const ThumbnailQueue::File& file, bool ok, const MovieItem::Thumbnail& thumbnail,
                                   quint64 pick)
{
    if (ok) {
        auto* item = new MovieItem;
        item->setThumbnail(file.path, thumbnail, thumbnailSize, ui->listWidget->font());
        ui->listWidget->addItem(item);
        // queueLoad passes a time of 0, so a picked or dropped still gets none of its own and
        // counts as 10 seconds in itemDuration.
        if (file.duration > 0 && item->kind() == MovieItem::Image)
            setItemDuration(item, file.duration);
    } else {
        if (ProgramWindow* window = ProgramWindow::instance())
            window->reportFileRefused(file.path, thumbnail.error, ProgramWindow::FileAttempt::Import, pick);
        if (MediaManager* media = MediaManager::instance())
            media->removeEffectSetting(m_layout, m_index, file.path);
    }
    emit loaded(m_layout, 1);
}

// Does the work of appendProbed on the calling thread, which waits for the file. On failure the
// item is not yet in the list and has to be deleted here; after addItem the list owns it.
bool MediaListWidget::loadItem(const QString& path, double duration)
{
    auto* item = new MovieItem;
    QString why;
    if (!item->loadThumbnail(path, nullptr, thumbnailSize, ui->listWidget->font(), &why)) {
        delete item;
        if (ProgramWindow* window = ProgramWindow::instance())
            window->reportFileRefused(path, why, ProgramWindow::FileAttempt::Reading);
        if (MediaManager* media = MediaManager::instance())
            media->removeEffectSetting(m_layout, m_index, path);
        return false;
    }
    ui->listWidget->addItem(item);
    if (duration > 0 && item->kind() == MovieItem::Image)
        setItemDuration(item, duration);
    return true;
}

void MediaListWidget::endLoad(bool writing)
{
    itemsLoaded = true;
    if (writing)
        write();
}

// Elements follow the rows from top to bottom, and a path may occur twice, since each row gets its
// own object. A still of 7.5 seconds is stored as {path: 7.5}; other kinds store 0. The cast
// relies on rows being MovieItem objects, as both loading methods add.
void MediaListWidget::write()
{
    QJsonArray elements;
    for (int row = 0; row < ui->listWidget->count(); ++row) {
        auto* item = static_cast<MovieItem*>(ui->listWidget->item(row));
        if (m_layout == LayoutType::Still)
            elements.append(QJsonObject{{item->mediaPath(), itemDuration(item)}});
        else
            elements.append(QJsonObject{{item->mediaPath(), 0}});
    }
    MediaListSteps::writeSection(displayName(), elements);
}

bool MediaListWidget::isLoading() const
{
    return loads.isReading();
}

namespace {
// Where the Open dialog starts: the folder the slot's last file came from, else the user's folder
// of the slot's kind (videos, pictures or music), else the home folder; never the folder the
// program was started in.
QString importFolder(int layout, const QString& remembered)
{
    // A remembered folder that has since been deleted or sits on an absent drive fails isDir() and
    // gives way to the standard one.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QStandardPaths::StandardLocation kind = layout == LayoutType::Audio   ? QStandardPaths::MusicLocation
                                                  : layout == LayoutType::Still ? QStandardPaths::PicturesLocation
                                                                                : QStandardPaths::MoviesLocation;
    const QString standard = QStandardPaths::writableLocation(kind);
    return !standard.isEmpty() && QFileInfo(standard).isDir() ? standard : QDir::homePath();
}
} // namespace

// Unlike loadMedia, this sends no loadRequested and does not pass the files through mediaOfKind:
// the dialog's filter does the choosing by kind, and a file that does not load is refused in
// appendProbed.
void MediaListWidget::importMedia()
{
    QString filter;
    if (m_layout == LayoutType::Audio)
        filter = tr("Audio Files (*.%1)").arg(AudioFileExtensionList.join(" *."));
    else if (m_layout == LayoutType::Still)
        filter = tr("Image Files (*.%1)").arg(ImageFileExtensionList.join(" *."));
    else if (m_layout == LayoutType::Clip)
        filter = tr("Video Files (*.%1)").arg(VideoFileExtensionList.join(" *."));
    const QString key = displayName() + "_lastMediaPath";
    QSettings settings;
    const QString folder = importFolder(m_layout, settings.value(key).toString());
    const QStringList files =
        QFileDialog::getOpenFileNames(this, QString(), folder, filter, nullptr, QFileDialog::HideNameFilterDetails);
    if (files.isEmpty())
        return;
    settings.setValue(key, QFileInfo(files.first()).path());
    // A pick made while the files of another are read follows them: every file of both is
    // read, and this thread never waits for a file that is slow to read.
    queueLoad(files, 0);
}

void MediaListWidget::loadMedia(const QStringList& files, int waitMs)
{
    if (files.isEmpty())
        return;
    const QStringList kept = mediaOfKind(files);
    if (kept.isEmpty())
        return;
    emit loadRequested(kept, waitMs);
    // The files of one call (a drop, a folder's new files) are one pick.
    queueLoad(kept, qMax(0, waitMs));
}

void MediaListWidget::queueLoad(const QStringList& files, int waitMs)
{
    // One pick at a time: one that comes while another runs (or waits) follows it, instead of
    // blocking this thread until the running one has probed its files.
    ThumbnailQueue::Pick pick{{}, waitMs, ProgramWindow::newFilePick()};
    // The files share the pick's one number, which comes back in appendProbed; the 0 is a playing
    // time not yet set.
    for (const QString& file : files)
        pick.files.append({file, 0});
    loads.queue(pick);
}

// endLoad has to come first: it raises itemsLoaded, without which currentItemChanged would ignore
// the row made current below. So a first pick into an empty browser also loads its first row into
// the slot, while a later pick leaves an existing current entry alone.
void MediaListWidget::loadFinish()
{
    endLoad(true);
    QListWidget* list = ui->listWidget;
    if (!list->currentItem() && list->count() > 0)
        list->setCurrentRow(0);
}

// Does nothing while the list is first being filled, nor in multi-selection, where moving through
// the rows marks entries and the slot keeps its source.
void MediaListWidget::currentItemChanged(QListWidgetItem* current, QListWidgetItem*)
{
    if (!current || !itemsLoaded || ui->listWidget->selectionMode() != QAbstractItemView::SingleSelection)
        return;
    ProjectManager* project = ProjectManager::instance();
    MediaManager* media = MediaManager::instance();
    if (!project || !media)
        return;
    auto* item = static_cast<MovieItem*>(current);
    // The preset starts from the project's and takes kind, time and path from the entry. It lives
    // on the stack, so the pointer given to setMedia is valid during that call only.
    MediaPreset preset(*project->projectPreset());
    preset.mediaInfo()->kind = item->kind();
    preset.mediaInfo()->duration = itemDuration(item);
    SourcePath::set(preset, item->mediaPath());
    media->setMedia(m_layout, m_index, &preset);
}

void MediaListWidget::currentRowChange(int row)
{
    MediaListSteps::selectRow(ui->listWidget, row);
}

void MediaListWidget::positionChange(int value)
{
    if (MediaManager* media = MediaManager::instance())
        media->seeking(m_layout, m_index, value);
}

// Playback stops when the slider is pressed; otherwise incoming positions would pull the handle
// away from the pointer.
void MediaListWidget::sliderPress()
{
    if (MediaManager* media = MediaManager::instance())
        if (MediaGroup* group = media->itemOfType(m_layout, m_index))
            group->setPlay(false);
}

// With the signals blocked, setMainValue does not reach positionChange and start a second seek.
// The block also keeps the times from refreshing, so mainValueChange is called by hand. The
// earlier block state is put back, not simply cleared, in case a caller had set it.
void MediaListWidget::setStepButtons(int value)
{
    RangeSlider* slider = ui->positionSlider->slider();
    const bool blocked = slider->blockSignals(true);
    slider->setMainValue(value);
    ui->positionSlider->mainValueChange(value);
    slider->blockSignals(blocked);
    if (MediaManager* media = MediaManager::instance())
        if (MediaGroup* group = media->itemOfType(m_layout, m_index)) {
            group->setPlay(false);
            group->setSeekFrame(value, false, false);
        }
}

// Frame 12 goes to 11 and 0 stays at 0. At the limit setStepButtons still runs, so the button
// stops playback there too; nextFrame does the same at the maximum.
void MediaListWidget::previousFrame()
{
    const int main = ui->positionSlider->slider()->mainValue();
    setStepButtons(main > 0 ? main - 1 : 0);
}

void MediaListWidget::nextFrame()
{
    RangeSlider* slider = ui->positionSlider->slider();
    const int main = slider->mainValue();
    setStepButtons(main < slider->maximum() ? main + 1 : slider->maximum());
}

// The list takes no focus itself (Qt::NoFocus), so a click on an entry hands the keyboard to the
// position slider.
void MediaListWidget::itemClick(QListWidgetItem*)
{
    ui->positionSlider->slider()->setFocus(Qt::OtherFocusReason);
}

void MediaListWidget::textFilterChanged(const QString& text)
{
    MediaListSteps::filterItems(ui->listWidget, text);
}

void MediaListWidget::selectModeChange(bool value)
{
    MediaListSteps::setMultiSelect(ui->listWidget, ui->controlContainer, value, rememberedPath);
}

MovieItem* MediaListWidget::findItem(const QString& path) const
{
    return MediaListSteps::findItem(ui->listWidget, path);
}

void MediaListWidget::itemMove(QListWidgetItem* src, QListWidgetItem* dst)
{
    if (MediaListSteps::moveItem(ui->listWidget, src, dst, MediaListSteps::selectionValue(m_layout, m_index)))
        write();
}

void MediaListWidget::showContextMenu(const QPoint& pos)
{
    QListWidget* list = ui->listWidget;
    if (list->count() == 0 || !list->itemAt(pos))
        return;
    const bool single = list->selectionMode() == QAbstractItemView::SingleSelection;
    const bool selected = !list->selectedItems().isEmpty();
    Menu menu(this);
    menu.setTitle(tr("Context menu"));
    QAction* edit = nullptr;
    QAction* selectAll = nullptr;
    QAction* unselectAll = nullptr;
    QAction* duration = nullptr;
    if (single && m_layout != LayoutType::Audio)
        edit = menu.addAction(tr("Edit"));
    menu.addSeparator();
    if (!single) {
        selectAll = menu.addAction(tr("Select All"));
        unselectAll = menu.addAction(tr("Unselect All"));
        menu.addSeparator();
    }
    if (m_layout == LayoutType::Still) {
        duration = menu.addAction(tr("Duration"));
        duration->setEnabled(selected);
        menu.addSeparator();
    }
    QAction* remove = menu.addAction(tr("Remove"));
    remove->setEnabled(selected);
    QAction* chosen = menu.exec(list->mapToGlobal(pos));
    // A dismissed menu gives null, and actions that were not offered are null as well. Without
    // this return, dismissing the menu in single selection would match selectAll below and run its
    // branch.
    if (!chosen)
        return;
    if (chosen == selectAll || chosen == unselectAll) {
        MediaListSteps::selectAllQuietly(list, chosen == selectAll);
    } else if (chosen == edit) {
        if (ProgramWindow* window = ProgramWindow::instance())
            window->showConfig(m_layout, m_index, 0);
    } else if (chosen == duration) {
        durationOfSelected();
    } else if (chosen == remove) {
        removeSelected();
    }
}

void MediaListWidget::durationOfSelected()
{
    MediaManager* media = MediaManager::instance();
    MediaGroup* group = media ? media->itemOfType(m_layout, m_index) : nullptr;
    if (MediaListSteps::askDuration(this, group, ui->listWidget->selectedItems()))
        write();
}

void MediaListWidget::removeSelected()
{
    if (!MediaListSteps::confirmRemove(this, "MediaListWidget"))
        return;
    QListWidget* list = ui->listWidget;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // The paths are taken before qDeleteAll, since the items are gone afterwards and the check
    // against rememberedPath still needs them.
    const QStringList paths = MediaListSteps::pathsOf(selected);
    MediaManager* media = MediaManager::instance();
    if (media)
        for (const QString& path : qAsConst(paths))
            media->removeEffectSetting(m_layout, m_index, path);
    // Deleting an item also takes its row out of the list. If it was the current one in single
    // selection, Qt makes a remaining neighbour current, and currentItemChanged loads that file.
    qDeleteAll(selected);
    // The slot is emptied when no entry is left or when the remembered file is among those
    // removed, compared without regard to case.
    if (list->count() == 0 || paths.contains(rememberedPath, Qt::CaseInsensitive)) {
        if (media)
            media->setMedia(m_layout, m_index, nullptr);
        MediaListSteps::clearCurrentQuietly(list);
    }
    ui->play->setChecked(false);
    write();
}

