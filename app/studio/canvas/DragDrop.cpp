#include "app/studio/canvas/DragDrop.h"

void DragDrop::registerDragDropHandler(void* key, KStudio::DragDropHandler* handler)
{
    m_handlers.erase(key);
    m_handlers.emplace(key, handler);
}

void DragDrop::unRegisterDragDropHandler(void* key, KStudio::DragDropHandler*)
{
    m_handlers.erase(key);
}

KStudio::DragDropHandler* DragDrop::dragDropHandler(void* key) const
{
    const auto it = m_handlers.find(key);
    return it == m_handlers.end() ? nullptr : it->second;
}

bool DragDrop::dragEnter(QEvent* event, void* key, QPointF scenePos)
{
    KStudio::DragDropHandler* handler = dragDropHandler(key);
    if (!handler)
        return false;
    m_currentSource = key;
    return handler->onDragEnter(event, scenePos);
}

bool DragDrop::dragMove(void* key, unsigned int modifiers, QPointF scenePos)
{
    KStudio::DragDropHandler* handler = dragDropHandler(key);
    return handler ? handler->onDragMove(m_type, modifiers, scenePos) : true;
}

void DragDrop::dragLeave()
{
    if (m_currentSource)
        if (KStudio::DragDropHandler* handler = dragDropHandler(m_currentSource))
            handler->onDragLeave();
    m_currentSource = nullptr;
}

void DragDrop::dragDropped(void* key, QPointF scenePos)
{
    if (KStudio::DragDropHandler* handler = dragDropHandler(key))
        handler->onDragDropped(m_type, scenePos);
    m_currentSource = nullptr;
}
