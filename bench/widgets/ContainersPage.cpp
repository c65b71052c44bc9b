// Gallery page: tab widgets with tabs on each side, group boxes, frames and a splitter.
#include "GalleryPages.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QVBoxLayout>

namespace {

// Builds a grid of three columns: tab widgets with tabs at the top, bottom and left in row 0, two
// group boxes and a stack of frames in row 1, a splitter and a tool box in row 2. The helper makes
// the tab widgets alike except for tab side and close buttons; the tab CAM 1 holds the label "CAM
// 1 settings". Labels and editors created without a parent get one when their container takes them
// in, so the page ends up owning them all.
QTabWidget* tabs(QWidget* parent, QTabWidget::TabPosition position, bool closable)
{
    auto* tabWidget = new QTabWidget(parent);
    tabWidget->setTabPosition(position);
    tabWidget->setTabsClosable(closable);
    for (const char* title : {"CAM 1", "CAM 2", "CLIP 1"})
        tabWidget->addTab(new QLabel(QString("%1 settings").arg(title)), title);
    tabWidget->setMinimumSize(220, 110);
    return tabWidget;
}

} // namespace

QWidget* makeContainersPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* grid = new QGridLayout(page);
    grid->addWidget(tabs(page, QTabWidget::North, true), 0, 0);
    grid->addWidget(tabs(page, QTabWidget::South, false), 0, 1);
    grid->addWidget(tabs(page, QTabWidget::West, false), 0, 2);

    auto* group = new QGroupBox("Audio", page);
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(new QPushButton("Mute", group));
    auto* checkable = new QGroupBox("Record each input", page);
    // A checkable group box starts checked, so its contents are enabled until the user clears it.
    checkable->setCheckable(true);
    auto* checkableLayout = new QVBoxLayout(checkable);
    checkableLayout->addWidget(new QLabel("Folder: Recordings", checkable));
    grid->addWidget(group, 1, 0);
    grid->addWidget(checkable, 1, 1);

    auto* frames = new QWidget(page);
    auto* framesLayout = new QVBoxLayout(frames);
    for (int shape : {QFrame::Box, QFrame::StyledPanel, QFrame::HLine}) {
        auto* frame = new QFrame(frames);
        frame->setFrameShape(QFrame::Shape(shape));
        // A line needs only a few pixels, while the box and the panel need room inside to be seen.
        frame->setMinimumHeight(shape == QFrame::HLine ? 4 : 24);
        framesLayout->addWidget(frame);
    }
    grid->addWidget(frames, 1, 2);

    auto* splitter = new QSplitter(page);
    for (const char* text : {"Inputs", "Program", "Mixer"})
        splitter->addWidget(new QTextEdit(text));
    splitter->setMinimumHeight(90);
    grid->addWidget(splitter, 2, 0, 1, 2);

    auto* toolBox = new QToolBox(page);
    toolBox->addItem(new QLabel("Transitions"), "Transitions");
    toolBox->addItem(new QLabel("Keyers"), "Keyers");
    grid->addWidget(toolBox, 2, 2);
    grid->setRowStretch(3, 1);
    return page;
}
