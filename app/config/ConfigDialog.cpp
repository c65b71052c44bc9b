/*
 * Builds the settings dialog of one media slot and applies changes to that slot as they are made,
 * with no separate confirm step. The dialog remembers the slot only as m_layoutType and
 * m_layoutIndex, and the handlers look it up again through group(), since it may be absent or hold
 * no media. Loading a slot with setLayoutType() fills the widgets with their signals blocked, so
 * that showing a value does not store it again. Going the other way, the transform, delay and
 * deinterlace handlers put the new value into the slot or its preset and then call
 * rewriteEffects() to save it. Several buttons share a handler, which tells them apart by
 * sender().
 */
#include "app/config/ConfigDialog.h"

#include "app/config/MarkerSlider.h"
#include "app/config/MediaInfoWidget.h"
#include "app/inputs/NotifycationManager.h"
#include "app/config/delay/OutputDelaySlider.h"
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/MediaConfig.h"
#include "app/config/preview/PreviewWidget.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/render/RenderViewGL.h"
#include "app/common/ProgramWindow.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Rounds to the nearest frame: 0.5 s at 25 frames a second is 12.5, which gives 13. Plain
// truncation would turn a product such as 74.9999 into frame 74 instead of 75.
int toFrames(double seconds, double fps)
{
    return int(std::floor(seconds * fps + 0.5));
}

// Adds the new label to labels as well. retranslateUi() gives out the texts by position in that
// list, so the order of these calls decides which text a label gets.
QLabel* gridLabel(QWidget* parent, QList<QLabel*>& labels)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    labels.append(label);
    return label;
}

QToolButton* transportButton(QWidget* parent, const char* name, const char* icon, bool repeat, bool small)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(40, 28);
    b->setIcon(QIcon(QLatin1String(icon)));
    if (small)
        b->setIconSize(QSize(20, 20));
    // While the button is held down, clicked is emitted again and again, 30 ms apart after the
    // initial delay, so holding a frame button keeps stepping.
    if (repeat) {
        b->setAutoRepeat(true);
        b->setAutoRepeatInterval(30);
    }
    return b;
}

// One delay row: label, slider, spin box, "ms" and the reset button.
QWidget* delayRow(QWidget* parent, const char* name, QLabel*& label, Slider*& slider, SpinBox*& spin,
                  QToolButton*& reset, QLabel*& unit)
{
    auto* container = new QWidget(parent);
    container->setObjectName(QLatin1String(name));
    // A click on an empty part of the row takes the focus from the spin box and so ends typing
    // there.
    container->setFocusPolicy(Qt::ClickFocus);
    auto* row = new QHBoxLayout(container);
    row->setContentsMargins(0, 0, 0, 0);
    label = new QLabel(container);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    row->addWidget(label);
    slider = new Slider(Qt::Horizontal, container);
    slider->setRange(0, 5000);
    row->addWidget(slider);
    spin = new SpinBox(container);
    spin->setRange(0, 5000);
    spin->setMaximumWidth(40);
    spin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    row->addWidget(spin);
    unit = new QLabel(container);
    row->addWidget(unit);
    reset = new QToolButton(container);
    reset->setIcon(QIcon(QStringLiteral(":/resources/appicons/refresh.png")));
    reset->setAutoRaise(true);
    row->addWidget(reset);
    // Slider and spin box drive each other. This does not loop, because setting a value that is
    // already there emits no signal: the slider sets the spin box to 120, the spin box sets the
    // slider to 120, and it stops. Handlers therefore need to watch only the slider.
    QObject::connect(slider, QOverload<int>::of(&QSlider::valueChanged), spin, QOverload<int>::of(&QSpinBox::setValue));
    QObject::connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    return container;
}

} // namespace

