#include "app/inputs/KinetTransition.h"

#include "libkinetengine/playback/player/MpegDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// Largest scene document read (the panels only look for an alias).
constexpr qint64 kMaxSceneBytes = 16 * 1024 * 1024;

bool readScene(const QString& path, QJsonObject* out)
{
    QFile file(path);
    if (file.size() > kMaxSceneBytes || !file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    *out = document.object();
    return true;
}

// Depth first through the document: an object whose "ALIAS" (any case of the key) is alias.
bool holdsAlias(const QJsonValue& value, const QString& alias, int depth)
{
    if (depth > 64)
        return false;
    if (value.isArray()) {
        for (const QJsonValue& v : value.toArray())
            if (holdsAlias(v, alias, depth + 1))
                return true;
        return false;
    }
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.key().compare(QLatin1String("alias"), Qt::CaseInsensitive) == 0 && it.value().toString() == alias)
            return true;
        if (holdsAlias(it.value(), alias, depth + 1))
            return true;
    }
    return false;
}
} // namespace

KinetTransition::KinetTransition(const MediaPreset& preset) : m_preset(preset) {}

KinetTransition::~KinetTransition() = default;

QString KinetTransition::scenePath() const
{
    return m_preset.mediaInfo()->url;
}

bool KinetTransition::loadMedia(bool)
{
    const QString path = scenePath();
    QJsonObject scene;
    if (!QFileInfo(path).isFile() || !readScene(path, &scene) || !scene.contains(QLatin1String("SCENE")))
        return false;
    m_stinger = holdsAlias(scene, QStringLiteral("STINGER"), 0);
    m_loaded = true;
    return true;
}

bool KinetTransition::isStingerScene(const QString& path)
{
    QJsonObject scene;
    return readScene(path, &scene) && holdsAlias(scene, QStringLiteral("STINGER"), 0);
}

void KinetTransition::setTimeScale(double scale)
{
    const double rate = m_preset.videoOutput()->frameRate;
    m_timeScale.store(rate > 0 ? scale * rate / 30.0 : scale);
}

void KinetTransition::setStingerPath(const QString& path)
{
    if (!m_stinger)
        return;
    m_stingerPath = path;
    m_stingerDuration = 0.0;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    MpegDecoder decoder;
    if (decoder.open(path, EnumType::DecoderSoftware, true, false))
        m_stingerDuration = qMax(0.0, decoder.getDuration());
}
