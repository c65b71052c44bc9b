#include "app/window/WindowManager.h"

#include "app/control/Model.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/render/RenderViewGL.h"
#include "app/shell/Identity.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/updater/UpdateFeed.h"
#include "libupdater/check/Updater.h"
#include "libwidgets/widgets/messages/QMessageBoxEx.h"

#include <QAction>
#include <QListWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QThread>

WindowManager::WindowManager(QWidget* parent) : QMainWindow(parent), ui(new Ui_WindowManager)
{
    ui->setupUi(this);
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");

    m_renderer = new RenderViewGL(nullptr);
    m_renderer->setObjectName(QStringLiteral("renderer"));
    ui->renderMode->addWidget(m_renderer);
    m_singleRenderer = new QWidget(nullptr);
    m_singleRenderer->setObjectName(QStringLiteral("singleRenderer"));
    ui->renderMode->addWidget(m_singleRenderer);

    qRegisterMetaType<Snapshot>("Snapshot");
    qRegisterMetaType<QList<Snapshot>>("QList<Snapshot>");
    QMessageBoxEx::setCustomTextForButton(QMessageBox::Yes, tr("Yes"));
    QMessageBoxEx::setCustomTextForButton(QMessageBox::No, tr("No"));

    // Geometry: 1650 x 900 (the screen's size when it is narrower) less the title bar, centred.
    QScreen* screen = QGuiApplication::primaryScreen();
    QSize size(1650, 900);
    if (screen && screen->geometry().width() < 1650)
        size = screen->geometry().size();
    QStyleOptionTitleBar option;
    option.initFrom(this);
    size.setHeight(size.height() - style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, this));
    if (screen) {
        const QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, screen->availableGeometry());
        setGeometry(placed);
        qDebug() << "availableGeometry" << placed << screen->availableGeometry();
    }

    QSettings settings;
    if (!settings.value(QStringLiteral("fullscreen"), false).toBool()) {
        const QVariant geometry = settings.value(QStringLiteral("windowGeometry"));
        const QVariant state = settings.value(QStringLiteral("windowState"));
        if (geometry.isValid() && state.isValid()) {
            restoreGeometry(geometry.toByteArray());
            restoreState(state.toByteArray(), 0);
        }
    }
    const QList<int> mainSizes = settings.value(QStringLiteral("mainSplitter")).value<QList<int>>();
    const QList<int> mediaSizes = settings.value(QStringLiteral("mediaSplitter")).value<QList<int>>();

    QFont productFont(QStringLiteral("Arial"), 16, 75);
    ui->product->setFont(productFont);
    ui->product->setText(Identity::product());

    videoMixer = ui->videoMixer;
    macroWidget = ui->macroWidget;
    chatWidget = ui->chatWidget;
    m_slider = new SwitcherSlider(videoMixer);
    m_menuBar = new QMenuBar(this);
    setMenuBar(m_menuBar);
    ui->fullscreen->hide();

    m_updater = new Updater(this);
    delete m_updater->icon;
    m_updater->icon = new QPixmap(QStringLiteral(":/resources/appicons/appicon.png"));
    m_updater->feedUrl = UpdateFeed::address(UpdateFeed::configuredHost(), Identity::product(), UpdateFeed::machineDescription());
    m_updater->setPublicKey(UpdateFeed::configuredKey());

    ui->mainSplitter->setSizes(mainSizes.isEmpty() ? QList<int>{600, 320} : mainSizes);
    if (!mediaSizes.isEmpty())
        ui->mediaSplitter->setSizes(mediaSizes);
    uiThread = QThread::currentThread();
}

WindowManager::~WindowManager()
{
    delete ui;
    ui = nullptr;
}

void WindowManager::closeEvent(QCloseEvent* event)
{
    if (!closeAccepted) {
        event->ignore();
        maybeSave();
        return;
    }
    QSettings settings;
    if (!isFullScreen()) {
        settings.setValue(QStringLiteral("windowGeometry"), saveGeometry());
        settings.setValue(QStringLiteral("windowState"), saveState(0));
    }
    settings.setValue(QStringLiteral("mainSplitter"), QVariant::fromValue(ui->mainSplitter->sizes()));
    settings.setValue(QStringLiteral("mediaSplitter"), QVariant::fromValue(ui->mediaSplitter->sizes()));
    settings.sync();
    event->accept();
}

void WindowManager::maybeSave()
{
    if (!closeBox) {
        closeBox = new QMessageBox(QMessageBox::Question, Identity::product(), tr("Do you want to save the project?"),
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        closeBox->setObjectName(QStringLiteral("closeBox"));
        closeBox->button(QMessageBox::Yes)->setText(tr("Yes"));
        closeBox->button(QMessageBox::No)->setText(tr("No"));
        closeBox->setDefaultButton(QMessageBox::Yes);
        closeBox->setWindowModality(Qt::WindowModal);
        connect(closeBox, &QMessageBox::finished, this, &WindowManager::finishClose);
    }
    closeBox->open();
}

void WindowManager::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (modelBound && event->type() == QEvent::WindowStateChange && fullScreenAct) {
        const QSignalBlocker block(fullScreenAct);
        fullScreenAct->setChecked(isFullScreen());
    }
}

AudioMixerWidget* WindowManager::audioMixerWidget(int layoutType, int index) const
{
    for (AudioMixerWidget* strip : audioMixers)
        if (strip->layoutType() == layoutType && strip->layoutIndex() == index)
            return strip;
    return nullptr;
}

MediaListWidget* WindowManager::mediaListWidget(int layout, int index) const
{
    for (MediaListWidget* list : mediaLists)
        if (list->layoutType() == layout && list->layoutIndex() == index)
            return list;
    return nullptr;
}

GfxListWidget* WindowManager::gfxListWidget(int index) const
{
    return index >= 0 && index < gfxLists.size() ? gfxLists.at(index) : nullptr;
}

int WindowManager::mediaListCount(int layoutType, int layoutIndex) const
{
    if (layoutType == LayoutType::Me) {
        GfxListWidget* list = gfxListWidget(layoutIndex);
        return list ? list->listWidget()->count() : 0;
    }
    MediaListWidget* list = mediaListWidget(layoutType, layoutIndex);
    return list ? list->listWidget()->count() : 0;
}

void WindowManager::mediaListSelect(int layoutType, int index, int row)
{
    if (layoutType == LayoutType::Me) {
        if (GfxListWidget* list = gfxListWidget(index))
            list->currentRowChange(row);
    } else if (MediaListWidget* list = mediaListWidget(layoutType, index)) {
        list->currentRowChange(row);
    }
}