// Creates the widgets with the dialog as their direct or indirect parent, so Qt deletes them with
// it. The left column holds the source page, transform, delays and media information; the right
// tab holds title, preview, sliders and transport buttons. The texts are set last, in
// retranslateUi(), which needs the buttons and all seven labels to exist.
void Ui_ConfigDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ConfigDialog"));
    dialog->resize(1076, 399);
    horizontalLayout = new QHBoxLayout(dialog);
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    config = new QWidget(dialog);
    config->setObjectName(QStringLiteral("config"));
    config->setFixedWidth(340);
    auto* left = new QVBoxLayout(config);
    stackedWidget = new QStackedWidget(config);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setFixedWidth(340);
    cameraConfig = new CameraConfig(stackedWidget);
    cameraConfig->setObjectName(QStringLiteral("cameraConfig"));
    stackedWidget->addWidget(cameraConfig);
    mediaConfig = new MediaConfig(stackedWidget);
    mediaConfig->setObjectName(QStringLiteral("mediaConfig"));
    stackedWidget->addWidget(mediaConfig);
    // The order of adding fixes the page numbers that setLayoutType() uses: 0 is the camera page,
    // 1 the media page.
    stackedWidget->setCurrentIndex(0);
    left->addWidget(stackedWidget);

    auto* grid = new QGridLayout;
    grid->addWidget(gridLabel(config, labels), 0, 0);
    rotate = new QComboBox(config);
    rotate->setObjectName(QStringLiteral("rotate"));
    // The position in the list is what the slot stores as its rotation: 0 to 3 stand for 0, 90,
    // 180 and 270 degrees. Reordering the entries would change the meaning of stored values.
    rotate->addItems({QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")});
    grid->addWidget(rotate, 0, 1);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    flip = new CheckBox(config);
    flip->setObjectName(QStringLiteral("flip"));
    grid->addWidget(flip, 0, 3);
    grid->addItem(new QSpacerItem(10, 10, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 4);
    auto* line = new QFrame(config);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 0, 1, 6);
    grid->addWidget(gridLabel(config, labels), 2, 0);
    deinterlace = new ComboBox(config);
    deinterlace->setObjectName(QStringLiteral("deinterlace"));
    grid->addWidget(deinterlace, 2, 1, 1, 4);
    QLabel *videoLabel = nullptr, *videoUnit = nullptr, *audioLabel = nullptr, *audioUnit = nullptr;
    videoDelayContainer =
        delayRow(config, "videoDelayContainer", videoLabel, videoDelaySlider, videoDelaySpin, videoDelayReset, videoUnit);
    videoDelaySlider->setObjectName(QStringLiteral("videoDelaySlider"));
    videoDelaySpin->setObjectName(QStringLiteral("videoDelaySpin"));
    videoDelayReset->setObjectName(QStringLiteral("videoDelayReset"));
    grid->addWidget(videoDelayContainer, 3, 0, 1, 5);
    delayLink = new QToolButton(config);
    delayLink->setObjectName(QStringLiteral("delayLink"));
    delayLink->setIcon(QIcon(QStringLiteral(":/resources/appicons/chain.png")));
    delayLink->setCheckable(true);
    // Linked from the start: moving one delay sets the other to the same value until the button is
    // released.
    delayLink->setChecked(true);
    grid->addWidget(delayLink, 3, 5, 2, 1);
    audioDelayContainer =
        delayRow(config, "audioDelayContainer", audioLabel, audioDelaySlider, audioDelaySpin, audioDelayReset, audioUnit);
    audioDelaySlider->setObjectName(QStringLiteral("audioDelaySlider"));
    audioDelaySpin->setObjectName(QStringLiteral("audioDelaySpin"));
    audioDelayReset->setObjectName(QStringLiteral("audioDelayReset"));
    grid->addWidget(audioDelayContainer, 4, 0, 1, 5);
    // The delay labels are added only here, after the rotate and deinterlace labels, and so take
    // positions 2 to 5. The title label, made later, gets position 6. The texts in retranslateUi()
    // follow the same order.
    labels << videoLabel << videoUnit << audioLabel << audioUnit;
    left->addLayout(grid);
    mediaInfo = new MediaInfoWidget(config);
    mediaInfo->setObjectName(QStringLiteral("mediaInfo"));
    left->addWidget(mediaInfo);
    left->addStretch(1);
    horizontalLayout->addWidget(config);

    tabWidget = new TabWidget(dialog);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto* tab = new QWidget(tabWidget);
    tab->setObjectName(QStringLiteral("tab"));
    auto* right = new QVBoxLayout(tab);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(gridLabel(tab, labels));
    // The label just added is the title's; it drops the 100 pixel minimum that gridLabel() gives
    // for lining up the left column.
    labels.last()->setMinimumWidth(0);
    aliasName = new QLineEdit(tab);
    aliasName->setObjectName(QStringLiteral("aliasName"));
    aliasName->setMaxLength(8);
    titleRow->addWidget(aliasName);
    titleRow->addStretch(1);
    right->addLayout(titleRow);
    graphicsView = new PreviewWidget(tab);
    graphicsView->setObjectName(QStringLiteral("graphicsView"));
    graphicsView->setFrameShape(QFrame::NoFrame);
    right->addWidget(graphicsView, 1);
    delaySlider = new OutputDelaySlider(tab);
    delaySlider->setObjectName(QStringLiteral("delaySlider"));
    right->addWidget(delaySlider);
    markerSlider = new MarkerSlider(tab);
    markerSlider->setObjectName(QStringLiteral("markerSlider"));
    right->addWidget(markerSlider);
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(6, 6, 6, 6);
    layoutList = new ComboBox(tab);
    layoutList->setObjectName(QStringLiteral("layoutList"));
    layoutList->setMinimumWidth(120);
    bottom->addWidget(layoutList);
    bottom->addStretch(1);
    playContainer = new QWidget(tab);
    playContainer->setObjectName(QStringLiteral("playContainer"));
    auto* buttons = new QHBoxLayout(playContainer);
    buttons->setSpacing(0);
    buttons->setContentsMargins(0, 0, 0, 0);
    markIn = transportButton(playContainer, "markIn", ":/resources/appicons/markin.png", true, false);
    buttons->addWidget(markIn);
    buttons->addStretch(1);
    startFrame = transportButton(playContainer, "startFrame", ":/resources/appicons/firstframe.png", true, true);
    buttons->addWidget(startFrame);
    previousFrame = transportButton(playContainer, "previousFrame", ":/resources/appicons/previousframe.png", true, true);
    buttons->addWidget(previousFrame);
    play = transportButton(playContainer, "play", ":/resources/appicons/play.png", false, true);
    // The checked state carries the meaning of a click: playChange() reads checked as play and
    // unchecked as pause.
    play->setCheckable(true);
    buttons->addWidget(play);
    nextFrame = transportButton(playContainer, "nextFrame", ":/resources/appicons/nextframe.png", true, true);
    buttons->addWidget(nextFrame);
    endFrame = transportButton(playContainer, "endFrame", ":/resources/appicons/lastframe.png", true, true);
    buttons->addWidget(endFrame);
    buttons->addStretch(1);
    markOut = transportButton(playContainer, "markOut", ":/resources/appicons/markout.png", true, false);
    buttons->addWidget(markOut);
    bottom->addWidget(playContainer);
    bottom->addStretch(1);
    pushButton = new QPushButton(tab);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setMinimumWidth(80);
    // Return in a delay or title field finishes the entry; it does not close the dialog.
    pushButton->setAutoDefault(false);
    bottom->addWidget(pushButton);
    right->addLayout(bottom);
    tabWidget->addTab(tab, QString());
    horizontalLayout->addWidget(tabWidget, 1);
    retranslateUi(dialog);
    QObject::connect(pushButton, &QPushButton::clicked, dialog, &QDialog::accept);
}

void Ui_ConfigDialog::retranslateUi(QDialog*)
{
    // Matched to labels by position, so a label added in setupUi() needs its text at the same
    // place here and a higher limit in the loop.
    const char* texts[] = {"Rotate:", "Deinterlace:", "Video Delay:", "ms", "Audio Delay:", "ms", "Title:"};
    for (int i = 0; i < labels.size() && i < 7; ++i)
        labels[i]->setText(QCoreApplication::translate("ConfigDialog", texts[i]));
    flip->setText(QCoreApplication::translate("ConfigDialog", "Flip"));
    pushButton->setText(QCoreApplication::translate("ConfigDialog", "Close"));
    markIn->setToolTip(QCoreApplication::translate("ConfigDialog", "Mark In"));
    startFrame->setToolTip(QCoreApplication::translate("ConfigDialog", "Start Frame"));
    previousFrame->setToolTip(QCoreApplication::translate("ConfigDialog", "Previous Frame"));
    play->setToolTip(QCoreApplication::translate("ConfigDialog", "Play"));
    nextFrame->setToolTip(QCoreApplication::translate("ConfigDialog", "Next Frame"));
    endFrame->setToolTip(QCoreApplication::translate("ConfigDialog", "End Frame"));
    markOut->setToolTip(QCoreApplication::translate("ConfigDialog", "Mark Out"));
}

// The lists are filled before the handlers are connected. No slot is chosen yet: the dialog shows
// real values only after setLayoutType() has been called with a type and an index.
ConfigDialog::ConfigDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint), ui(new Ui_ConfigDialog)
{
    ui->setupUi(this);
    if (NotifycationManager* notify = NotifycationManager::instance())
        connect(notify, &NotifycationManager::notifycation, this, &ConfigDialog::mediaChanged);
    fillLayoutList();
    ui->layoutList->hide();
    fillDeinterlace();

    connect(ui->layoutList, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            QOverload<int>::of(&ConfigDialog::setLayoutType));
    for (QToolButton* b : {ui->markIn, ui->startFrame, ui->previousFrame, ui->play, ui->nextFrame, ui->endFrame,
                           ui->markOut})
        connect(b, &QToolButton::clicked, this, &ConfigDialog::playChange);
    connect(ui->deinterlace, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfigDialog::deinterlaceChange);
    // A delay's reset button and slider share one handler, which tells them apart by sender(). The
    // spin boxes are not connected here, because delayRow() already ties each to its slider.
    connect(ui->videoDelayReset, &QToolButton::clicked, this, &ConfigDialog::videoDelayChange);
    connect(ui->videoDelaySlider, QOverload<int>::of(&QSlider::valueChanged), this, &ConfigDialog::videoDelayChange);
    connect(ui->audioDelayReset, &QToolButton::clicked, this, &ConfigDialog::audioDelayChange);
    connect(ui->audioDelaySlider, QOverload<int>::of(&QSlider::valueChanged), this, &ConfigDialog::audioDelayChange);
    connect(ui->flip, &QCheckBox::clicked, this, &ConfigDialog::transformChange);
    connect(ui->rotate, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ConfigDialog::transformChange);
    // Connected after transformChange() on purpose of order: Qt runs the slots of a signal in the
    // order of connection, so the slot already has the new flip or rotation when the preview's
    // updateTransform() runs.
    connect(ui->flip, &QCheckBox::clicked, ui->graphicsView, &PreviewWidget::updateTransform);
    connect(ui->rotate, QOverload<int>::of(&QComboBox::currentIndexChanged), ui->graphicsView,
            &PreviewWidget::updateTransform);
    connect(ui->cameraConfig->inputType(), QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ConfigDialog::inputTypeChange);
    connect(ui->aliasName, &QLineEdit::textChanged, this, &ConfigDialog::aliasNameChange);
}

