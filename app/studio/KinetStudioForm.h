#pragma once
// The studio window's form: the canvas in the middle, the scene and camera lists on the left,
// the property, effect, template and style panels on the right, the timeline at the bottom, the
// menu bar, the status bar and the (hidden) top tool bar.

#include <QString>

class EffectView;
class Frame;
class GraphicsView;
class KinetListView;
class PropertyView;
class QMainWindow;
class QMenuBar;
class QToolBar;
class QVBoxLayout;
class QWidget;
class SceneListView;
class Splitter;
class StatusBar;
class StylesView;
class TabWidget;
class TemplateView;
class TimeLine;

class Ui_KinetStudio {
public:
    QWidget* centralwidget = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    Splitter* mainSplitter = nullptr;
    Splitter* leftSplitter = nullptr;
    Frame* frame = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    TabWidget* mediaTab = nullptr;
    SceneListView* sceneListView = nullptr;
    KinetListView* kinetListView = nullptr;
    Splitter* rightSplitter = nullptr;
    Frame* previewFrame = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    GraphicsView* graphicsView = nullptr;
    QWidget* propertyFrame = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    TabWidget* propertyTab = nullptr;
    PropertyView* propertyView = nullptr;
    EffectView* effectView = nullptr;
    TemplateView* templateView = nullptr;
    StylesView* styleView = nullptr;
    QWidget* timelineBase = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    TimeLine* timeline = nullptr;
    QMenuBar* menubar = nullptr;
    StatusBar* statusbar = nullptr;
    QToolBar* mainToolBar = nullptr;

    void setupUi(QMainWindow* window);
    void retranslateUi(QMainWindow* window);
};
