/*
 * Loads transition files as list rows and ties each row to a playable transition. The row carries
 * the transition's address as a number in an item data role, which the functions here read, set
 * and clear. Loading with a transition yields either a complete row or null. The text keys for
 * clips, panels and the browser are also built here.
 */
#include "app/switcher/TransitionItems.h"

#include "app/inputs/KinetTransition.h"
#include "app/studio/library/MovieItem.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace TransitionItems {

namespace {
// Why the file at path gave no thumbnail or no transition: what reading it as a list's entry
// finds wrong (read for a small icon, which is all it needs), else that it does not play as a
// transition.
QString refusal(const QString& path)
{
    MovieItem::Thumbnail thumbnail;
    if (!MovieItem::readThumbnail(path, QSize(16, 9), &thumbnail))
        return thumbnail.error;
    return QCoreApplication::translate("TransitionItems", "it is no scene that can be played as a transition");
}
} // namespace

// The caller owns the returned item. why may be null; it is written only on failure, after the
// file has been read once more.
MovieItem* loadItem(const QString& path, const QSize& size, const QFont& font, QString* why)
{
    auto* item = new MovieItem;
    if (!item->load(path, nullptr, size, font, false, kMediaKinds)) {
        delete item;
        if (why)
            *why = refusal(path);
        return nullptr;
    }
    // The rows show the whole name; their delegate shortens it to the row.
    const QString name = QFileInfo(path).completeBaseName();
    // clipKey is derived from this text, so a change here changes the key. Only the last suffix is
    // dropped: wipe.v2.ext gives wipe.v2.
    item->setText(name);
    item->setToolTip(name);
    if (item->kind() == MovieItem::Scene && KinetTransition::isStingerScene(path))
        item->setData(TransitionRole::Stinger, true);
    return item;
}

// Starts from the project's preset when an engine exists, else from a default one, and then makes
// it a scene at path. The caller owns the result.
ITransition* createTransition(const QString& path, QString* why)
{
    MediaPreset preset;
    if (KinetEngine* engine = KinetEngine::instance())
        preset = MediaPreset(*engine->projectPreset());
    preset.mediaInfo()->kind = EnumType::MediaScene;
    preset.mediaInfo()->url = path;
    auto* transition = new KinetTransition(preset);
    if (!transition->loadMedia(false)) {
        delete transition;
        if (why)
            *why = refusal(path);
        return nullptr;
    }
    return transition;
}

// readFrom names the file to read when that is not path itself; the item's url is set to path at
// the end. If the transition fails, the finished item is deleted too.
MovieItem* loadWithTransition(const QString& path, const QSize& size, const QFont& font, QString* why,
                              const QString& readFrom)
{
    const QString file = readFrom.isEmpty() ? path : readFrom;
    MovieItem* item = loadItem(file, size, font, why);
    if (!item)
        return nullptr;
    ITransition* transition = createTransition(file, why);
    if (!transition) {
        delete item;
        return nullptr;
    }
    setTransition(item, transition);
    // The panel stores and finds the file by its own path.
    item->mediaPreset().mediaInfo()->url = path;
    return item;
}

// An unset role reads as 0 and gives null. The cast back relies on setTransition storing an
// ITransition pointer, not one to a derived class.
ITransition* transitionOf(const QListWidgetItem* item)
{
    if (!item)
        return nullptr;
    return reinterpret_cast<ITransition*>(quintptr(item->data(TransitionRole::Transition).toULongLong()));
}

// Overwrites only the stored number; a transition already there is not deleted, so
// destroyTransition must come first if nothing else holds it.
void setTransition(QListWidgetItem* item, ITransition* transition)
{
    if (item)
        item->setData(TransitionRole::Transition, QVariant::fromValue<qulonglong>(quintptr(transition)));
}

// The role is cleared before the delete, so the row never points at a destroyed object and a
// second call does nothing.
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

// The name is lower-cased, so Wipe and wipe share the key tq.wipe.mediapath.
QString clipKey(const QListWidgetItem* item)
{
    return QStringLiteral("tq.%1.mediapath").arg(item ? item->text().toLower() : QString());
}

// Layer 2 gives Transition_2; the browser's key has no number and so differs from every panel's.
QString panelKey(int layer)
{
    return QStringLiteral("Transition_%1").arg(layer);
}

QString browserKey()
{
    return QStringLiteral("Transition");
}

} // namespace TransitionItems
