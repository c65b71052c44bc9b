/*
 * Creates the dialog's widget tree: on the left two tabs with a list each above a progress row, on
 * the right the size and frame rate fields above a stack of button pages. setupUi builds from the
 * outside in and calls retranslateUi once the widgets exist, since the texts are set there. The
 * left tab index selects the button page, so tabs and pages have to be added in matching order.
 * Qt's parent chain owns the widgets; the class's pointers only refer to them.
 */
#include "app/shell/Ui_ProjectDialog.h"

#include <QCoreApplication>
#include <QSpacerItem>

namespace {
// Common set-up of both lists. With CustomContextMenu a right click emits
// customContextMenuRequested, so the menu itself has to come from a slot connected to that signal.
// NoFocus keeps the list from taking the keyboard focus by click or Tab.
ListWidget* projectListOn(QWidget* page, const char* name)
{
    auto* list = new ListWidget(page);
    list->setObjectName(QString::fromLatin1(name));
    list->setFocusPolicy(Qt::NoFocus);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    list->setFrameShape(QFrame::NoFrame);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return list;
}

// Right alignment puts the end of the caption next to the field or bar that follows it.
QLabel* rightLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The range stays at QSpinBox's default of 0 to 99, so code using the form has to widen it before
// setting a canvas size: setValue(1920) would otherwise be cut to 99.
QSpinBox* customField(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMinimumWidth(70);
    box->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return box;
}
} // namespace

