/*
 * Keeps an effect stack at the bottom of a panel, registers the panel as drag-and-drop handler for
 * the canvas and the timeline's layers and tracks, and remembers the text and data of the last
 * effect action it was given.
 */
#include "app/studio/panels/EffectView.h"

#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QAction>
#include <QVBoxLayout>

EffectView::EffectView(QWidget* parent) : QWidget(parent), m_stack(new EffectStackView(this))
{
    m_stack->setObjectName(QStringLiteral("effectProperties"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    layout->addWidget(m_stack);
}

void EffectView::initialize()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    ISystemManager* host = library ? library->systemManager() : nullptr;
    if (!host)
        return;
    for (auto target : {ISystemManager::DragDropCanvas, ISystemManager::DragDropTimeLineLayer,
                        ISystemManager::DragDropTimeLineTrack})
        host->registerDragDropHandler(target, this, this);
}

void EffectView::setEffect(QAction* action)
{
    // A null action leaves the remembered effect and category as they were.
    if (!action)
        return;
    m_effect = action->text();
    m_category = action->data().toString();
}
