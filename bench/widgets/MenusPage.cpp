// Gallery page: a menu bar and an open menu with every kind of item, shown inline.
#include "GalleryPages.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QVBoxLayout>

// Stacks a menu bar above a menu embedded in the page, with stretches that hold the menu at the
// top left. The actions have no handlers; they show shortcuts, a disabled item, check marks, a
// section, a submenu and the default item.
QWidget* makeMenusPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    auto* bar = new QMenuBar(page);
    for (const char* title : {"&File", "&Macro", "&Output", "&View", "&Help"})
        bar->addMenu(title)->addAction("Item");
    layout->addWidget(bar);

    // A menu kept as a plain child widget so that it stays visible.
    auto* menu = new QMenu(page);
    // QMenu is created as a popup window; as a plain widget it can be placed by the row layout.
    menu->setWindowFlags(Qt::Widget);
    menu->addAction(page->style()->standardIcon(QStyle::SP_DialogOpenButton), "Open...")->setShortcut(QKeySequence::Open);
    menu->addAction("Save")->setShortcut(QKeySequence::Save);
    auto* disabled = menu->addAction("Save As...");
    disabled->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    disabled->setEnabled(false);
    menu->addSection("Outputs");
    auto* loop = menu->addAction("Loop playlist");
    loop->setCheckable(true);
    loop->setChecked(true);
    auto* formats = new QActionGroup(menu);
    for (const char* format : {"PAL", "NTSC"}) {
        auto* action = menu->addAction(format);
        action->setCheckable(true);
        action->setChecked(format[0] == 'P');
        // The group is exclusive by default, so choosing NTSC clears PAL, which starts checked.
        formats->addAction(action);
    }
    menu->addSeparator();
    auto* recent = menu->addMenu("Recent projects");
    recent->addAction("Show.tqprj");
    menu->setDefaultAction(menu->addAction("Start"));
    // Highlights the item as if the pointer were on it.
    menu->setActiveAction(loop);
    auto* row = new QHBoxLayout;
    row->addWidget(menu);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addStretch(1);
    return page;
}
