#include "app/midi/MidiWidget.h"

#include "app/midi/MidiItem.h"
#include "app/midi/MidiManager.h"
#include "app/midi/MidiShortcut.h"
#include "libwidgets/widgets/capture/MidiSequenceEdit.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QDebug>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int groupCount = 5;
const char* const groups[groupCount] = {
    QT_TRANSLATE_NOOP("MidiWidget", "Sources"), QT_TRANSLATE_NOOP("MidiWidget", "Switcher"),
    QT_TRANSLATE_NOOP("MidiWidget", "Media"), QT_TRANSLATE_NOOP("MidiWidget", "Audio"),
    QT_TRANSLATE_NOOP("MidiWidget", "Output")};
const char* const pageNames[groupCount] = {"sources", "switcher", "media", "audio", "output"};
const char* const containerNames[groupCount] = {"sourcesContainer", "switcherContainer", "mediaContainer",
                                                "audioContainer", "outputContainer"};
const char* const scrollNames[groupCount] = {"scrollArea", "scrollArea_4", "scrollArea_2", "scrollArea_5",
                                             "scrollArea_3"};
const char* const layoutNames[groupCount] = {"verticalLayout", "verticalLayout_4", "verticalLayout_2",
                                             "verticalLayout_5", "verticalLayout_3"};
constexpr int audioPage = 3;
constexpr int minimumLabelWidth = 90;
} // namespace

MidiWidget::MidiWidget(QWidget* parent)
    : QWidget(parent), m_list(new ListWidget(this)), m_stack(new QStackedWidget(this))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MidiWidget"));
    resize(677, 325);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMaximumWidth(150);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    const bool sorting = m_list->isSortingEnabled();
    m_list->setSortingEnabled(false);
    for (int i = 0; i < groupCount; ++i) {
        m_list->addItem(tr(groups[i]));
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(pageNames[i]));
        auto* column = new QVBoxLayout(page);
        column->setObjectName(QString::fromLatin1(layoutNames[i]));
        column->setSpacing(0);
        column->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(page);
        scroll->setObjectName(QString::fromLatin1(scrollNames[i]));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        auto* container = new QWidget;
        container->setObjectName(QString::fromLatin1(containerNames[i]));
        container->setGeometry(0, 0, 520, 324);
        scroll->setWidget(container);
        column->addWidget(scroll);
        m_stack->addWidget(page);
        m_containers.append(container);
    }
    m_list->setSortingEnabled(sorting);
    grid->addWidget(m_list, 0, 0);
    grid->addWidget(m_stack, 0, 1);
    connect(m_list, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
    m_list->setCurrentRow(-1);
    m_stack->setCurrentIndex(audioPage);
}

MidiWidget::~MidiWidget()
{
    if (MidiManager* midi = MidiManager::instance())
        midi->callbacks.remove(this);
}

void MidiWidget::loadItems()
{
    MidiManager* midi = MidiManager::instance();
    if (!midi)
        return;
    const QMap<QString, QList<MidiShortcut*>> map = midi->hotkeyMap();
    const QFontMetrics metrics(font());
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
    auto* column = new QVBoxLayout(container);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    QList<MidiItem*> rows;
    for (MidiShortcut* s : shortcuts) {
        auto* row = new MidiItem(container);
        row->setObjectName(s->name());
        row->nameLabel()->setFixedWidth(width);
        row->nameLabel()->setText(s->text());
        row->keySequence()->setKeySequence(s);
        row->keySequence()->setOldKeySequence(*s);
        connect(row->clearButton(), &QToolButton::clicked, row->keySequence(), &MidiSequenceEdit::clearKeySequence);
        column->addWidget(row);
        rows.append(row);
    }
    column->addStretch();
    return rows;
}

void MidiWidget::clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* nested = item->layout()) {
            clearLayout(nested);
            delete nested;
        } else {
            delete item->widget();
            delete item;
        }
    }
}

void MidiWidget::clearItems()
{
    if (MidiManager* midi = MidiManager::instance())
        midi->callbacks.remove(this);
    m_items.clear();
    for (QWidget* container : qAsConst(m_containers))
        if (QLayout* layout = container->layout()) {
            clearLayout(layout);
            delete layout;
        }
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

void MidiWidget::cancel()
{
    for (MidiItem* row : qAsConst(m_items))
        row->keySequence()->restoreKeySequence();
}

void MidiWidget::defaultValue()
{
    for (MidiItem* row : qAsConst(m_items))
        row->keySequence()->clearKeySequence();
}

void MidiWidget::enableHotkeys(bool enable)
{
    m_enabled = enable;
    setEnabled(enable);
}

void MidiWidget::message(QMidiMessage msg)
{
    if (!m_enabled)
        return;
    MidiItem* learning = nullptr;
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
