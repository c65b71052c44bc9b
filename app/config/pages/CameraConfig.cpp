/*
 * Builds the three tabs of a camera slot and keeps them bound to one slot, named by m_layoutType
 * and m_layoutIndex. Data runs two ways: setLayoutType reads the slot and moves the input list to
 * the kind of its source, while a pick in that list reaches inputTypeChange, which empties the
 * slot and lets the chosen page fill it. m_loading keeps the first way from setting off the
 * second. List entries, stack pages and InputKind values share one numbering, so an index can pass
 * between them unconverted. tabChange sets the preview's crop and PTZ modes for the tab in front.
 */
#include "app/config/pages/CameraConfig.h"

#include "app/config/delay/OutputDelayConfig.h"
#include "app/config/effects/EffectWidget.h"
#include "app/config/pages/AudioCaptureConfig.h"
#include "app/config/pages/BrowserConfig.h"
#include "app/config/pages/NetworkConfig.h"
#include "app/config/pages/PtzConfig.h"
#include "app/config/pages/ScreenCaptureConfig.h"
#include "app/config/pages/VideoCaptureConfig.h"
#include "app/config/pages/WebrtcConfig.h"
#include "app/config/preview/PreviewWidget.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Wraps the page in a plain holder without margins and puts the holder, not the page, in the
// stack. The new page is handed back through the reference; parents own both widgets, so the
// caller must not delete either.
template <typename Page>
QWidget* addPage(QStackedWidget* stack, const char* pageName, const char* objectName, Page*& page)
{
    auto* holder = new QWidget(stack);
    holder->setObjectName(QLatin1String(pageName));
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    page = new Page(holder);
    page->setObjectName(QLatin1String(objectName));
    layout->addWidget(page);
    stack->addWidget(holder);
    return holder;
}

QWidget* tabPage(QWidget* parent, const char* name)
{
    auto* tab = new QWidget(parent);
    tab->setObjectName(QLatin1String(name));
    return tab;
}

} // namespace

void Ui_CameraConfig::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("CameraConfig"));
    page->resize(525, 238);
    verticalLayout = new QVBoxLayout(page);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    tabWidget = new TabWidget(page);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    verticalLayout->addWidget(tabWidget);

    inputTab = tabPage(tabWidget, "inputTab");
    auto* inputLayout = new QVBoxLayout(inputTab);
    auto* row = new QHBoxLayout;
    label = new QLabel(inputTab);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setMinimumWidth(100);
    row->addWidget(label);
    inputType = new ComboBox(inputTab);
    inputType->setObjectName(QStringLiteral("inputType"));
    inputType->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    row->addWidget(inputType);
    inputLayout->addLayout(row);
    line = new QFrame(inputTab);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    inputLayout->addWidget(line);
    stackedWidget = new QStackedWidget(inputTab);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setFocusPolicy(Qt::ClickFocus);
    inputLayout->addWidget(stackedWidget);
    // From here the order of the addWidget and addPage calls is the order of InputKind: the empty
    // page is 0, video capture 1, up to the delay monitor at 7. A page added in between shifts
    // those after it, and the list would then show the wrong ones.
    nonePage = new QWidget(stackedWidget);
    nonePage->setObjectName(QStringLiteral("nonePage"));
    stackedWidget->addWidget(nonePage);
    videoCapture = addPage(stackedWidget, "videoCapture", "videoCaptureConfig", videoCaptureConfig);
    audioCapture = addPage(stackedWidget, "audioCapture", "audioCaptureConfig", audioCaptureConfig);
    screenCapture = addPage(stackedWidget, "screenCapture", "screenCaptureConfig", screenCaptureConfig);
    network = addPage(stackedWidget, "network", "networkConfig", networkConfig);
    webPage = addPage(stackedWidget, "webPage", "browserConfig", browserConfig);
    webrtc = addPage(stackedWidget, "webrtc", "webrtcConfig", webrtcConfig);
    videoDelay = addPage(stackedWidget, "videoDelay", "outputDelayConfig", outputDelayConfig);
    tabWidget->addTab(inputTab, QString());

    ptzTab = tabPage(tabWidget, "ptzTab");
    auto* ptzLayout = new QVBoxLayout(ptzTab);
    ptzWidget = new PtzConfig(ptzTab);
    ptzWidget->setObjectName(QStringLiteral("ptzWidget"));
    ptzLayout->addWidget(ptzWidget);
    tabWidget->addTab(ptzTab, QString());

    effectTab = tabPage(tabWidget, "effectTab");
    auto* effectLayout = new QVBoxLayout(effectTab);
    effectLayout->setContentsMargins(0, 6, 0, 6);
    effectWidget = new EffectWidget(effectTab);
    effectWidget->setObjectName(QStringLiteral("effectWidget"));
    effectLayout->addWidget(effectWidget);
    tabWidget->addTab(effectTab, QString());
    tabWidget->setCurrentIndex(0);
    // Titles are set by tab index, so this has to follow the last addTab; until then the tabs
    // carry empty titles, which tabChange could not recognise.
    retranslateUi(page);
}