ConfigDialog::~ConfigDialog()
{
    // Frees only the structure holding the pointers; the widgets are children of the dialog and
    // are deleted by Qt.
    delete ui;
}

// Looks the slot up on each call instead of keeping a pointer. The result is null when there is no
// media manager, and callers must also expect a slot without media.
MediaGroup* ConfigDialog::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

// The position in the returned list is the mode number that is stored, so one number has two
// names: mode 1 is "Bob" at 50 frames a second and "Discard" at 25. Exactly 30 still gives the
// second list.
QStringList ConfigDialog::deinterlaceChoices(double frameRate)
{
    // Above 30 frames a second the fields become frames of their own.
    if (frameRate > 30.0)
        return {tr("None"), tr("Bob"), tr("Linear")};
    return {tr("None"), tr("Discard"), tr("Blend")};
}

// Rebuilds the choices for the project's output frame rate, taking 30 when there is no engine.
// Refilling puts the box back on its first entry, so the slot's mode has to be selected again
// afterwards, which loadDelays() does.
void ConfigDialog::fillDeinterlace()
{
    KinetEngine* engine = KinetEngine::instance();
    const double rate = engine ? engine->projectPreset()->videoOutput()->frameRate : 30.0;
    // Clearing and adding entries changes the current index; unblocked, that would run
    // deinterlaceChange() and could overwrite the slot's stored mode.
    const QSignalBlocker blocker(ui->deinterlace);
    ui->deinterlace->clear();
    const QStringList choices = deinterlaceChoices(rate);
    for (int mode = 0; mode < choices.size(); ++mode)
        ui->deinterlace->addItem(choices.at(mode), mode);
}

