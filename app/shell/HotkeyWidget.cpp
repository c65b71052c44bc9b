#include "app/shell/HotkeyWidget.h"

#include "app/hotkeys/HotkeyManager.h"
#include "app/hotkeys/Shortcut.h"
#include "app/macro/MacroManager.h"
#include "app/shell/HotkeyItem.h"
#include "libwidgets/widgets/capture/KeySequenceEdit.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char* const groups[] = {QT_TRANSLATE_NOOP("HotkeyWidget", "Sources"), QT_TRANSLATE_NOOP("HotkeyWidget", "Switcher"),
                              QT_TRANSLATE_NOOP("HotkeyWidget", "Media"), QT_TRANSLATE_NOOP("HotkeyWidget", "Output")};
const char* const pageNames[] = {"sources", "switcher", "media", "output"};
const char* const containerNames[] = {"sourcesContainer", "switcherContainer", "mediaContainer", "outputContainer"};
const char* const scrollNames[] = {"scrollArea", "scrollArea_4", "scrollArea_2", "scrollArea_3"};
const char* const layoutNames[] = {"verticalLayout", "verticalLayout_4", "verticalLayout_2", "verticalLayout_3"};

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
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setContentsMargins(0, 0, 0, 0);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMaximumWidth(150);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    for (int i = 0; i < 4; ++i) {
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
        scroll->setWidget(container);
        column->addWidget(scroll);
        m_stack->addWidget(page);
        m_containers.append(container);
    }
    grid->addWidget(m_list, 0, 0);
    grid->addWidget(m_stack, 0, 1);
    connect(m_list, &QListWidget::currentRowChanged, m_stack, &QStackedWidget::setCurrentIndex);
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
    int labelWidth = 90;
    for (const char* group : groups)
        for (const Shortcut* s : hotkeys->hotkeyMap().value(QString::fromLatin1(group)))
            labelWidth = qMax(labelWidth, metrics.horizontalAdvance(s->text()));
    for (int i = 0; i < 4; ++i)
        m_items += createItem(m_containers.at(i), hotkeys->hotkeyMap().value(QString::fromLatin1(groups[i])),
                              labelWidth);
    hotkeys->setRegistered(m_hotkeysEnabled);
}

QList<HotkeyItem*> HotkeyWidget::createItem(QWidget* container, const QList<Shortcut*>& shortcuts, int labelWidth)
{
    auto* column = new QVBoxLayout(container);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    QList<HotkeyItem*> rows;
    for (Shortcut* s : shortcuts) {
        auto* row = new HotkeyItem(container);
        row->setObjectName(s->name());
        row->nameLabel()->setFixedWidth(labelWidth);
        row->nameLabel()->setText(s->text());
        row->keySequence()->setKeySequence(s->key());
        row->keySequence()->setOldKeySequence(s->key());
        row->keySequence()->setDefaultKeySequence(s->defaultKey());
        connect(row->keySequence(), &KeySequenceEdit::keySequenceChanged, this, &HotkeyWidget::keySequenceChange);
        connect(row->clearButton(), &QToolButton::clicked, row->keySequence(), &KeySequenceEdit::clearKeySequence);
        column->addWidget(row);
        rows.append(row);
    }
    column->addStretch();
    return rows;
}

void HotkeyWidget::clearLayout(QLayout* layout)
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

void HotkeyWidget::clearItems()
{
    m_items.clear();
    for (QWidget* container : qAsConst(m_containers))
        if (QLayout* layout = container->layout()) {
            clearLayout(layout);
            delete layout;
        }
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
    auto* field = qobject_cast<KeySequenceEdit*>(sender());
    bool taken = false;
    if (MacroManager* macros = MacroManager::instance())
        taken = macros->hotkeyContains(key);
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
        const QSignalBlocker block(field);
        field->setKeySequence(field->oldKeySequence());
    }
}

bool HotkeyWidget::apply()
{
    HotkeyManager* hotkeys = HotkeyManager::instance();
    if (!hotkeys)
        return false;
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

void HotkeyWidget::defaultValue()
{
    for (HotkeyItem* row : qAsConst(m_items)) {
        const QSignalBlocker block(row->keySequence());
        row->keySequence()->defaultKeySequence();
    }
}
