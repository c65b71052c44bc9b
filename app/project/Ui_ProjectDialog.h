/*
 * Gives the dialog's code named access to the widgets and layouts of its form. The members are
 * bare pointers without initial values, so setupUi() has to run before one of them is used.
 */
#pragma once
// The project dialog's form: the widget tree with its object names, layouts, tab order and
// translated texts (context "ProjectDialog").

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

class Ui_ProjectDialog {
public:
    QHBoxLayout* horizontalLayout_5;
    QWidget* leftContainer;
    QVBoxLayout* verticalLayout_3;
    QTabWidget* tabWidget;
    QWidget* project;
    QVBoxLayout* verticalLayout;
    QListWidget* projectList;
    // The spelling of this name and of templatetList is part of the interface: code using the form
    // refers to the members exactly so.
    QWidget* tamplate;
    QVBoxLayout* verticalLayout_2;
    QListWidget* templatetList;
    QWidget* progressContainer;
    QHBoxLayout* horizontalLayout_3;
    QLabel* progressLabel;
    QProgressBar* progressBar;
    // A tab widget of its own, despite the name, separate from tabWidget above.
    QTabWidget* projectContainer;
    QWidget* projectContainerPage1;
    QGridLayout* gridLayout;
    QLabel* label;
    QComboBox* canvasSizeCombo;
    QWidget* customContainer;
    QHBoxLayout* horizontalLayout_4;
    QLabel* label_5;
    QSpinBox* customWidth;
    QLabel* label_4;
    QSpinBox* customHeight;
    QLabel* label_2;
    QComboBox* fpsCombo;
    QStackedWidget* stackedWidget;
    QWidget* page_3;
    QHBoxLayout* horizontalLayout_2;
    QPushButton* importBtn;
    QPushButton* openBtn;
    QWidget* page;
    QHBoxLayout* horizontalLayout;
    QPushButton* createBtn;

    void setupUi(QDialog* dialog);
    // Works on existing widgets, so it must follow setupUi().
    void retranslateUi(QDialog* dialog);
};
