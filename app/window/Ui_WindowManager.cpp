/*
 * Builds the main window's widget tree: a title bar on top, and under it a vertical splitter with
 * the work area above the media browser. setupUi() creates, names and arranges the widgets, with
 * the small helpers below for the parts that repeat, and then has retranslateUi() fill in the
 * texts. Ownership follows Qt's parents, so nothing is deleted here. Within a layout, the order of
 * the calls that add to it is the order on the screen.
 */
#include "app/window/Ui_WindowManager.h"

#include "app/contents/ChatWidget.h"
#include "app/macro/MacroWidget.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/VideoMixerWidget.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QSpacerItem>

namespace {
// Makes the row the layout of holder itself, without gaps or margins, so that its widgets touch
// each other and the edges. The holder must have no layout yet: Qt does not replace an existing
// one.
QHBoxLayout* rowOf(QWidget* holder, const char* name)
{
    auto* row = new QHBoxLayout(holder);
    row->setObjectName(QString::fromLatin1(name));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

// Adds an empty holder at the end of the row "into". The caller gives it a layout with rowOf()
// before filling it. A group with a holder of its own can be shown or hidden as one.
QWidget* containerIn(QWidget* parent, QHBoxLayout* into, const char* name)
{
    auto* holder = new QWidget(parent);
    holder->setObjectName(QString::fromLatin1(name));
    into->addWidget(holder);
    return holder;
}

// The parent should be the holder that row lays out. The two images are tied to the checked state,
// so the icon changes with it and no code has to swap it; this needs checkable to be true. With a
// null "on" there is a single image.
QPushButton* outputButton(QWidget* parent, QHBoxLayout* row, const char* name, const char* off, const char* on, bool checkable)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(100, 32);
    // A click must not take the keyboard focus from the widget that has it.
    button->setFocusPolicy(Qt::NoFocus);
    button->setCheckable(checkable);
    QIcon icon;
    icon.addFile(QStringLiteral(":/resources/appicons/") + QString::fromLatin1(off), QSize(), QIcon::Normal, QIcon::Off);
    if (on)
        icon.addFile(QStringLiteral(":/resources/appicons/") + QString::fromLatin1(on), QSize(), QIcon::Normal, QIcon::On);
    button->setIcon(icon);
    button->setIconSize(QSize(18, 18));
    row->addWidget(button);
    return button;
}

// A small button with an icon and no text. Auto-raise draws its frame only while the mouse is over
// it, so that it stays quiet beside the larger output button.
QToolButton* toolButton(QWidget* parent, QHBoxLayout* row, const char* name, const char* icon)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(32, 32);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(QStringLiteral(":/resources/appicons/") + QString::fromLatin1(icon)));
    button->setIconSize(QSize(14, 14));
    button->setAutoRaise(true);
    row->addWidget(button);
    return button;
}

// The width is only a minimum here, so a longer text can still widen the label; outputTimeLabel()
// builds on this and fixes the width.
QLabel* timeLabel(QWidget* parent, QHBoxLayout* row, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(75);
    row->addWidget(label);
    return label;
}

// An output's running time: its room stays reserved while it is hidden, so that the output's
// button and gear keep their place when it appears (a second click on the button stops what the
// first one started).
QLabel* outputTimeLabel(QWidget* parent, QHBoxLayout* row, const char* name)
{
    QLabel* label = timeLabel(parent, row, name);
    // As wide as the widest running time, so that no text of it moves the buttons either.
    const int widest = label->fontMetrics().horizontalAdvance(QStringLiteral("000:00:00:00")) + 6;
    // Replaces the minimum from timeLabel() by a fixed width, never under 75: a text 80 pixels
    // wide gives 86, one of 60 would give 66 and so becomes 75.
    label->setFixedWidth(qMax(75, widest));
    // sizePolicy() returns a copy, so the change takes effect only when it is set back.
    QSizePolicy policy = label->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    label->setSizePolicy(policy);
    return label;
}
} // namespace

