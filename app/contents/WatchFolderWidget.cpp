/*
 * Shows the watch folders as editable rows and keeps them in a JSON file. load() replaces the rows
 * with those of the file, and write() saves the rows in list order. Edits live only in the row
 * widgets until apply() writes them; cancel() reads the file again and so drops them. Each row is
 * a list item with a WatchItem as its widget, and the row's removeItem signal names the item to
 * delete.
 */
#include "app/contents/WatchFolderWidget.h"

#include "app/contents/WatchItem.h"
#include "app/control/Model.h"
#include "app/project/ProjectManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/SimpleListWidget.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSpacerItem>
#include <QToolButton>

namespace {
// Gives the number of slots a layout type has. An unknown type has 0, so the range check in load()
// refuses whatever index comes with it.
int slotsOf(int layoutType)
{
    switch (layoutType) {
    case LayoutType::Clip:
        return SlotCount::Clip;
    case LayoutType::Still:
        return SlotCount::Still;
    case LayoutType::Audio:
        return SlotCount::Audio;
    default:
        return 0;
    }
}
} // namespace

WatchFolderWidget::WatchFolderWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WatchFolderWidget"));
    resize(534, 258);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_list = new SimpleListWidget(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDropIndicatorShown(false);
    m_create = new QPushButton(tr("Create a watch folder"), this);
    m_create->setObjectName(QStringLiteral("create"));
    grid->addWidget(m_list, 0, 0, 1, 4);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    grid->addWidget(m_create, 1, 1, 1, 2);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3);
    m_list->viewport()->setBackgroundRole(QPalette::Window);
    // The settings are copied, so a later change in the project does not reach this copy by
    // itself.
    if (ProjectManager* project = ProjectManager::instance())
        contents = *project->contentsSettings();
    connect(m_create, &QPushButton::clicked, this, &WatchFolderWidget::createItem);
    // load() builds its path from the settings copy and this name, so both have to be set before
    // it is called.
    fileName = QStringLiteral("default");
    load();
}

WatchFolderWidget::~WatchFolderWidget() = default;

QString WatchFolderWidget::filePath() const
{
    // cleanPath() drops a trailing slash, so "D:/watch/" and "D:/watch" lead to the same file,
    // default.json in that folder.
    return QDir::cleanPath(contents.watchfoldersPath) + QDir::separator() + fileName + ".json";
}

// Null when index is outside the list or the item there carries no WatchItem; callers have to
// check.
WatchItem* WatchFolderWidget::row(int index) const
{
    QListWidgetItem* item = m_list->item(index);
    return item ? qobject_cast<WatchItem*>(m_list->itemWidget(item)) : nullptr;
}

WatchItem* WatchFolderWidget::appendRow()
{
    auto* item = new QListWidgetItem;
    auto* row = new WatchItem(item);
    m_list->addItem(item);
    // The item must already be in the list, since a widget can only be set for an item the list
    // knows. The list owns both from here on.
    m_list->setItemWidget(item, row);
    // The item has no text of its own to take a height from, so the row widget's size is handed
    // over.
    item->setSizeHint(row->size());
    connect(row, qOverload<QListWidgetItem*>(&WatchItem::removeItem), this, &WatchFolderWidget::removeItem);
    return row;
}

void WatchFolderWidget::load()
{
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    QFile file(filePath());
    // A file that is missing or cannot be read leaves the list empty, as do broken JSON and an
    // empty object below.
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    if (root.isEmpty())
        return;
    for (const QJsonValue& value : root.value("WATCHFOLDER").toArray()) {
        const QJsonObject entry = value.toObject();
        const QString path = entry.value("location").toString();
        const bool on = entry.value("enable").toBool(false);
        const int layoutType = entry.value("layoutType").toInt(0);
        const int layoutIndex = entry.value("layoutIndex").toInt(0);
        // An index has to lie from 0 to one below the slot count of its type. Other entries get no
        // row, so the next write() leaves them out of the file.
        if (layoutIndex < 0 || layoutIndex >= slotsOf(layoutType))
            continue;
        auto* item = new QListWidgetItem;
        auto* row = new WatchItem(item);
        row->location->setText(path);
        // The choice is found by the type and index stored with each action, not by its position
        // in the box, so the file does not depend on the order of the actions. Without a match the
        // box keeps its initial choice.
        for (int i = 0; i < row->actionList->count(); ++i)
            if (WatchItem::target(row->actionList->itemData(i)) == qMakePair(layoutType, layoutIndex)) {
                row->actionList->setCurrentIndex(i);
                break;
            }
        row->enable->setChecked(on);
        m_list->addItem(item);
        m_list->setItemWidget(item, row);
        item->setSizeHint(row->size());
        connect(row, qOverload<QListWidgetItem*>(&WatchItem::removeItem), this, &WatchFolderWidget::removeItem);
    }
}

bool WatchFolderWidget::write()
{
    const QString path = filePath();
    // QSaveFile does not create folders, so the path is made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The text goes to a temporary file that replaces the old one only at commit(), so a failure
    // on the way leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning() << "Couldn't open save file.";
        return false;
    }
    QJsonArray rows;
    for (int i = 0; i < m_list->count(); ++i) {
        WatchItem* item = row(i);
        if (!item)
            continue;
        // The same pair that load() compares with, so a saved choice is found again on reading.
        const QPair<int, int> target = WatchItem::target(item->actionList->currentData());
        QJsonObject entry;
        entry.insert("location", item->location->text());
        entry.insert("enable", item->enable->isChecked());
        entry.insert("layoutType", target.first);
        entry.insert("layoutIndex", target.second);
        rows.append(entry);
    }
    QJsonObject root;
    root.insert("WATCHFOLDER", rows);
    const QByteArray text = QJsonDocument(root).toJson(QJsonDocument::Indented);
    // A short write (a full disk) must not replace the old file: QSaveFile commits it otherwise.
    if (file.write(text) != text.size() || !file.flush() || file.error() != QFileDevice::NoError)
        file.cancelWriting();
    // commit() also returns false after cancelWriting(), so a short write and a failed replacement
    // both end in this warning.
    if (!file.commit()) {
        qWarning() << "Couldn't open save file." << file.errorString();
        return false;
    }
    return true;
}

void WatchFolderWidget::apply()
{
    write();
}

void WatchFolderWidget::cancel()
{
    load();
}

void WatchFolderWidget::createItem()
{
    // The new row is not in the file until apply() runs.
    appendRow();
}

void WatchFolderWidget::removeItem(QListWidgetItem* item)
{
    // The item's destructor takes it out of its list, so no takeItem() is needed. The file keeps
    // the entry until the next apply(), and cancel() brings it back.
    delete item;
}