// Lists camera slots first, then clips, then stills, each group in the manager's order; slots of
// other types are left out. Without a media manager the list stays empty, and setLayoutType()
// tries again later.
void ConfigDialog::fillLayoutList()
{
    const QSignalBlocker blocker(ui->layoutList);
    ui->layoutList->clear();
    MediaManager* inputs = MediaManager::instance();
    if (!inputs)
        return;
    for (int type : {int(LayoutType::Cam), int(LayoutType::Clip), int(LayoutType::Still)})
        for (MediaGroup* group : inputs->mediaItems())
            if (group->layoutType() == type) {
                // Each entry carries its slot as a map with a single pair, type to index. The
                // third clip slot, with index 2, is stored as Clip to 2.
                QMap<int, int> pair;
                pair.insert(type, group->layoutIndex());
                ui->layoutList->addItem(ModelManager::DisplayLayoutNameTr(type, group->layoutIndex(), true, true),
                                        QVariant::fromValue(pair));
            }
}

// Replaces the saved effect settings of the slot's source with the slot's present ones. The new
// value must be in the slot or its preset before this is called, or the old one is saved again.
// Does nothing when the slot has no media.
void ConfigDialog::rewriteEffects()
{
    MediaGroup* slot = group();
    MediaPreset* preset = slot && slot->media() ? slot->mediaPreset() : nullptr;
    MediaManager* inputs = MediaManager::instance();
    if (!preset || !inputs)
        return;
    inputs->removeEffectSetting(m_layoutType, m_layoutIndex, SourcePath::of(*preset));
    slot->saveEffectSetting();
}

