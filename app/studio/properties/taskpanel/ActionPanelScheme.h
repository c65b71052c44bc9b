#pragma once
// The look and timing shared by the task-panel widgets: header height, hover fade, fold steps.
// One process-wide default; nothing builds another, so folds complete in one step with no delay.

#include <QPixmap>
#include <QSize>
#include <QString>

class ActionPanelScheme {
public:
    ActionPanelScheme() = default;

    // The shared default, made on first use.
    static ActionPanelScheme* defaultScheme();

    int headerHeight = 28;
    bool headerHoverFade = false;
    QPixmap headerButtonFold;
    QPixmap headerButtonFoldOver;
    QPixmap headerButtonUnfold;
    QPixmap headerButtonUnfoldOver;
    QSize headerButtonSize{-1, -1};
    int foldSteps = 1;
    int foldStepDelay = 0; // milliseconds before each step
    int groupFoldEffect = 0;
    bool groupFoldThaw = false;
    QString styleSheet;
};
