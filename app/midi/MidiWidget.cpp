/*
 * Shows the MIDI manager's rows for editing and decides what each incoming message does.
 * loadItems() builds the rows group by group and then joins the manager's receivers; from then on
 * message() either teaches the focused row or hands the message to the manager's execute(). The
 * rows edit the manager's own shortcuts, so apply() only has to move the restore point and ask the
 * manager to save. clearItems() leaves the receivers before the rows go.
 */
#include "app/midi/MidiWidget.h"

#include "app/midi/MidiItem.h"
#include "app/midi/MidiManager.h"
#include "app/midi/MidiShortcut.h"
#include "app/hotkeys/BindingPages.h"
#include "libwidgets/widgets/capture/MidiSequenceEdit.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QDebug>
#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int groupCount = 5;
// The untranslated text is also the key into the manager's hotkeyMap(); only the list titles go
// through tr(). The order must match pageNames, because loadItems() fills container i from group
// i.
const char* const groups[groupCount] = {
    QT_TRANSLATE_NOOP("MidiWidget", "Sources"), QT_TRANSLATE_NOOP("MidiWidget", "Switcher"),
    QT_TRANSLATE_NOOP("MidiWidget", "Media"), QT_TRANSLATE_NOOP("MidiWidget", "Audio"),
    QT_TRANSLATE_NOOP("MidiWidget", "Output")};
const BindingPageNames pageNames[groupCount] = {{"sources", "sourcesContainer", "scrollArea", "verticalLayout"},
                                               {"switcher", "switcherContainer", "scrollArea_4", "verticalLayout_4"},
                                               {"media", "mediaContainer", "scrollArea_2", "verticalLayout_2"},
                                               {"audio", "audioContainer", "scrollArea_5", "verticalLayout_5"},
                                               {"output", "outputContainer", "scrollArea_3", "verticalLayout_3"}};
constexpr int audioPage = 3;
constexpr int minimumLabelWidth = 90;
} // namespace

MidiWidget::MidiWidget(QWidget* parent)
    : QWidget(parent), m_list(new ListWidget(this)), m_stack(new QStackedWidget(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MidiWidget"));
    resize(677, 325);
    QStringList titles;
    for (const char* group : groups)
        titles << tr(group);
    m_containers = buildBindingPages(this, m_list, m_stack, titles, pageNames, QRect(0, 0, 520, 324));
    // No list entry is selected at the start, although the stack already shows the Audio page.
    m_list->setCurrentRow(-1);
    m_stack->setCurrentIndex(audioPage);
}

// The manager holds plain pointers to its receivers, so the page has to take itself out before it
// dies. The manager may already be gone by then.
MidiWidget::~MidiWidget()
{
    if (MidiManager* midi = MidiManager::instance())
        midi->callbacks.remove(this);
}

// Rows are appended to m_items, so clearItems() must run before a second load or the first rows
// stay listed.
void MidiWidget::loadItems()
{
    MidiManager* midi = MidiManager::instance();
    if (!midi)
        return;
    const QMap<QString, QList<MidiShortcut*>> map = midi->hotkeyMap();
    const QFontMetrics metrics(font());
    // One width for all five groups, that of the widest label but at least 90, keeps the columns
    // aligned from page to page.
    int width = minimumLabelWidth;
    for (const char* group : groups)
        for (const MidiShortcut* s : map.value(QString::fromLatin1(group)))
            width = qMax(width, metrics.horizontalAdvance(s->text()));
    for (int i = 0; i < groupCount; ++i)
        m_items += createItem(m_containers.at(i), map.value(QString::fromLatin1(groups[i])), width);
    midi->callbacks.insert(this);
}

QList<MidiItem*> MidiWidget::createItem(QWidget* container, const QList<MidiShortcut*>& shortcuts, int width)
{
    QVBoxLayout* column = bindingColumn(container);
    QList<MidiItem*> rows;
    for (MidiShortcut* s : shortcuts) {
        auto* row = new MidiItem(container);
        addBindingRow(column, row, row->nameLabel(), s->name(), s->text(), width);
        // The editor gets the shortcut itself, so a learned message changes the live binding; the
        // second call sets the restore point that cancel() returns to.
        row->keySequence()->setKeySequence(s);
        row->keySequence()->setOldKeySequence(*s);
        connect(row->clearButton(), &QToolButton::clicked, row->keySequence(), &MidiSequenceEdit::clearKeySequence);
        rows.append(row);
    }
    column->addStretch();
    return rows;
}

void MidiWidget::clearItems()
{
    if (MidiManager* midi = MidiManager::instance())
        midi->callbacks.remove(this);
    m_items.clear();
    clearBindingPages(m_containers);
}

MidiItem* MidiWidget::item(const QString& name) const
{
    for (MidiItem* row : m_items)
        if (row->objectName() == name)
            return row;
    return nullptr;
}

bool MidiWidget::apply()
{
    // The restore point moves before the save, so after a failed save cancel() still returns to
    // these bindings, not to the ones in the file.
    for (MidiItem* row : qAsConst(m_items))
        row->keySequence()->updateOldKeySequence();
    MidiManager* midi = MidiManager::instance();
    if (!midi)
        return false;
    if (midi->saveSetting())
        return true;
    QMessageBox::critical(nullptr, tr("Warning"),
                          tr("The MIDI mappings could not be saved to %1: %2")
                              .arg(QDir::toNativeSeparators(midi->filePath()), midi->error()),
                          QMessageBox::Ok);
    return false;
}

// Changes the bindings in use only; the MIDI file is not written.
void MidiWidget::cancel()
{
    for (MidiItem* row : qAsConst(m_items))
        row->keySequence()->restoreKeySequence();
}

// The restore point stays, so cancel() can undo the clearing; the file changes only with apply().
void MidiWidget::defaultValue()
{
    for (MidiItem* row : qAsConst(m_items))
        row->keySequence()->clearKeySequence();
}

void MidiWidget::enableHotkeys(bool enable)
{
    // Kept apart from the widget's state because Qt also reports a widget as disabled when its
    // parent is.
    m_enabled = enable;
    setEnabled(enable);
}

void MidiWidget::message(QMidiMessage msg)
{
    if (!m_enabled)
        return;
    MidiItem* learning = nullptr;
    // A focused field takes the message for itself, so learning a button never fires the action
    // already bound to it.
    for (MidiItem* row : qAsConst(m_items))
        if (row->keySequence()->hasFocus()) {
            learning = row;
            break;
        }
    if (learning)
        learning->keySequence()->updateKeySequence(&msg);
    else if (MidiManager* midi = MidiManager::instance())
        midi->execute(msg);
    qDebug().noquote() << QStringLiteral("input : %1(%2) channel %3 key %4 value %5")
                              .arg(QMidiMessage::getStatus(msg.getStatus()))
                              .arg(unsigned(msg.getStatus()))
                              .arg(msg.getChannel())
                              .arg(msg.getControl())
                              .arg(msg.getValue());
}