// Shows the slot's deinterlace mode and both delays without storing anything. A null slot, or one
// without media, shows the first mode and delays of 0.
void ConfigDialog::loadDelays(MediaGroup* slot)
{
    MediaPreset* preset = slot && slot->media() ? slot->mediaPreset() : nullptr;
    const int mode = preset ? preset->mediaInfo()->deinterlace : 0;
    const int video = preset ? preset->mediaInfo()->videoDelay : 0;
    const int audio = preset ? preset->mediaInfo()->audioDelay : 0;
    {
        const QSignalBlocker blocker(ui->deinterlace);
        // findData() gives -1 for a mode that is not in the list; the box then keeps its present
        // entry and the stored mode is untouched.
        const int entry = ui->deinterlace->findData(mode);
        if (!preset)
            ui->deinterlace->setCurrentIndex(0);
        else if (entry >= 0)
            ui->deinterlace->setCurrentIndex(entry);
    }
    // Slider and spin box are each set by hand because blocking their signals also cuts the tie
    // between them. The blocking matters for linked delays too: with a stored video delay of 200
    // and audio delay of 80, an unblocked video slider would pull the audio delay to 200. A stored
    // value above 5000 is shown as 5000 but not changed.
    for (QWidget* w : {static_cast<QWidget*>(ui->videoDelaySlider), static_cast<QWidget*>(ui->videoDelaySpin)}) {
        const QSignalBlocker blocker(w);
        if (auto* s = qobject_cast<QSlider*>(w))
            s->setValue(video);
        else
            static_cast<QSpinBox*>(w)->setValue(video);
    }
    for (QWidget* w : {static_cast<QWidget*>(ui->audioDelaySlider), static_cast<QWidget*>(ui->audioDelaySpin)}) {
        const QSignalBlocker blocker(w);
        if (auto* s = qobject_cast<QSlider*>(w))
            s->setValue(audio);
        else
            static_cast<QSpinBox*>(w)->setValue(audio);
    }
}

