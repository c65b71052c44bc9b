/*
 * Shows the grouped shortcuts as editable rows and moves keys between those rows and the Shortcut
 * objects. loadItems() builds the rows from the HotkeyManager's groups, and m_items then serves
 * the conflict check, apply(), cancel() and defaultValue(). A row finds its shortcut again by its
 * object name, so edits stay in the fields until apply() looks each shortcut up and saves.
 */
#include "app/shell/HotkeyWidget.h"

#include "app/hotkeys/HotkeyManager.h"
#include "app/hotkeys/Shortcut.h"
#include "app/macro/MacroManager.h"
#include "app/hotkeys/BindingPages.h"
#include "app/shell/HotkeyItem.h"
#include "libwidgets/widgets/capture/KeySequenceEdit.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The untranslated names are the keys into hotkeyMap(); their translations are only the list
// titles. The order must match pageNames, since loadItems() pairs group and container by index.
const char* const groups[] = {QT_TRANSLATE_NOOP("HotkeyWidget", "Sources"), QT_TRANSLATE_NOOP("HotkeyWidget", "Switcher"),
                              QT_TRANSLATE_NOOP("HotkeyWidget", "Media"), QT_TRANSLATE_NOOP("HotkeyWidget", "Output")};
const BindingPageNames pageNames[] = {{"sources", "sourcesContainer", "scrollArea", "verticalLayout"},
                                     {"switcher", "switcherContainer", "scrollArea_4", "verticalLayout_4"},
                                     {"media", "mediaContainer", "scrollArea_2", "verticalLayout_2"},
                                     {"output", "outputContainer", "scrollArea_3", "verticalLayout_3"}};

// Null when there is no manager or no shortcut has the name; callers then skip the row.
Shortcut* shortcutNamed(const QString& name)
{
    if (HotkeyManager* hotkeys = HotkeyManager::instance())
        for (Shortcut* s : hotkeys->hotkeys())
            if (s->name() == name)
                return s;
    return nullptr;
}
} // namespace

HotkeyWidget::HotkeyWidget(QWidget* parent)
    : QWidget(parent), m_list(new ListWidget(this)), m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("HotkeyWidget"));
    resize(641, 299);
    setFocusPolicy(Qt::ClickFocus);
    QStringList titles;
    for (const char* group : groups)
        titles << tr(group);
    m_containers = buildBindingPages(this, m_list, m_stack, titles, pageNames);
    m_list->setCurrentRow(0);
    m_stack->setCurrentIndex(0);
}

HotkeyWidget::~HotkeyWidget() = default;

void HotkeyWidget::loadItems()
{
    HotkeyManager* hotkeys = HotkeyManager::instance();
    if (!hotkeys)
        return;
    const QFontMetrics metrics(font());
    // One width for all four pages, at least 90 pixels and as wide as the longest text, so the key
    // fields line up from page to page.
    int labelWidth = 90;
    for (const char* group : groups)
        for (const Shortcut* s : hotkeys->hotkeyMap().value(QString::fromLatin1(group)))
            labelWidth = qMax(labelWidth, metrics.horizontalAdvance(s->text()));
    for (int i = 0; i < 4; ++i)
        m_items += createItem(m_containers.at(i), hotkeys->hotkeyMap().value(QString::fromLatin1(groups[i])),
                              labelWidth);
    // Freshly loaded shortcuts take over the state last given to enableHotkeys().
    hotkeys->setRegistered(m_hotkeysEnabled);
}

QList<HotkeyItem*> HotkeyWidget::createItem(QWidget* container, const QList<Shortcut*>& shortcuts, int labelWidth)
{
    QVBoxLayout* column = bindingColumn(container);
    QList<HotkeyItem*> rows;
    for (Shortcut* s : shortcuts) {
        auto* row = new HotkeyItem(container);
        addBindingRow(column, row, row->nameLabel(), s->name(), s->text(), labelWidth);
        // The keys are set before the signal is connected, so filling a row does not start the
        // conflict check. The old key is what a refused entry falls back to.
        row->keySequence()->setKeySequence(s->key());
        row->keySequence()->setOldKeySequence(s->key());
        row->keySequence()->setDefaultKeySequence(s->defaultKey());
        connect(row->keySequence(), &KeySequenceEdit::keySequenceChanged, this, &HotkeyWidget::keySequenceChange);
        connect(row->clearButton(), &QToolButton::clicked, row->keySequence(), &KeySequenceEdit::clearKeySequence);
        rows.append(row);
    }
    column->addStretch();
    return rows;
}

void HotkeyWidget::clearItems()
{
    // The list is emptied together with the pages because item(), apply() and cancel() walk it.
    m_items.clear();
    clearBindingPages(m_containers);
}

HotkeyItem* HotkeyWidget::item(const QString& name) const
{
    for (HotkeyItem* row : m_items)
        if (row->objectName() == name)
            return row;
    return nullptr;
}

void HotkeyWidget::keySequenceChange(const QKeySequence& key)
{
    // The field that sent the signal is left out of the comparison, or it would always conflict
    // with itself.
    auto* field = qobject_cast<KeySequenceEdit*>(sender());
    bool taken = false;
    if (MacroManager* macros = MacroManager::instance())
        taken = macros->hotkeyContains(key);
    // An empty key is not compared with the other rows, so several shortcuts may be without a key.
    if (!taken && !key.isEmpty())
        for (const HotkeyItem* row : qAsConst(m_items))
            if (row->keySequence() != field && row->keySequence()->keySequence() == key) {
                taken = true;
                break;
            }
    if (!taken)
        return;
    QMessageBox::warning(nullptr, tr("Warning"),
                         tr("'%1' is already in use. try another shortcut.").arg(key.toString(QKeySequence::PortableText)),
                         QMessageBox::Ok);
    if (field) {
        // Blocked so that putting the old key back cannot start this check again.
        const QSignalBlocker block(field);
        field->setKeySequence(field->oldKeySequence());
    }
}

bool HotkeyWidget::apply()
{
    HotkeyManager* hotkeys = HotkeyManager::instance();
    if (!hotkeys)
        return false;
    // All shortcuts get their keys before the save, which writes the set as a whole.
    for (const HotkeyItem* row : qAsConst(m_items))
        if (Shortcut* s = shortcutNamed(row->objectName()))
            s->setKey(row->keySequence()->keySequence());
    if (hotkeys->saveSetting())
        return true;
    QMessageBox::critical(nullptr, tr("Warning"),
                          tr("The hotkeys could not be saved to %1: %2")
                              .arg(QDir::toNativeSeparators(hotkeys->filePath()), hotkeys->error()),
                          QMessageBox::Ok);
    return false;
}

void HotkeyWidget::cancel()
{
    for (HotkeyItem* row : qAsConst(m_items))
        if (Shortcut* s = shortcutNamed(row->objectName())) {
            // Rows go back one at a time and may briefly share a key: if two rows had swapped F1
            // and F2, the first restored one would equal the second. Blocking the signal avoids a
            // warning for that.
            const QSignalBlocker block(row->keySequence());
            row->keySequence()->setKeySequence(s->key());
        }
}

void HotkeyWidget::enableHotkeys(bool on)
{
    m_hotkeysEnabled = on;
    setEnabled(on);
    if (HotkeyManager* hotkeys = HotkeyManager::instance())
        hotkeys->setRegistered(on);
}

// Changes the fields alone; the shortcuts get the default keys with the next apply().
void HotkeyWidget::defaultValue()
{
    for (HotkeyItem* row : qAsConst(m_items)) {
        const QSignalBlocker block(row->keySequence());
        row->keySequence()->defaultKeySequence();
    }
}
