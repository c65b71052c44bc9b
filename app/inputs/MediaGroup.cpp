#include "app/inputs/MediaGroup.h"

#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/project/ProjectManager.h"

#include <QJsonObject>

MediaGroup::MediaGroup(int layoutType, int layoutIndex, Media* media)
    : m_layoutType(layoutType), m_layoutIndex(layoutIndex), m_media(media)
{
}

MediaGroup::~MediaGroup()
{
    setMedia(nullptr);
}

bool MediaGroup::loadMedia(bool)
{
    return m_media != nullptr;
}

void MediaGroup::setMedia(Media* media)
{
    if (m_media == media)
        return;
    if (m_media && m_registered)
        m_media->removeUser(this);
    m_media = media;
    m_registered = media != nullptr;
    if (media)
        media->addUser(this);
}

bool MediaGroup::flagValue(int commandType) const
{
    ModelManager* model = ModelManager::instance();
    Variant* v = model ? model->variant(commandType, m_layoutType, m_layoutIndex) : nullptr;
    return v && v->strValue.toInt() != 0;
}

bool MediaGroup::isAutoPlay() const
{
    return flagValue(CommandType::MediaAutoPlay);
}

bool MediaGroup::isPlay() const
{
    return flagValue(CommandType::MediaPlay);
}

void MediaGroup::play(bool reverse)
{
    if (m_media)
        m_media->play(reverse);
}

void MediaGroup::pause()
{
    if (m_media)
        m_media->pause();
}

void MediaGroup::setPlay(int play)
{
    if (m_layoutType != LayoutType::Cam) {
        if (ModelManager* model = ModelManager::instance())
            model->commandChange(Model(CommandType::MediaPlay, m_layoutType, m_layoutIndex, ValueType::Boolean,
                                       QString::number(play)),
                                 false);
    }
    if (play)
        this->play(false);
    else
        pause();
}

void MediaGroup::stopRecording()
{
    if (m_media)
        m_media->stopRecording();
}

QString MediaGroup::title() const
{
    if (ProjectManager* project = ProjectManager::instance()) {
        const QJsonValue stored = project->jsonObject()
                                      .value(QStringLiteral("TITLE"))
                                      .toObject()
                                      .value(ModelManager::DisplayLayoutName(m_layoutType, m_layoutIndex, true, true));
        if (stored.isString() && !stored.toString().isEmpty())
            return stored.toString();
    }
    return ModelManager::DisplayLayoutNameTr(m_layoutType, m_layoutIndex, true, true);
}