void Ui_CameraConfig::retranslateUi(QWidget*)
{
    label->setText(QCoreApplication::translate("CameraConfig", "Input:"));
    tabWidget->setTabText(0, QCoreApplication::translate("CameraConfig", "Input"));
    tabWidget->setTabText(1, QCoreApplication::translate("CameraConfig", "PTZ"));
    tabWidget->setTabText(2, QCoreApplication::translate("CameraConfig", "Effect"));
}

CameraConfig::CameraConfig(QWidget* parent) : QWidget(parent), ui(new Ui_CameraConfig)
{
    ui->setupUi(this);
    const char* kinds[] = {"None", "Video Capture Device", "Audio Capture Device", "Screen Capture",
                           "Network Stream", "Webpage", "Webrtc", "Delay Monitor"};
    // The first addItem moves the current index from -1 to 0 and emits currentIndexChanged. The
    // items go in before the connections below, so building the list does not run inputTypeChange.
    // The bound 8 must match both the names above and InputKind.
    for (int i = 0; i < 8; ++i)
        ui->inputType->addItem(QCoreApplication::translate("CameraConfig", kinds[i]), i);
    // Qt calls slots in the order of connection, so the new page is already in front when
    // inputTypeChange runs. This connection also works while m_loading is set, which lets
    // setLayoutType turn the page without touching the source.
    connect(ui->inputType, QOverload<int>::of(&QComboBox::currentIndexChanged), ui->stackedWidget,
            &QStackedWidget::setCurrentIndex);
    connect(ui->inputType, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CameraConfig::inputTypeChange);
    connect(ui->tabWidget, &QTabWidget::currentChanged, this, &CameraConfig::tabChange);
}

CameraConfig::~CameraConfig()
{
    // Frees just the struct of pointers. The widgets have Qt parents and go with this page in the
    // QWidget destructor, which runs afterwards.
    delete ui;
}

ComboBox* CameraConfig::inputType() const
{
    return ui->inputType;
}

int CameraConfig::inputKindOf(int sourceKind)
{
    switch (sourceKind) {
    case EnumType::MediaCapture:
    case EnumType::MediaDeckLink:
    case EnumType::MediaAja:
        return VideoCapture;
    case EnumType::MediaAudioInput:
        return AudioCapture;
    case EnumType::MediaDisplayCapture:
    case EnumType::MediaWindowCapture:
    case EnumType::MediaGameCapture:
        return ScreenCapture;
    case EnumType::MediaStream:
    case EnumType::MediaNdi:
        return Network;
    case EnumType::MediaBrowser:
        return WebPage;
    case EnumType::MediaWebrtc:
        return Webrtc;
    case EnumType::MediaDelayMonitor:
        return DelayMonitor;
    // With -1 setLayoutType leaves the input list on the entry it had, as no page fits such a
    // source.
    default:
        return -1;
    }
}