// Turns the whole dialog to another slot. The type and index are set first because group() reads
// them. If no such slot exists, the call ends with the new type and index kept and most widgets
// still showing what they showed before. The tab argument matters only for camera slots, whose
// page receives it.
void ConfigDialog::setLayoutType(int layoutType, int layoutIndex, int tab)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    fillDeinterlace();
    MediaGroup* slot = group();
    if (!slot)
        return;
    // The list is still empty if there was no media manager, or no suitable slot, when the dialog
    // was built.
    if (ui->layoutList->count() == 0)
        fillLayoutList();
    ui->graphicsView->setEnableCrop(slot->media() != nullptr);
    {
        // The field holds at most 8 characters. Without the blocker, a longer title would be cut
        // on display and aliasNameChange() would store the cut text as the slot's title.
        const QSignalBlocker blocker(ui->aliasName);
        ui->aliasName->setText(slot->title());
    }
    if (layoutType == LayoutType::Cam) {
        ui->cameraConfig->setLayoutType(LayoutType::Cam, layoutIndex, tab, ui->graphicsView);
        ui->stackedWidget->setCurrentIndex(0);
    } else if (layoutType == LayoutType::Clip || layoutType == LayoutType::Still) {
        ui->graphicsView->setEnablePtz(false);
        ui->mediaConfig->setLayoutType(layoutType, layoutIndex);
        ui->stackedWidget->setCurrentIndex(1);
    }
    ui->mediaInfo->initLayout(layoutType, layoutIndex);
    ui->graphicsView->initLayout(layoutType, layoutIndex);
    {
        const QSignalBlocker blocker(ui->layoutList);
        for (int i = 0; i < ui->layoutList->count(); ++i) {
            const QMap<int, int> pair = ui->layoutList->itemData(i).value<QMap<int, int>>();
            // An entry of another type yields -1 from value(); the contains() test keeps that from
            // matching a layoutIndex of -1. For clip 2, the entry Still to 2 gives -1 and is
            // passed over, while Clip to 2 is chosen.
            if (pair.value(layoutType, -1) == layoutIndex && pair.contains(layoutType)) {
                ui->layoutList->setCurrentIndex(i);
                break;
            }
        }
    }
    setWindowTitle(ModelManager::DisplayLayoutNameTr(layoutType, layoutIndex, true, true));
    // Transport buttons and markers are for clip slots only, and the buttons show only when a clip
    // is loaded.
    if (layoutType == LayoutType::Clip) {
        setPlayStatus(slot->isPlay());
        ui->playContainer->setVisible(slot->media() != nullptr);
        ui->markerSlider->initLayout(LayoutType::Clip, layoutIndex);
    } else {
        ui->playContainer->hide();
        ui->markerSlider->hide();
    }
    // Hidden for every slot first, then shown again at the end if the media is a delay monitor, so
    // it cannot stay visible from the slot shown before.
    ui->delaySlider->hide();
    // An empty slot gets neutral values, and the call returns before the steps that read the
    // slot's media settings.
    if (!slot->media()) {
        const QSignalBlocker a(ui->rotate), b(ui->flip);
        ui->rotate->setCurrentIndex(0);
        ui->flip->setChecked(false);
        loadDelays(nullptr);
        return;
    }
    {
        const QSignalBlocker a(ui->rotate), b(ui->flip);
        // The box has four entries, so a stored rotation outside 0 to 3 is brought to the nearest
        // one.
        ui->rotate->setCurrentIndex(qBound(0, slot->rotate(), 3));
        ui->flip->setChecked(slot->flip());
    }
    loadDelays(slot);
    // The blockers above also kept rotate and flip from telling the preview, so it is updated by
    // hand.
    ui->graphicsView->updateTransform();
    MediaPreset* preset = slot->mediaPreset();
    if (preset && preset->mediaInfo()->kind == EnumType::MediaDelayMonitor) {
        ui->delaySlider->initLayout(layoutType, layoutIndex);
        ui->delaySlider->show();
    }
}

// Switches to the slot chosen in the list. The slot being left has its effect settings saved
// first, while m_layoutType and m_layoutIndex still point to it.
void ConfigDialog::setLayoutType(int listIndex)
{
    if (group() && group()->media())
        rewriteEffects();
    // Chosen from the type of the slot being left, since the members change only in the call at
    // the end: -1 from a camera, 2 from a clip or still, 0 otherwise.
    int tab = 0;
    if (m_layoutType == LayoutType::Cam)
        tab = -1;
    else if (m_layoutType == LayoutType::Clip || m_layoutType == LayoutType::Still)
        tab = 2;
    const QMap<int, int> pair = ui->layoutList->itemData(listIndex).value<QMap<int, int>>();
    // An index with no entry, such as -1 for an empty list, has no pair, and the dialog stays on
    // its present slot.
    if (pair.isEmpty())
        return;
    setLayoutType(pair.firstKey(), pair.first(), tab);
}

// Changes only how the button looks; the slot is neither started nor paused.
void ConfigDialog::setPlayStatus(bool playing)
{
    const QSignalBlocker blocker(ui->play);
    ui->play->setChecked(playing);
}

