#include "app/studio/dialogs/ProjectSelect.h"

#include "libkinetstudio/facade/HostInterfaces.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ProjectSelect::ProjectSelect(QWidget* parent, ISystemManager* host)
    : QDialog(parent), m_host(host), m_kinds(new QListWidget(this)), m_add(new QPushButton(QStringLiteral("+"), this))
{
    setObjectName(QStringLiteral("ProjectSelect"));
    setModal(true);
    m_kinds->addItems({tr("Title"), tr("Transition"), tr("PIP"), tr("Virtual Studio")});
    m_kinds->setCurrentRow(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_kinds);
    layout->addWidget(m_add);
    connect(m_add, &QPushButton::clicked, this, &ProjectSelect::addScene);
}

void ProjectSelect::loadItem(int sceneType, const QString& path)
{
    m_saved << QString::number(sceneType) + QLatin1Char(':') + path;
}

void ProjectSelect::addScene()
{
    accept();
    if (!m_host)
        return;
    switch (m_kinds->currentRow()) {
    case 0:
        m_host->newKinet();
        break;
    case 1:
        m_host->newTransition();
        break;
    case 2:
        m_host->newPip();
        break;
    case 3:
        m_host->newVirtualStudio();
        break;
    default:
        break;
    }
}
