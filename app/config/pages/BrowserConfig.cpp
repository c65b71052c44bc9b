/*
 * Lets the user open a web page as a slot's source and steer it: address, size, reload, back and
 * forward. The controls all report to valueChange, which tells them apart by sender and acts on
 * the running WebBrowser, or opens one when an address is entered and none runs. Address changes
 * come back through urlChange, for which setLayoutType registers this object as the browser's
 * callback; hiding or destroying the page takes it out again. pagePreset turns the controls into a
 * source description, used for opening and for saving a new size.
 */
#include "app/config/pages/BrowserConfig.h"

#include "app/inputs/NotifycationManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/browser/WebBrowser.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Gives the free helpers and the Ui struct, which are not QObjects, access to the translations of
// BrowserConfig. A text without a translation comes back unchanged.
QString tr(const char* text)
{
    return QCoreApplication::translate("BrowserConfig", text);
}

QLabel* sizeLabel(const char* name, const char* text, QWidget* parent)
{
    auto* label = new QLabel(tr(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

SpinBox* sizeBox(const char* name, int low, int high, int value, QWidget* parent)
{
    auto* box = new SpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // The range must be set before the value. A QSpinBox starts with 0 to 99, so a value of 1280
    // set first would be cut to 99.
    box->setRange(low, high);
    box->setValue(value);
    box->setMinimumWidth(70);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

QToolButton* navigation(const char* name, const char* icon, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}

} // namespace

const char* const BrowserConfig::kStartPage = "about:blank";

void Ui_BrowserConfig::setupUi(QWidget* page)
{
    if (page->objectName().isEmpty())
        page->setObjectName(QStringLiteral("BrowserConfig"));
    page->resize(406, 300);
    auto* layout = new QVBoxLayout(page);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row1 = new QWidget(page);
    row1->setObjectName(QStringLiteral("widget"));
    auto* h1 = new QHBoxLayout(row1);
    h1->setObjectName(QStringLiteral("horizontalLayout"));
    h1->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(tr("URL:"), row1);
    label->setObjectName(QStringLiteral("label"));
    h1->addWidget(label);
    url = new QLineEdit(QLatin1String(BrowserConfig::kStartPage), row1);
    url->setObjectName(QStringLiteral("url"));
    h1->addWidget(url);
    layout->addWidget(row1);
    auto* row2 = new QWidget(page);
    row2->setObjectName(QStringLiteral("widget_2"));
    auto* h2 = new QHBoxLayout(row2);
    h2->setObjectName(QStringLiteral("horizontalLayout_2"));
    h2->setContentsMargins(0, 0, 0, 0);
    h2->addWidget(sizeLabel("label_8", "Width:", row2));
    width = sizeBox("width", 128, 3840, 1280, row2);
    h2->addWidget(width);
    h2->addWidget(sizeLabel("label_92", "Height:", row2));
    height = sizeBox("height", 72, 2560, 720, row2);
    h2->addWidget(height);
    h2->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    reload = navigation("reload", ":/resources/appicons/navi_reload.png", row2);
    goBack = navigation("goBack", ":/resources/appicons/navi_priv.png", row2);
    goForward = navigation("goForward", ":/resources/appicons/navi_next.png", row2);
    h2->addWidget(reload);
    h2->addWidget(goBack);
    h2->addWidget(goForward);
    layout->addWidget(row2);
    lowLatency = new CheckBox(page);
    lowLatency->setObjectName(QStringLiteral("lowLatency"));
    lowLatency->setText(tr("Low Latency"));
    lowLatency->setChecked(true);
    layout->addWidget(lowLatency);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

BrowserConfig::BrowserConfig(QWidget* parent) : QWidget(parent), ui(new Ui_BrowserConfig)
{
    ui->setupUi(this);
    // Connected after setupUi, so the initial 1280 by 720 does not trigger valueChange.
    connect(ui->url, &QLineEdit::returnPressed, this, &BrowserConfig::valueChange);
    connect(ui->reload, &QToolButton::clicked, this, &BrowserConfig::valueChange);
    connect(ui->goBack, &QToolButton::clicked, this, &BrowserConfig::valueChange);
    connect(ui->goForward, &QToolButton::clicked, this, &BrowserConfig::valueChange);
    connect(ui->width, QOverload<int>::of(&QSpinBox::valueChanged), this, &BrowserConfig::valueChange);
    connect(ui->height, QOverload<int>::of(&QSpinBox::valueChanged), this, &BrowserConfig::valueChange);
    // Hidden but still in use: pagePreset reads its state, which is checked at first and later
    // follows the running source through setLayoutType.
    ui->lowLatency->hide();
}

BrowserConfig::~BrowserConfig()
{
    if (WebBrowser* page = runningPage()) {
        // The callback is cleared only if it still points to this object, so another object
        // registered in the meantime stays in place. The exchange writes the value it found into
        // its first argument when it fails, hence the local copy. This comes before ui is deleted
        // because urlChange writes to ui->url.
        IWebBrowserCallback* self = this;
        page->browserCallback.compare_exchange_strong(self, nullptr);
    }
    delete ui;
}

MediaGroup* BrowserConfig::group() const
{
    MediaManager* inputs = MediaManager::instance();
    return inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
}

// Returns null unless the slot has a source whose preset says browser and whose object really is a
// WebBrowser. A non-null result also proves that group() found a slot, which callers use to skip
// that check.
WebBrowser* BrowserConfig::runningPage() const
{
    MediaGroup* slot = group();
    Media* source = slot ? slot->media() : nullptr;
    MediaPreset* preset = source ? source->mediaPreset() : nullptr;
    if (!preset || preset->mediaInfo()->kind != EnumType::MediaBrowser)
        return nullptr;
    return dynamic_cast<WebBrowser*>(source);
}

void BrowserConfig::setLayoutType(int layoutType, int layoutIndex)
{
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    WebBrowser* page = runningPage();
    // Without a running browser the controls keep what they show, and no callback is registered.
    if (!page)
        return;
    page->browserCallback.store(this);
    MediaPreset* running = page->mediaPreset();
    // Without the blocks, showing a source would change it. With the boxes at 1280 by 720 and a
    // source of 1920 by 1080, setting the width first would reach valueChange and resize the page
    // to 1920 by 720.
    const QSignalBlocker a(ui->url);
    const QSignalBlocker b(ui->width);
    const QSignalBlocker c(ui->height);
    const QSignalBlocker d(ui->lowLatency);
    ui->url->setText(SourcePath::of(*running));
    ui->width->setValue(running->mediaInfo()->width);
    ui->height->setValue(running->mediaInfo()->height);
    ui->lowLatency->setChecked(running->screenCaptureInfo()->lowLatency);
}

// Starts from the project's preset, or a default one without an engine, and overwrites the kind,
// the address, the size and the latency choice from the controls, the hidden check box included.
MediaPreset BrowserConfig::pagePreset() const
{
    KinetEngine* engine = KinetEngine::instance();
    MediaPreset preset(engine ? *engine->projectPreset() : ProjectPreset());
    preset.mediaInfo()->kind = EnumType::MediaBrowser;
    preset.mediaInfo()->live = true;
    SourcePath::set(preset, ui->url->text());
    preset.mediaInfo()->width = ui->width->value();
    preset.mediaInfo()->height = ui->height->value();
    preset.screenCaptureInfo()->lowLatency = ui->lowLatency->isChecked();
    return preset;
}

void BrowserConfig::openUrl()
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* slot = group();
    if (!inputs || !slot)
        return;
    // The preset lives only until this function returns, and so do the pointers handed out below.
    MediaPreset preset = pagePreset();
    inputs->setMedia(m_layoutType, m_layoutIndex, &preset);
    slot->saveCameraSetting(&preset);
}

void BrowserConfig::valueChange()
{
    // sender() is set only while a signal is being delivered. A direct call gets null, matches no
    // branch and does nothing.
    QObject* from = sender();
    MediaGroup* slot = group();
    WebBrowser* page = runningPage();
    if (from == ui->url) {
        if (ui->url->text().isEmpty() || !slot)
            return;
        if (!page) {
            openUrl();
            return;
        }
        // The browser is kept and loads the new address. The address goes into the running preset
        // first, so the reload and the saved entry both work from the updated preset.
        MediaPreset* running = page->mediaPreset();
        SourcePath::set(*running, ui->url->text());
        slot->loadMedia(false);
        slot->saveCameraSetting(running);
        pageChanged(slot);
    } else if (from == ui->reload) {
        if (page)
            page->reload();
    } else if (from == ui->goBack) {
        if (page)
            page->goBack();
    } else if (from == ui->goForward) {
        if (page)
            page->goForward();
    } else if (from == ui->width || from == ui->height) {
        if (!page)
            return;
        // Both numbers are sent whichever box changed: stepping the width from 1280 to 1281
        // resizes the page to 1281 by 720. The slot needs no check of its own, as a running page
        // implies one.
        page->resize(ui->width->value(), ui->height->value());
        MediaPreset preset = pagePreset();
        slot->saveCameraSetting(&preset);
    }
}

void BrowserConfig::urlChange(const QUrl& url)
{
    // setText does not emit returnPressed, so showing the new address does not lead back to
    // valueChange and load the page a second time. With no browser running, only the text changes.
    ui->url->setText(url.toString());
    if (WebBrowser* page = runningPage()) {
        SourcePath::set(*page->mediaPreset(), ui->url->text());
        group()->saveCameraSetting(page->mediaPreset());
        pageChanged(group());
    }
}

void BrowserConfig::pageChanged(MediaGroup* slot)
{
    // The dialog's "Name:" and whoever else shows the slot's source follow the new page.
    if (NotifycationManager* notify = NotifycationManager::instance())
        notify->addNotifycation(0, slot);
}

void BrowserConfig::hideEvent(QHideEvent* event)
{
    // A hidden page gets no more address changes. Showing it again does not register it; that
    // takes another call of setLayoutType.
    if (WebBrowser* page = runningPage())
        page->browserCallback.store(nullptr);
    QWidget::hideEvent(event);
}