// Moves the slot's media browser, the marker slider and the slot itself to one frame, and leaves
// playback off. The slot must exist, as it is used without a test; playChange() makes sure of that
// before calling.
void ConfigDialog::jumpFrame(int frame)
{
    if (ProgramWindow* window = ProgramWindow::instance())
        window->jumpMediaList(m_layoutType, m_layoutIndex, frame);
    {
        // The slider's own signals are held back, and positionChange() is called once by hand
        // afterwards.
        const QSignalBlocker blocker(ui->markerSlider->slider());
        ui->markerSlider->slider()->setMainValue(frame);
    }
    ui->markerSlider->positionChange(frame);
    MediaGroup* slot = group();
    slot->setPlay(0);
    slot->setSeekFrame(frame, false, false);
    setPlayStatus(false);
}

// Serves all seven transport buttons, and only for a clip slot with media. Play acts on the slot
// directly, the frame buttons go through jumpFrame(), and the mark buttons move the range of the
// marker slider.
void ConfigDialog::playChange()
{
    MediaGroup* slot = group();
    MediaPreset* preset = slot && slot->media() ? slot->mediaPreset() : nullptr;
    if (!preset || m_layoutType != LayoutType::Clip)
        return;
    QObject* from = sender();
    if (from == ui->play) {
        // Qt switches a checkable button before it emits clicked, so this is the state the
        // operator has just asked for.
        const bool on = ui->play->isChecked();
        if (on)
            slot->play(false);
        else
            slot->pause();
        // The slot has already started or paused; the same change is then passed on as a command
        // with the value "1" or "0". Without a ModelManager only that step is left out.
        if (ModelManager* model = ModelManager::instance())
            model->commandChange(Model(CommandType::MediaPlay, m_layoutType, m_layoutIndex, ValueType::Boolean,
                                       on ? QStringLiteral("1") : QStringLiteral("0")),
                                 false);
        return;
    }
    ProgramWindow* window = ProgramWindow::instance();
    // The slot's media browser, if it has a position bar, decides the current position and the
    // last frame; otherwise the marker slider does.
    RangeSlider* browser = window ? window->mediaListPosition(m_layoutType, m_layoutIndex) : nullptr;
    const int position = browser ? browser->mainValue() : ui->markerSlider->slider()->mainValue();
    const int maximum = browser ? browser->maximum() : ui->markerSlider->slider()->maximum();
    const double fps = preset->videoOutput()->frameRate;
    // Two times in seconds, the in mark and the out mark; a negative one counts as not set.
    const double* marks = preset->positionMark();
    // Single steps stop at frame 0 and at the maximum. Start and end go to the marks where set: an
    // in mark of 2 s at 25 frames a second jumps to frame 50. Without marks they go to frame 0 and
    // to the clip's duration, so 10 s gives frame 250. The mark buttons take the current position
    // and do not jump.
    if (from == ui->previousFrame)
        jumpFrame(qMax(0, position - 1));
    else if (from == ui->nextFrame)
        jumpFrame(qMin(maximum, position + 1));
    else if (from == ui->startFrame)
        jumpFrame(marks[0] >= 0.0 ? toFrames(marks[0], fps) : 0);
    else if (from == ui->endFrame)
        jumpFrame(marks[1] >= 0.0 ? toFrames(marks[1], fps) : toFrames(slot->duration(), fps));
    else if (from == ui->markIn)
        ui->markerSlider->slider()->setMinimumValue(position);
    else if (from == ui->markOut)
        ui->markerSlider->slider()->setMaximumValue(position);
}

