// Gallery page: a tree with branches and check boxes, a table with headers, a list.
#include "GalleryPages.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QTableWidget>
#include <QTreeWidget>

// Puts a tree, a table and a list side by side, each filled with fixed samples and left with a
// selected entry so that the highlight shows. Tree and list items join through the parent given to
// their constructor, table cells through setItem, and the views then own them.
QWidget* makeItemViewsPage(QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* layout = new QHBoxLayout(page);

    auto* tree = new QTreeWidget(page);
    tree->setHeaderLabels({"Scene", "Kind"});
    for (const char* name : {"Opening", "Interview", "Credits"}) {
        auto* scene = new QTreeWidgetItem(tree, {name, "scene"});
        scene->setCheckState(0, Qt::Checked);
        for (const char* layer : {"Title", "Logo"}) {
            auto* child = new QTreeWidgetItem(scene, {layer, "layer"});
            child->setCheckState(0, Qt::Unchecked);
        }
    }
    tree->expandItem(tree->topLevelItem(1));
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    // Sorting comes after the lookups above, which count in insertion order: item 1 is Interview
    // and its child 0 is Title. Sorting moves Logo ahead of Title, and Title stays the current
    // item.
    tree->sortByColumn(0, Qt::AscendingOrder);
    tree->setSortingEnabled(true);
    layout->addWidget(tree);

    auto* table = new QTableWidget(6, 3, page);
    table->setHorizontalHeaderLabels({"Input", "Format", "State"});
    for (int r = 0; r < 6; ++r) {
        table->setItem(r, 0, new QTableWidgetItem(QString("CAM %1").arg(r + 1)));
        table->setItem(r, 1, new QTableWidgetItem("1080p50"));
        table->setItem(r, 2, new QTableWidgetItem(r % 2 ? "live" : "idle"));
    }
    table->selectRow(2);
    table->setAlternatingRowColors(true);
    layout->addWidget(table);

    auto* list = new QListWidget(page);
    for (const char* name : {"Recording", "Streaming", "Playout", "Snapshot", "Replay"}) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The first letter picks Streaming and Snapshot as the checked ones.
        item->setCheckState(name[0] == 'S' ? Qt::Checked : Qt::Unchecked);
    }
    list->setCurrentRow(1);
    layout->addWidget(list);
    return page;
}