// Has to run before any member is used, as the pointers hold nothing until then. The steps at its
// end depend on the whole tree being there.
void Ui_WindowManager::setupUi(QMainWindow* window)
{
    // A name the caller has already given the window is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("WindowManager"));
    // Only the starting size; the window can still be resized.
    window->resize(1753, 698);
    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    verticalLayout = new QVBoxLayout(centralWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    titleContainer = new Widget(centralWidget);
    titleContainer->setObjectName(QStringLiteral("titleContainer"));
    titleContainer->setMinimumSize(0, 40);
    // Equal minimum and maximum heights fix the bar at 40 pixels, while 16777215 is Qt's largest
    // widget size and so leaves the width without a limit.
    titleContainer->setMaximumSize(16777215, 40);
    // A click on the bar itself takes the focus, unlike a click on one of its buttons, which
    // refuse it.
    titleContainer->setFocusPolicy(Qt::ClickFocus);
    horizontalLayout_4 = new QHBoxLayout(titleContainer);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(6);
    horizontalLayout_4->setContentsMargins(6, 0, 4, 0);
    mainLogo = new QLabel(titleContainer);
    mainLogo->setObjectName(QStringLiteral("mainLogo"));
    mainLogo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    mainLogo->setFixedSize(22, 22);
    mainLogo->setPixmap(QPixmap(QStringLiteral(":/resources/appicons/tq.png")));
    // The image is scaled to the label's fixed 22 by 22 pixels, whatever its own size.
    mainLogo->setScaledContents(true);
    horizontalLayout_4->addWidget(mainLogo);
    product = new QLabel(titleContainer);
    product->setObjectName(QStringLiteral("product"));
    horizontalLayout_4->addWidget(product);
    // A fixed spacer keeps its 8 pixels when the window grows; the layout owns it.
    horizontalLayout_4->addItem(new QSpacerItem(8, 17, QSizePolicy::Fixed, QSizePolicy::Minimum));
    menuWidget = new QWidget(titleContainer);
    menuWidget->setObjectName(QStringLiteral("menuWidget"));
    // The expanding menu area takes the spare width of the bar, which pushes what follows it to
    // the right.
    menuWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    menuWidget->setMaximumHeight(18);
    horizontalLayout_4->addWidget(menuWidget);
    // Stays empty in this form; its row is ready for widgets added later.
    delayContainer = containerIn(titleContainer, horizontalLayout_4, "delayContainer");
    horizontalLayout_5 = rowOf(delayContainer, "horizontalLayout_5");
    project = new QLabel(titleContainer);
    project->setObjectName(QStringLiteral("project"));
    project->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    horizontalLayout_4->addWidget(project);
    horizontalLayout_4->addItem(new QSpacerItem(8, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    currentTime = new QLabel(titleContainer);
    currentTime->setObjectName(QStringLiteral("currentTime"));
    currentTime->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    horizontalLayout_4->addWidget(currentTime);
    horizontalLayout_4->addItem(new QSpacerItem(8, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    runnungTimeLabel = new QLabel(titleContainer);
    // The object name repeats the member's spelling, and a lookup by name needs exactly that.
    runnungTimeLabel->setObjectName(QStringLiteral("runnungTimeLabel"));
    horizontalLayout_4->addWidget(runnungTimeLabel);
    runningTime = timeLabel(titleContainer, horizontalLayout_4, "runningTime");

    // Each output from here on gets its own holder with a button and a gear. Streaming, recording
    // and isoCorder have a time label after them; playout and grab have none.
    streamingContainer = containerIn(titleContainer, horizontalLayout_4, "streamingContainer");
    horizontalLayout = rowOf(streamingContainer, "horizontalLayout");
    streaming = outputButton(streamingContainer, horizontalLayout, "streaming", "streaming.png", "streaming_active.png", true);
    streamingConfig = toolButton(streamingContainer, horizontalLayout, "streamingConfig", "gear.png");
    streamingTime = outputTimeLabel(streamingContainer, horizontalLayout, "streamingTime");
    recordingContainer = containerIn(titleContainer, horizontalLayout_4, "recordingContainer");
    horizontalLayout_2 = rowOf(recordingContainer, "horizontalLayout_2");
    recording = outputButton(recordingContainer, horizontalLayout_2, "recording", "recording.png", "recording_active.png", true);
    recordingConfig = toolButton(recordingContainer, horizontalLayout_2, "recordingConfig", "gear.png");
    recordingTime = outputTimeLabel(recordingContainer, horizontalLayout_2, "recordingTime");
    isoContainer = containerIn(titleContainer, horizontalLayout_4, "isoContainer");
    horizontalLayout_8 = rowOf(isoContainer, "horizontalLayout_8");
    // Shares both images with the recording button, so only the text tells the two apart.
    isoCorder = outputButton(isoContainer, horizontalLayout_8, "isoCorder", "recording.png", "recording_active.png", true);
    isoConfig = toolButton(isoContainer, horizontalLayout_8, "isoConfig", "gear.png");
    isoCorderTime = outputTimeLabel(isoContainer, horizontalLayout_8, "isoCorderTime");
    externalContainer = containerIn(titleContainer, horizontalLayout_4, "externalContainer");
    horizontalLayout_3 = rowOf(externalContainer, "horizontalLayout_3");
    playout = outputButton(externalContainer, horizontalLayout_3, "playout", "output.png", "output_active.png", true);
    playoutConfig = toolButton(externalContainer, horizontalLayout_3, "playoutConfig", "gear.png");
    grabContainer = containerIn(titleContainer, horizontalLayout_4, "grabContainer");
    horizontalLayout_7 = rowOf(grabContainer, "horizontalLayout_7");
    // Not checkable, hence no second image: a click leaves no lasting state on the button.
    grab = outputButton(grabContainer, horizontalLayout_7, "grab", "grab.png", nullptr, false);
    grabConfig = toolButton(grabContainer, horizontalLayout_7, "grabConfig", "gear.png");
    // Sits directly in the title row, without a holder, so it stays when the output groups are
    // hidden.
    fullscreen = toolButton(titleContainer, horizontalLayout_4, "fullscreen", "fullscreen.png");
    verticalLayout->addWidget(titleContainer);

    mainSplitter = new Splitter(centralWidget);
    mainSplitter->setObjectName(QStringLiteral("mainSplitter"));
    mainSplitter->setOrientation(Qt::Vertical);
    centerWidget = new QWidget(mainSplitter);
    centerWidget->setObjectName(QStringLiteral("centerWidget"));
    horizontalLayout_6 = rowOf(centerWidget, "horizontalLayout_6");
    macroWidget = new MacroWidget(centerWidget);
    macroWidget->setObjectName(QStringLiteral("macroWidget"));
    horizontalLayout_6->addWidget(macroWidget);
    chatWidget = new ChatWidget(centerWidget);
    chatWidget->setObjectName(QStringLiteral("chatWidget"));
    horizontalLayout_6->addWidget(chatWidget);
    renderMode = new QStackedWidget(centerWidget);
    renderMode->setObjectName(QStringLiteral("renderMode"));
    // Asks for all the width it can get, so it grows with the window while the switcher column
    // beside it does not. No page is added here, so the stack has no current page until one is.
    renderMode->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    horizontalLayout_6->addWidget(renderMode);
    switcherContainer = new QStackedWidget(centerWidget);
    switcherContainer->setObjectName(QStringLiteral("switcherContainer"));
    switcherContainer->setFixedWidth(330);
    switcherContainer->setFocusPolicy(Qt::ClickFocus);
    // Created without a parent: addWidget() below hands it to the stack, which then owns it. The
    // same goes for transitionList.
    videoMixer = new VideoMixerWidget();
    videoMixer->setObjectName(QStringLiteral("videoMixer"));
    // The order fixes the page numbers: the mixer is page 0 and the transition list page 1, and
    // setCurrentIndex(0) below relies on it.
    switcherContainer->addWidget(videoMixer);
    transitionList = new TransitionListWidget();
    transitionList->setObjectName(QStringLiteral("transitionList"));
    switcherContainer->addWidget(transitionList);
    horizontalLayout_6->addWidget(switcherContainer);
    mainSplitter->addWidget(centerWidget);

    mediaBrowserContainer = new QWidget(mainSplitter);
    mediaBrowserContainer->setObjectName(QStringLiteral("mediaBrowserContainer"));
    verticalLayout_3 = new QVBoxLayout(mediaBrowserContainer);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(4);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    frame = new Frame(mediaBrowserContainer);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    verticalLayout_7 = new QVBoxLayout(frame);
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_7->setSpacing(0);
    verticalLayout_7->setContentsMargins(0, 0, 0, 0);
    mediaSplitter = new Splitter(frame);
    mediaSplitter->setObjectName(QStringLiteral("mediaSplitter"));
    mediaSplitter->setOrientation(Qt::Horizontal);
    mediaSplitter->setHandleWidth(4);
    // Either of the two tab areas may be dragged down to nothing, which leaves the whole width to
    // the other.
    mediaSplitter->setChildrenCollapsible(true);
    media1Tab = new TabWidget(mediaSplitter);
    media1Tab->setObjectName(QStringLiteral("media1Tab"));
    mediaSplitter->addWidget(media1Tab);
    media2Tab = new TabWidget(mediaSplitter);
    media2Tab->setObjectName(QStringLiteral("media2Tab"));
    mediaSplitter->addWidget(media2Tab);
    verticalLayout_7->addWidget(mediaSplitter);
    verticalLayout_3->addWidget(frame);
    mainSplitter->addWidget(mediaBrowserContainer);
    verticalLayout->addWidget(mainSplitter);
    // The window owns the whole tree from here on.
    window->setCentralWidget(centralWidget);

    // Comes after all widgets exist, since retranslateUi() uses their pointers without a test.
    retranslateUi(window);
    switcherContainer->setCurrentIndex(0);
    // Connects slots of the window named on_<object name>_<signal> to the children with those
    // names, so it needs the names set and the tree already inside the window. Renaming an object
    // breaks such a connection at run time, without a compile error.
    QMetaObject::connectSlotsByName(window);
}

// May be called again after a change of language. That also puts the time labels back to zero, so
// a time being shown must be set again afterwards. The texts of product, project and currentTime
// are not touched.
void Ui_WindowManager::retranslateUi(QMainWindow*)
{
    // This class is no QObject and has no tr() of its own. The context must match the one in the
    // translation files, or the texts stay as written here.
    const auto tr = [](const char* text) { return QCoreApplication::translate("WindowManager", text); };
    mainLogo->setText(QString());
    runnungTimeLabel->setText(tr("Running Time"));
    runningTime->setText(tr("00:00:00:00"));
    // The leading space keeps the text away from the icon; a translation needs it too.
    streaming->setText(tr(" Streaming"));
    streamingConfig->setText(QString());
    streamingTime->setText(tr("00:00:00:00"));
    recording->setText(tr(" Recording"));
    recordingConfig->setText(QString());
    recordingTime->setText(tr("00:00:00:00"));
    isoCorder->setText(tr(" DOR Adadoz"));
    isoConfig->setText(QString());
    isoCorderTime->setText(tr("00:00:00:00"));
    playout->setText(tr(" Playout"));
    playoutConfig->setText(QString());
    grab->setText(tr(" Grab"));
    grabConfig->setText(QString());
    fullscreen->setText(QString());
}
