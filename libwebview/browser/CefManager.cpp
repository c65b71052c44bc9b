#include "libwebview/browser/CefManager.h"

#include <QThread>
#include <QtDebug>

CefManager::CefManager() = default;

CefManager::~CefManager()
{
    qDebug("destroy Start CefManager");
    if (m_thread) {
        m_thread->quit();
        m_thread->wait();
        m_thread.reset();
    }
    qDebug("destroy End CefManager");
}

bool CefManager::initialize()
{
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName("CefManager");
        m_thread->start();
    }
    return true;
}
