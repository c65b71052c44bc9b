/*
 * Builds the studio window's widget tree in one pass and gives its tabs their texts. Three
 * splitters are nested: the vertical one holds the working area over the timeline, that area
 * splits into the lists and the rest, and the rest splits into the canvas and the panels. setupUi
 * must come first, since retranslateUi looks the tab pages up through the pointers it fills in.
 * The widgets belong to their Qt parents; the form only keeps pointers to them.
 */
#include "app/studio/KinetStudioForm.h"

#include "app/studio/library/KinetListView.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/library/SceneListView.h"
#include "app/studio/library/StylesView.h"
#include "app/studio/library/TemplateView.h"
#include "app/studio/timeline/TimeLine.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/containers/StatusBar.h"
#include "libwidgets/widgets/containers/TabWidget.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Sets the object name, by which findChild and style sheets reach a widget, and hands the same
// typed pointer back so that making and naming fit in one expression.
template <class T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
} // namespace

// Meant for one call on a fresh window: a second call would build another set of widgets and
// overwrite the pointers to the first.
void Ui_KinetStudio::setupUi(QMainWindow* window)
{
    window->setObjectName(QStringLiteral("KinetStudio"));
    window->resize(1600, 850);
    window->setFocusPolicy(Qt::ClickFocus);

    centralwidget = named(new QWidget(window), "centralwidget");
    verticalLayout_5 = named(new QVBoxLayout(centralwidget), "verticalLayout_5");
    verticalLayout_5->setSpacing(0);
    mainSplitter = named(new Splitter(centralwidget), "mainSplitter");
    mainSplitter->setOrientation(Qt::Vertical);
    mainSplitter->setHandleWidth(38);

    leftSplitter = named(new Splitter(mainSplitter), "leftSplitter");
    leftSplitter->setOrientation(Qt::Horizontal);
    leftSplitter->setHandleWidth(38);
    leftSplitter->setChildrenCollapsible(true);

    frame = named(new Frame(leftSplitter), "frame");
    frame->setMinimumWidth(180);
    frame->setFrameShape(QFrame::NoFrame);
    frame->setFrameShadow(QFrame::Plain);
    verticalLayout = named(new QVBoxLayout(frame), "verticalLayout");
    verticalLayout->setSpacing(0);
    mediaTab = named(new TabWidget(frame), "mediaTab");
    sceneListView = named(new SceneListView(), "sceneListView");
    kinetListView = named(new KinetListView(), "kinetListView");
    // The tab titles stay empty here; retranslateUi fills them in, so the texts have a single
    // source.
    mediaTab->addTab(sceneListView, QString());
    mediaTab->addTab(kinetListView, QString());
    verticalLayout->addWidget(mediaTab);
    leftSplitter->addWidget(frame);

    rightSplitter = named(new Splitter(leftSplitter), "rightSplitter");
    rightSplitter->setOrientation(Qt::Horizontal);
    rightSplitter->setChildrenCollapsible(true);
    previewFrame = named(new Frame(rightSplitter), "previewFrame");
    previewFrame->setFrameShape(QFrame::NoFrame);
    previewFrame->setFrameShadow(QFrame::Plain);
    verticalLayout_3 = named(new QVBoxLayout(previewFrame), "verticalLayout_3");
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(1, 1, 1, 1);
    graphicsView = new GraphicsView(previewFrame);
    verticalLayout_3->addWidget(graphicsView);
    rightSplitter->addWidget(previewFrame);

    propertyFrame = named(new QWidget(rightSplitter), "propertyFrame");
    // Equal minimum and maximum pin the panels at 380 pixels: dragging the handle can only
    // collapse them or bring them back, and extra width goes to the canvas.
    propertyFrame->setMinimumWidth(380);
    propertyFrame->setMaximumWidth(380);
    verticalLayout_4 = named(new QVBoxLayout(propertyFrame), "verticalLayout_4");
    verticalLayout_4->setSpacing(0);
    propertyTab = named(new TabWidget(propertyFrame), "propertyTab");
    propertyView = named(new PropertyView(), "propertyView");
    effectView = named(new EffectView(), "effectView");
    templateView = named(new TemplateView(), "templateView");
    styleView = named(new StylesView(), "styleView");
    propertyTab->addTab(propertyView, QString());
    propertyTab->addTab(effectView, QString());
    propertyTab->addTab(templateView, QString());
    propertyTab->addTab(styleView, QString());
    verticalLayout_4->addWidget(propertyTab);
    rightSplitter->addWidget(propertyFrame);
    leftSplitter->addWidget(rightSplitter);
    mainSplitter->addWidget(leftSplitter);

    timelineBase = named(new QWidget(mainSplitter), "timelineBase");
    verticalLayout_2 = named(new QVBoxLayout(timelineBase), "verticalLayout_2");
    verticalLayout_2->setSpacing(0);
    timeline = new TimeLine(timelineBase);
    verticalLayout_2->addWidget(timeline);
    mainSplitter->addWidget(timelineBase);
    // The canvas is never squeezed away by a panel shown beside or below it: the panels give
    // way, down to nothing, but the canvas's side keeps its minimum.
    mainSplitter->setCollapsible(mainSplitter->indexOf(leftSplitter), false);
    // setCollapsible takes an index, so these calls have to follow the addWidget calls that give
    // the panes their places.
    leftSplitter->setCollapsible(leftSplitter->indexOf(rightSplitter), false);
    rightSplitter->setCollapsible(rightSplitter->indexOf(previewFrame), false);
    previewFrame->setMinimumSize(120, 80);
    verticalLayout_5->addWidget(mainSplitter);
    window->setCentralWidget(centralwidget);

    menubar = named(new QMenuBar(window), "menubar");
    window->setMenuBar(menubar);
    statusbar = named(new StatusBar(window), "statusbar");
    statusbar->setMinimumSize(3, 30);
    window->setStatusBar(statusbar);
    // QMainWindow::saveState and restoreState recognise a tool bar by its object name, so a new
    // name would lose the stored position.
    mainToolBar = named(new QToolBar(window), "mainToolBar");
    mainToolBar->setIconSize(QSize(16, 16));
    mainToolBar->setFocusPolicy(Qt::ClickFocus);
    window->addToolBar(Qt::TopToolBarArea, mainToolBar);

    // Needs the lists and panels already in their tabs, as it finds each tab by its page.
    retranslateUi(window);
    mediaTab->setCurrentIndex(0);
    propertyTab->setCurrentIndex(0);
}

// Only sets texts, so it can be called again after a language change.
void Ui_KinetStudio::retranslateUi(QMainWindow*)
{
    // The context is the window's class name, not the form's; translations are looked up under
    // that exact string.
    const auto tr = [](const char* text) { return QCoreApplication::translate("KinetStudio", text); };
    // indexOf finds the tab by its page, so reordering the addTab calls cannot mix up the titles.
    mediaTab->setTabText(mediaTab->indexOf(sceneListView), tr("Scene"));
    mediaTab->setTabText(mediaTab->indexOf(kinetListView), tr("Kinet"));
    propertyTab->setTabText(propertyTab->indexOf(propertyView), tr("Property"));
    propertyTab->setTabText(propertyTab->indexOf(effectView), tr("Effect"));
    propertyTab->setTabText(propertyTab->indexOf(templateView), tr("Template"));
    propertyTab->setTabText(propertyTab->indexOf(styleView), tr("Style"));
}
