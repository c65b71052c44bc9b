/*
 * Holds the pointers that setupUi fills and retranslateUi reads, so setupUi has to come first.
 */
#pragma once
// The project dialog's form: the widget tree with its object names, layouts, tab order and
// translated texts (context "ProjectDialog").

#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

// The pointers have no initial value, so none may be read before setupUi. The dialog owns the
// widgets, which makes the pointers invalid once it is destroyed.
class Ui_ProjectDialog {
public:
    QHBoxLayout* horizontalLayout_5;
    QWidget* leftContainer;
    QVBoxLayout* verticalLayout_3;
    TabWidget* tabWidget;
    QWidget* project;
    QVBoxLayout* verticalLayout;
    ListWidget* projectList;
    QWidget* tamplate;
    QVBoxLayout* verticalLayout_2;
    ListWidget* templatetList;
    QWidget* progressContainer;
    QHBoxLayout* horizontalLayout_3;
    QLabel* progressLabel;
    ProgressBar* progressBar;
    TabWidget* projectContainer;
    QWidget* projectContainerPage1;
    QGridLayout* gridLayout;
    QLabel* label;
    ComboBox* canvasSizeCombo;
    // The row with customWidth, customHeight and their captions.
    QWidget* customContainer;
    QHBoxLayout* horizontalLayout_4;
    QLabel* label_5;
    QSpinBox* customWidth;
    QLabel* label_4;
    QSpinBox* customHeight;
    QLabel* label_2;
    ComboBox* fpsCombo;
    // Follows tabWidget's index: page_3 goes with project, page with tamplate.
    QStackedWidget* stackedWidget;
    QWidget* page_3;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* importBtn;
    QPushButton* openBtn;
    QWidget* page;
    QHBoxLayout* horizontalLayout;
    QPushButton* createBtn;

    // Meant for one call on a dialog that has no layout yet; a second call would create another
    // set of widgets, and a widget takes only one layout.
    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
