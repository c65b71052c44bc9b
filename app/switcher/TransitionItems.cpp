#include "app/switcher/TransitionItems.h"

#include "app/inputs/KinetTransition.h"
#include "app/studio/library/MovieItem.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QFileInfo>
#include <QSettings>
#include <QVariantMap>

namespace TransitionItems {

MovieItem* loadItem(const QString& path, const QSize& size, const QFont& font)
{
    auto* item = new MovieItem;
    if (!item->load(path, nullptr, size, font, false, kMediaKinds)) {
        delete item;
        return nullptr;
    }
    // The rows show the whole name; their delegate shortens it to the row.
    const QString name = QFileInfo(path).completeBaseName();
    item->setText(name);
    item->setToolTip(name);
    if (item->kind() == MovieItem::Scene && KinetTransition::isStingerScene(path))
        item->setData(TransitionRole::Stinger, true);
    return item;
}

ITransition* createTransition(const QString& path)
{
    MediaPreset preset;
    if (KinetEngine* engine = KinetEngine::instance())
        preset = MediaPreset(*engine->projectPreset());
    preset.mediaInfo()->kind = EnumType::MediaScene;
    preset.mediaInfo()->url = path;
    auto* transition = new KinetTransition(preset);
    if (!transition->loadMedia(false)) {
        delete transition;
        return nullptr;
    }
    return transition;
}

ITransition* transitionOf(const QListWidgetItem* item)
{
    if (!item)
        return nullptr;
    return reinterpret_cast<ITransition*>(quintptr(item->data(TransitionRole::Transition).toULongLong()));
}

void setTransition(QListWidgetItem* item, ITransition* transition)
{
    if (item)
        item->setData(TransitionRole::Transition, QVariant::fromValue<qulonglong>(quintptr(transition)));
}

void destroyTransition(QListWidgetItem* item)
{
    ITransition* transition = transitionOf(item);
    if (!transition)
        return;
    setTransition(item, nullptr);
    delete transition;
}

bool isStinger(const QListWidgetItem* item)
{
    return item && item->data(TransitionRole::Stinger).toBool();
}

QString mediaPath(const QListWidgetItem* item)
{
    const auto* movie = dynamic_cast<const MovieItem*>(item);
    return movie ? movie->mediaPath() : QString();
}

QString clipKey(const QListWidgetItem* item)
{
    return QStringLiteral("tq.%1.mediapath").arg(item ? item->text().toLower() : QString());
}

QStringList contentsList(const QString& key)
{
    return QSettings().value(QStringLiteral("ContentsList")).toMap().value(key).toStringList();
}

void setContentsList(const QString& key, const QStringList& files)
{
    QSettings settings;
    QVariantMap map = settings.value(QStringLiteral("ContentsList")).toMap();
    map.insert(key, files);
    settings.setValue(QStringLiteral("ContentsList"), map);
    settings.sync();
}

} // namespace TransitionItems