void Ui_ProjectDialog::setupUi(QDialog* dialog)
{
    // A name the caller has already given is kept, as style sheets and findChild may refer to it.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ProjectDialog"));
    dialog->resize(642, 296);
    dialog->setStyleSheet(QString());

    // A layout constructed with a widget becomes that widget's layout, so no setLayout call is
    // needed here or for the layouts below.
    horizontalLayout_5 = new QHBoxLayout(dialog);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(0);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);

    leftContainer = new QWidget(dialog);
    leftContainer->setObjectName(QStringLiteral("leftContainer"));
    QSizePolicy leftPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Of the two halves only this one is given a stretch factor here, so that extra width goes to
    // the lists rather than to the fields.
    leftPolicy.setHorizontalStretch(1);
    leftContainer->setSizePolicy(leftPolicy);
    leftContainer->setMinimumWidth(350);
    verticalLayout_3 = new QVBoxLayout(leftContainer);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);

    tabWidget = new TabWidget(leftContainer);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    QSizePolicy tabPolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The tabs take the spare height, and the progress row below them keeps to what it needs.
    tabPolicy.setVerticalStretch(1);
    tabWidget->setSizePolicy(tabPolicy);
    // Pages are created without a parent because addTab, or addWidget on the stack, takes them
    // over and makes them children of the container.
    project = new QWidget();
    project->setObjectName(QStringLiteral("project"));
    verticalLayout = new QVBoxLayout(project);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    projectList = projectListOn(project, "projectList");
    verticalLayout->addWidget(projectList);
    // The title is left empty for retranslateUi, which finds the tab by its page widget and not by
    // a number.
    tabWidget->addTab(project, QString());
    tamplate = new QWidget();
    tamplate->setObjectName(QStringLiteral("tamplate"));
    verticalLayout_2 = new QVBoxLayout(tamplate);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    templatetList = projectListOn(tamplate, "templatetList");
    verticalLayout_2->addWidget(templatetList);
    // This tab gets index 1 and so belongs to the second page added to stackedWidget.
    tabWidget->addTab(tamplate, QString());
    verticalLayout_3->addWidget(tabWidget);

    progressContainer = new QWidget(leftContainer);
    progressContainer->setObjectName(QStringLiteral("progressContainer"));
    horizontalLayout_3 = new QHBoxLayout(progressContainer);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    progressLabel = rightLabel(progressContainer, "progressLabel");
    horizontalLayout_3->addWidget(progressLabel);
    progressBar = new ProgressBar(progressContainer);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setValue(0);
    progressBar->setTextVisible(false);
    horizontalLayout_3->addWidget(progressBar);
    verticalLayout_3->addWidget(progressContainer);
    horizontalLayout_5->addWidget(leftContainer);

    projectContainer = new TabWidget(dialog);
    projectContainer->setObjectName(QStringLiteral("projectContainer"));
    projectContainerPage1 = new QWidget();
    projectContainerPage1->setObjectName(QStringLiteral("projectContainerPage1"));
    gridLayout = new QGridLayout(projectContainerPage1);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    label = rightLabel(projectContainerPage1, "label");
    gridLayout->addWidget(label, 1, 0);
    canvasSizeCombo = new ComboBox(projectContainerPage1);
    canvasSizeCombo->setObjectName(QStringLiteral("canvasSizeCombo"));
    canvasSizeCombo->setMinimumWidth(160);
    canvasSizeCombo->setEditable(false);
    gridLayout->addWidget(canvasSizeCombo, 1, 1);
    // Holds both number fields and their captions, so the whole row can be shown, hidden or
    // disabled through one widget.
    customContainer = new QWidget(projectContainerPage1);
    customContainer->setObjectName(QStringLiteral("customContainer"));
    horizontalLayout_4 = new QHBoxLayout(customContainer);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(2);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    label_5 = rightLabel(customContainer, "label_5");
    horizontalLayout_4->addWidget(label_5);
    customWidth = customField(customContainer, "customWidth");
    horizontalLayout_4->addWidget(customWidth);
    label_4 = rightLabel(customContainer, "label_4");
    horizontalLayout_4->addWidget(label_4);
    customHeight = customField(customContainer, "customHeight");
    horizontalLayout_4->addWidget(customHeight);
    gridLayout->addWidget(customContainer, 2, 1);
    label_2 = rightLabel(projectContainerPage1, "label_2");
    gridLayout->addWidget(label_2, 3, 0);
    fpsCombo = new ComboBox(projectContainerPage1);
    fpsCombo->setObjectName(QStringLiteral("fpsCombo"));
    gridLayout->addWidget(fpsCombo, 3, 1);
    // The expanding spacers in rows 5 and 7 share the spare height and push the buttons in row 8
    // to the bottom.
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 0, 1, 2);
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 7, 0, 1, 2);

    stackedWidget = new QStackedWidget(projectContainerPage1);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // The fixed vertical policy keeps the button area at its preferred height, leaving the
    // remaining space to the spacers.
    stackedWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    page_3 = new QWidget();
    page_3->setObjectName(QStringLiteral("page_3"));
    horizontalLayout_2 = new QHBoxLayout(page_3);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    importBtn = new QPushButton(page_3);
    importBtn->setObjectName(QStringLiteral("importBtn"));
    horizontalLayout_2->addWidget(importBtn);
    openBtn = new QPushButton(page_3);
    openBtn->setObjectName(QStringLiteral("openBtn"));
    horizontalLayout_2->addWidget(openBtn);
    // Index 0, shown with the project tab: import and open.
    stackedWidget->addWidget(page_3);
    page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    horizontalLayout = new QHBoxLayout(page);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    createBtn = new QPushButton(page);
    createBtn->setObjectName(QStringLiteral("createBtn"));
    horizontalLayout->addWidget(createBtn);
    // Index 1, shown with the tamplate tab: create.
    stackedWidget->addWidget(page);
    gridLayout->addWidget(stackedWidget, 8, 0, 1, 2);
    projectContainer->addTab(projectContainerPage1, QString());
    horizontalLayout_5->addWidget(projectContainer);

    // Each call puts its second widget directly after its first, so the calls have to stay in
    // chain order: open, import, size, rate, tabs, create.
    QWidget::setTabOrder(openBtn, importBtn);
    QWidget::setTabOrder(importBtn, canvasSizeCombo);
    QWidget::setTabOrder(canvasSizeCombo, fpsCombo);
    QWidget::setTabOrder(fpsCombo, tabWidget);
    QWidget::setTabOrder(tabWidget, createBtn);
    QWidget::setTabOrder(createBtn, projectContainer);

    // Has to follow the addTab calls: indexOf gives -1 for a page not yet added, and its title
    // would stay empty.
    retranslateUi(dialog);
    // Ties the button page to the chosen tab; a tab added or moved without its counterpart in the
    // stack would show the wrong buttons.
    QObject::connect(tabWidget, &QTabWidget::currentChanged, stackedWidget, &QStackedWidget::setCurrentIndex);
    tabWidget->setCurrentIndex(0);
    // Set directly because the first tab is current as soon as it is added, so selecting index 0
    // again emits no currentChanged.
    stackedWidget->setCurrentIndex(0);
    // Both combos are still empty here; -1 is Qt's index for no selection.
    canvasSizeCombo->setCurrentIndex(-1);
    fpsCombo->setCurrentIndex(-1);
}

// Only sets texts, so it can run again after a language change; it also puts progressLabel back to
// its starting text.
void Ui_ProjectDialog::retranslateUi(QDialog* dialog)
{
    // The context has to equal the one in the translation files; a text without a translation
    // comes back unchanged.
    const auto tr = [](const char* text) { return QCoreApplication::translate("ProjectDialog", text); };
    dialog->setWindowTitle(tr("Tornquil"));
    tabWidget->setTabText(tabWidget->indexOf(project), tr("Recent Projects"));
    tabWidget->setTabText(tabWidget->indexOf(tamplate), tr("Template"));
    progressLabel->setText(tr("initialize"));
    label->setText(tr("Project Size:"));
    label_5->setText(tr("W:"));
    label_4->setText(tr("H:"));
    label_2->setText(tr("Frame Rate:"));
    importBtn->setText(tr("Import..."));
    openBtn->setText(tr("Open"));
    createBtn->setText(tr("Create a new project"));
    projectContainer->setTabText(projectContainer->indexOf(projectContainerPage1), QString());
}