// Handles both delays. A reset only moves the slider, and the value is stored by the nested call
// that the slider's signal makes. With the slider already at 0 there is no signal and nothing is
// stored. sender() works here because the two slots call this function directly.
void ConfigDialog::delayChange(bool video)
{
    Slider* slider = video ? ui->videoDelaySlider : ui->audioDelaySlider;
    QToolButton* reset = video ? ui->videoDelayReset : ui->audioDelayReset;
    if (sender() == reset) {
        slider->setValue(0); // runs this handler again for the slider
    } else {
        MediaGroup* slot = group();
        MediaPreset* preset = slot && slot->media() ? slot->mediaPreset() : nullptr;
        // A slot may refuse the delay; the slider then moves, but neither the preset nor the slot
        // is changed.
        const bool enabled = preset && (video ? slot->enableVideoDelay() : slot->enableAudioDelay());
        if (enabled) {
            const int ms = qBound(0, slider->value(), slider->maximum());
            // The preset has to hold the new delay before rewriteEffects() saves it; the slot is
            // told afterwards.
            if (video)
                preset->mediaInfo()->videoDelay = ms;
            else
                preset->mediaInfo()->audioDelay = ms;
            rewriteEffects();
            if (video)
                slot->setVideoDelay(ms);
            else
                slot->setAudioDelay(ms);
        }
    }
    // Linked delays take the same value, not the same difference: with video at 200 and audio at
    // 80, moving video to 210 sets audio to 210 as well. The other slider's handler then stores
    // its own delay and sets this slider to 210 in return, which changes nothing and ends the
    // exchange. This also runs when the slot took no delay.
    if (ui->delayLink->isChecked()) {
        Slider* other = video ? ui->audioDelaySlider : ui->videoDelaySlider;
        other->setValue(slider->value());
    }
}

void ConfigDialog::videoDelayChange()
{
    delayChange(true);
}

void ConfigDialog::audioDelayChange()
{
    delayChange(false);
}

void ConfigDialog::deinterlaceChange()
{
    MediaGroup* slot = group();
    MediaPreset* preset = slot && slot->media() ? slot->mediaPreset() : nullptr;
    if (!preset)
        return;
    const int mode = ui->deinterlace->currentData().toInt();
    // Choosing the mode already in use saves nothing.
    if (mode == preset->mediaInfo()->deinterlace)
        return;
    preset->mediaInfo()->deinterlace = mode;
    rewriteEffects();
}

// Stores the one value whose widget sent the signal. The box's index is the rotation itself, so 90
// degrees is stored as 1. An empty slot ignores the change.
void ConfigDialog::transformChange()
{
    MediaGroup* slot = group();
    if (!slot || !slot->media())
        return;
    if (sender() == ui->flip)
        slot->setFlip(ui->flip->isChecked());
    else
        slot->setRotate(ui->rotate->currentIndex());
    rewriteEffects();
}

// Runs at each change of the text, so the title follows the typing letter by letter, in the slot
// and then in the switcher view if there is one. An equal title returns early and causes no
// redraw.
void ConfigDialog::aliasNameChange(QString name)
{
    MediaGroup* slot = group();
    if (!slot || slot->title() == name)
        return;
    slot->setTitle(name);
    ProgramWindow* window = ProgramWindow::instance();
    if (RenderViewGL* view = window ? window->renderer() : nullptr)
        view->setTitle(m_layoutType, m_layoutIndex, name);
}

// The list index is not used; the slot's preset decides whether the delay slider shows, and a slot
// without media hides it.
void ConfigDialog::inputTypeChange(int)
{
    MediaGroup* slot = group();
    MediaPreset* preset = slot && slot->media() ? slot->mediaPreset() : nullptr;
    ui->delaySlider->setVisible(preset && preset->mediaInfo()->kind == EnumType::MediaDelayMonitor);
}

// Called for changes in any slot, so those of other slots are dropped by comparing pointers. The
// delays and the mode are reloaded even while the dialog is hidden; the title and rotation below
// follow only for WebRTC media in a visible dialog.
void ConfigDialog::mediaChanged(int, MediaGroup* media)
{
    MediaGroup* slot = group();
    if (!media || media != slot)
        return;
    loadDelays(slot);
    MediaPreset* preset = slot->media() ? slot->mediaPreset() : nullptr;
    if (!preset || preset->mediaInfo()->kind != EnumType::MediaWebrtc || !isVisible())
        return;
    if (!preset->mediaInfo()->display.isEmpty()) {
        // The name is only shown: with the signal blocked, aliasNameChange() does not run and the
        // slot's title stays as it is.
        const QSignalBlocker blocker(ui->aliasName);
        ui->aliasName->setText(preset->mediaInfo()->display);
    }
    // Not blocked, unlike the title: if the rotation shown changes, transformChange() saves it and
    // the preview updates.
    ui->rotate->setCurrentIndex(qBound(0, slot->rotate(), 3));
}

void ConfigDialog::hideEvent(QHideEvent* event)
{
    // An open drop-down list is a window of its own, so it is closed here rather than left
    // standing after the dialog has gone. The call finds the application's active popup, whichever
    // widget opened it.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    QDialog::hideEvent(event);
}
