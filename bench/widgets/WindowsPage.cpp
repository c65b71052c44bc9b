// Gallery page: sub-windows with title bars, a main window's tool bar, dock widget and status bar.
#include "GalleryPages.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>

QWidget* makeWindowsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QHBoxLayout(page);

    auto* area = new QMdiArea(page);
    for (const char* title : {"Preview", "Program"}) {
        // addSubWindow wraps the label in a sub-window that the area owns. As the area may already
        // be visible, Qt asks for each sub-window to be shown explicitly.
        QMdiSubWindow* window = area->addSubWindow(new QLabel(QString("%1 monitor").arg(title)));
        window->setWindowTitle(title);
        window->resize(220, 140);
        window->show();
    }
    // Tiling divides the area between the two sub-windows, so it replaces the sizes given in the
    // loop and has to follow it.
    area->tileSubWindows();
    area->setMinimumSize(300, 260);
    layout->addWidget(area, 1);

    auto* main = new QMainWindow(nullptr, Qt::Widget);
    auto* tools = main->addToolBar("Transport");
    tools->addAction(page->style()->standardIcon(QStyle::SP_MediaPlay), "Play");
    tools->addAction(page->style()->standardIcon(QStyle::SP_MediaStop), "Stop");
    tools->addSeparator();
    tools->addAction("Cut");
    auto* dock = new QDockWidget("Audio mixer", main);
    dock->setWidget(new QLabel("Master  -12 dB"));
    main->addDockWidget(Qt::LeftDockWidgetArea, dock);
    main->setCentralWidget(new QTextEdit("Notes for the show"));
    main->statusBar()->showMessage("Recording 00:12:04");
    main->statusBar()->setSizeGripEnabled(true);
    main->setMinimumSize(360, 260);
    // Adding the main window to the layout makes it a child of the page and drops its window flag,
    // so it is drawn inside the page, with equal stretch beside the area.
    layout->addWidget(main, 1);
    return page;
}
