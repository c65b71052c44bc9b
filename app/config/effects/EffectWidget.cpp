/*
 * Shows a slot's effects as a column of foldable editors in a scroll area that is replaced on
 * every rebuild. initLayout remembers the slot and creates new editors, while collapseChanged
 * keeps the existing ones and moves them into a fresh area. Both get that area from rebuildFrame,
 * which leaves m_editors to its caller. The slot's group is looked up on each use and never
 * stored.
 */
#include "app/config/effects/EffectWidget.h"

#include "app/inputs/NotifycationManager.h"
#include "app/config/effects/Collapsible.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/common/ProgramWindow.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

EffectWidget::EffectWidget(QWidget* parent) : QWidget(parent)
{
    if (NotifycationManager* notify = NotifycationManager::instance())
        connect(notify, &NotifycationManager::notifycation, this, &EffectWidget::mediaChanged);
}

EffectWidget::~EffectWidget() = default;

QWidget* EffectWidget::rebuildFrame()
{
    // A widget holds one layout at a time, so the old one must go before the new one is installed.
    // Deleting it leaves the previous scroll area alive as a child of the page.
    delete layout();
    QScrollArea* previous = m_scroll;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(objectName() + QStringLiteral("_scrollArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    outer->addWidget(m_scroll);
    auto* contents = new QWidget;
    auto* list = new QVBoxLayout(contents);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    list->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(contents);
    // The editors of the previous area are either deleted with it or moved out first.
    if (previous)
        previous->deleteLater();
    return contents;
}

void EffectWidget::initLayout(int layoutType, int layoutIndex)
{
    if (m_scroll) {
        // The editors die with the area at once, which is why the pointer list is cleared next. An
        // editor's own signal must not lead here, as its sender would be destroyed while emitting.
        delete m_scroll;
        m_scroll = nullptr;
    }
    m_editors.clear();
    m_layoutType = layoutType;
    m_layoutIndex = layoutIndex;
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(layoutType, layoutIndex) : nullptr;
    QWidget* contents = rebuildFrame();
    if (group && group->media())
        for (EffectModel& model : group->effectModels())
            addEffectWidget(contents, model);
    static_cast<QVBoxLayout*>(contents->layout())->addStretch(10000);
}

void EffectWidget::addEffectWidget(QWidget* parent, EffectModel& model)
{
    auto* editor = new Collapsible(&model, parent);
    parent->layout()->addWidget(editor);
    m_editors.append(editor);
    connect(editor, &Collapsible::collapseChange, this, &EffectWidget::collapseChanged);
    connect(editor, &Collapsible::effectChanged, this, &EffectWidget::effectChange);
}

void EffectWidget::effectChange()
{
    MediaManager* inputs = MediaManager::instance();
    MediaGroup* group = inputs ? inputs->itemOfType(m_layoutType, m_layoutIndex) : nullptr;
    if (MediaPreset* preset = group ? group->mediaPreset() : nullptr)
        preset->updateRequest()[1] = 1;
}

void EffectWidget::collapseChanged()
{
    // Taking the contents out keeps the editors from being deleted with the old area. The old
    // contents widget is deleted last, once every editor has a new parent, so the editor whose
    // signal is being handled survives.
    QWidget* old = m_scroll ? m_scroll->takeWidget() : nullptr;
    if (old)
        old->setParent(nullptr);
    const QList<Collapsible*> editors = m_editors;
    QWidget* contents = rebuildFrame();
    for (Collapsible* editor : editors) {
        editor->setParent(contents);
        contents->layout()->addWidget(editor);
    }
    static_cast<QVBoxLayout*>(contents->layout())->addStretch(10000);
    delete old;
}

void EffectWidget::mediaChanged(int, MediaGroup* media)
{
    ProgramWindow* window = ProgramWindow::instance();
    if (!window || !window->containConfig(m_layoutType, m_layoutIndex))
        return;
    // A null media passes this test and rebuilds the page. For a page on index 3, a source on
    // index 2 is ignored.
    if (media && (media->layoutType() != m_layoutType || media->layoutIndex() != m_layoutIndex))
        return;
    initLayout(m_layoutType, m_layoutIndex);
}
