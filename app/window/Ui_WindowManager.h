/*
 * Holds the pointers that setupUi() fills and retranslateUi() then uses to set the texts. They
 * have no initial values, so none may be read before setupUi() has run. The widgets belong to
 * their Qt parents: this class deletes nothing, and the pointers are of no use once the window is
 * gone.
 */
#pragma once
// The main window's form: the widget tree with its object names, sizes and icons, and its
// translated texts (context "WindowManager").

#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/small/Widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFrame>

// Declared only, as pointers need no more; code that calls their methods includes their headers
// itself.
class ChatWidget;
class MacroWidget;
class QMainWindow;
class TransitionListWidget;
class VideoMixerWidget;

class Ui_WindowManager {
public:
    QWidget* centralWidget;
    QVBoxLayout* verticalLayout;
    Widget* titleContainer;
    QHBoxLayout* horizontalLayout_4;
    QLabel* mainLogo;
    QLabel* product;
    QWidget* menuWidget;
    QWidget* delayContainer;
    QHBoxLayout* horizontalLayout_5;
    QLabel* project;
    QLabel* currentTime;
    QLabel* runnungTimeLabel;
    QLabel* runningTime;
    // Hiding this holder frees the room of the button, gear and time together, while hiding
    // streamingTime alone keeps its room.
    QWidget* streamingContainer;
    QHBoxLayout* horizontalLayout;
    QPushButton* streaming;
    QToolButton* streamingConfig;
    QLabel* streamingTime;
    QWidget* recordingContainer;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* recording;
    QToolButton* recordingConfig;
    QLabel* recordingTime;
    QWidget* isoContainer;
    QHBoxLayout* horizontalLayout_8;
    QPushButton* isoCorder;
    QToolButton* isoConfig;
    QLabel* isoCorderTime;
    QWidget* externalContainer;
    QHBoxLayout* horizontalLayout_3;
    QPushButton* playout;
    QToolButton* playoutConfig;
    QWidget* grabContainer;
    QHBoxLayout* horizontalLayout_7;
    QPushButton* grab;
    QToolButton* grabConfig;
    QToolButton* fullscreen;
    Splitter* mainSplitter;
    QWidget* centerWidget;
    QHBoxLayout* horizontalLayout_6;
    MacroWidget* macroWidget;
    ChatWidget* chatWidget;
    // Has no pages after setupUi().
    QStackedWidget* renderMode;
    // Page 0 is videoMixer, page 1 transitionList.
    QStackedWidget* switcherContainer;
    VideoMixerWidget* videoMixer;
    TransitionListWidget* transitionList;
    QWidget* mediaBrowserContainer;
    QVBoxLayout* verticalLayout_3;
    Frame* frame;
    QVBoxLayout* verticalLayout_7;
    Splitter* mediaSplitter;
    TabWidget* media1Tab;
    TabWidget* media2Tab;

    void setupUi(QMainWindow* window);
    // Needs setupUi() first, which calls it once itself; the argument is not used.
    void retranslateUi(QMainWindow* window);
};