void CameraConfig::setLayoutType(int layoutType, int layoutIndex, int tab, PreviewWidget* preview)
{
    // Set for the whole binding, because moving the input list further down would otherwise reach
    // inputTypeChange and empty the very slot being shown.
    m_loading = true;
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    ui->ptzWidget->setLayoutType(layoutType, layoutIndex);
    ui->videoCaptureConfig->setLayoutType(layoutType, layoutIndex);
    ui->audioCaptureConfig->setLayoutType(layoutType, layoutIndex);
    ui->screenCaptureConfig->setLayoutType(layoutType, layoutIndex);
    ui->networkConfig->setLayoutType(layoutType, layoutIndex);
    ui->browserConfig->setLayoutType(layoutType, layoutIndex);
    ui->webrtcConfig->setLayoutType(layoutType, layoutIndex);
    ui->outputDelayConfig->setLayoutType(layoutType, layoutIndex);
    ui->effectWidget->initLayout(layoutType, layoutIndex);
    // Has to be stored before the tab is chosen below, since tabChange works on m_preview and
    // returns early when it is null.
    m_preview = preview;
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(layoutType, layoutIndex) : nullptr;
    const bool hasSource = group && group->media();
    // A tab of 0 or more asks for that tab, a negative one keeps the current tab. QTabWidget emits
    // currentChanged for a real change and stays silent otherwise, so tabChange is called by hand
    // when the wanted tab is already in front; the preview modes still have to be set for the new
    // slot.
    if (tab >= 0) {
        if (ui->tabWidget->currentIndex() != tab)
            ui->tabWidget->setCurrentIndex(tab); // runs tabChange
        else
            tabChange(tab);
    } else if (m_preview) {
        // Without a tab request tabChange does not run, so cropping is brought up to date here: it
        // needs a source to crop and the effect tab in front. The PTZ mode stays as it was.
        m_preview->setEnableCrop(hasSource && ui->tabWidget->currentWidget() == ui->effectTab);
    }
    int kind = -1;
    if (hasSource) {
        MediaPreset* preset = group->mediaPreset();
        kind = preset ? inputKindOf(preset->mediaInfo()->kind) : -1;
    } else {
        // An empty slot normally shows None. If its kept preset is of the Webrtc kind it shows
        // that page instead, so the choice of a guest call remains visible while no source runs.
        kind = group && group->keptPreset.mediaInfo()->kind == EnumType::MediaWebrtc ? int(Webrtc) : int(None);
    }
    if (kind >= 0)
        ui->inputType->setCurrentIndex(kind);
    m_loading = false;
}

void CameraConfig::inputTypeChange(int idx)
{
    if (m_loading)
        return;
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
    if (!group)
        return;
    // The old source goes first, whatever was picked, so each page below starts from an empty
    // slot. If the new page opens nothing, the slot stays empty.
    inputs->setMedia(m_layoutType, m_layoutIndex, nullptr);
    switch (idx) {
    case None:
        group->saveCameraSetting(nullptr);
        break;
    case VideoCapture:
        ui->videoCaptureConfig->videoDeviceChange(0);
        break;
    case AudioCapture:
        ui->audioCaptureConfig->setLayoutType(m_layoutType, m_layoutIndex);
        break;
    case ScreenCapture:
        ui->screenCaptureConfig->openCapture();
        break;
    case Network:
        // Null stands for "no clicked item": the page unchecks its connect buttons and falls back
        // to the current row of its NDI input list. With no such row nothing is opened.
        ui->networkConfig->ndiDeviceChange(nullptr);
        break;
    case WebPage:
        ui->browserConfig->openUrl();
        break;
    case Webrtc:
        ui->webrtcConfig->setLayoutType(m_layoutType, m_layoutIndex);
        break;
    case DelayMonitor:
        ui->outputDelayConfig->open();
        break;
    default:
        break;
    }
}

void CameraConfig::tabChange(int idx)
{
    // Tabs are told apart by title, not by index. The match holds as long as the titles were set
    // in the language now in use, so retranslateUi must run after a language change, and a renamed
    // title must be changed there and here alike.
    const QString title = ui->tabWidget->tabText(idx);
    if (!m_preview)
        return;
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
    if (title == QCoreApplication::translate("CameraConfig", "Input")) {
        m_preview->setEnableCrop(false);
        m_preview->setEnablePtz(false);
    } else if (title == QCoreApplication::translate("CameraConfig", "PTZ")) {
        ui->ptzWidget->setLayoutType(m_layoutType, m_layoutIndex);
        m_preview->setEnableCrop(false);
        m_preview->setEnablePtz(true);
    } else if (title == QCoreApplication::translate("CameraConfig", "Effect")) {
        ui->effectWidget->initLayout(m_layoutType, m_layoutIndex);
        m_preview->setEnableCrop(group && group->media());
        m_preview->setEnablePtz(false);
    }
}
