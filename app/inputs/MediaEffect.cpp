// A slot's effect settings in the project's "MEDIA_EFFECT" object: per slot display name and
// per media path, the source's effects with their parameters, the crop, the marks of a clip,
// flip, rotation, deinterlacing and the delays.

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include "libkinetengine/engine/KinetEngine.h"

#include <QJsonObject>
#include <QMutexLocker>
#include <QVariantMap>

#include <cmath>

namespace {

const QString kMediaEffect = QStringLiteral("MEDIA_EFFECT");

// Stores an effect in the shape restoreEffect reads back: the switch under "Enable" and, beside
// it, one key per parameter, typed by the value's kind. A Number of 0.5 becomes a JSON number, a
// Switch a boolean, a List its chosen text.
QJsonObject effectObject(EffectModel& effect)
{
    QJsonObject object;
    object.insert(QStringLiteral("Enable"), effect.isEnabled());
    for (const EffectValue& value : effect.values()) {
        switch (value.type) {
        case EffectValue::Number:
            object.insert(value.name, value.value);
            break;
        case EffectValue::Switch:
            object.insert(value.name, value.checked);
            break;
        case EffectValue::List:
            object.insert(value.name, value.text);
            break;
        default:
            break; // colours and buttons keep their own values
        }
    }
    return object;
}

// Works on a copy and assigns it at the end, so effect changes in one step. A name absent from
// stored reads as an invalid QVariant: its value becomes 0, false or an empty text, and the effect
// is off without "Enable".
void restoreEffect(EffectModel& effect, const QVariantMap& stored)
{
    EffectModel copy = effect;
    copy.setEnabled(stored.value(QStringLiteral("Enable")).toBool());
    QList<EffectValue> values;
    // Values are edited as copies and gathered in their old order. Kinds that effectObject doesn't
    // store pass through unchanged, so the new list keeps its full length.
    for (EffectValue value : copy.values()) {
        const QVariant v = stored.value(value.name);
        switch (value.type) {
        case EffectValue::Number:
            value.value = v.toDouble();
            break;
        case EffectValue::Switch:
            value.checked = v.toBool();
            break;
        case EffectValue::List:
            value.text = v.toString();
            break;
        default:
            break;
        }
        values.append(value);
    }
    copy.setValues(values);
    effect = copy;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundHalfAway(double v)
{
    return int(std::round(v));
}

} // namespace

// Rewrites one entry of a nested object. Qt's JSON objects are values, so each level is taken out
// as a copy and must be put back: entry into slot, slot into all, all into the project.
void MediaGroup::saveEffectSetting()
{
    Media* source = media();
    MediaPreset* preset = source ? source->mediaPreset() : nullptr;
    ProjectManager* project = ProjectManager::instance();
    if (!preset || !project)
        return;
    // The slot's key. The load, remove and mark functions below build it with the same arguments;
    // a change in one place alone would leave stored entries unfound.
    const QString name = ModelManager::DisplayLayoutName(m_layoutType, m_layoutIndex, true, true);
    QJsonObject all = project->jsonObject().value(kMediaEffect).toObject();
    QJsonObject slot = all.value(name).toObject();

    QJsonObject entry;
    for (EffectModel& effect : source->effectModels())
        entry.insert(effect.effectName(), effectObject(effect));
    // The rectangle carries four margins, not a position and size. right() and bottom() return the
    // numbers setCoords took, so margins 10, 0, 20, 0 are stored as just those and come back the
    // same.
    const QRect& crop = source->crop();
    entry.insert(QStringLiteral("Crop"), QJsonObject{{QStringLiteral("Left"), crop.left()},
                                                     {QStringLiteral("Top"), crop.top()},
                                                     {QStringLiteral("Right"), crop.right()},
                                                     {QStringLiteral("Bottom"), crop.bottom()}});
    const double* marks = preset->positionMark();
    // A negative mark means unset. One set mark is enough to store both, so marks of 2.0 and -1.0
    // are written as they are and the load passes over the -1.0.
    if (m_layoutType == LayoutType::Clip && (marks[0] >= 0.0 || marks[1] >= 0.0))
        entry.insert(QStringLiteral("Mark"),
                     QJsonObject{{QStringLiteral("MarkIn"), marks[0]}, {QStringLiteral("MarkOut"), marks[1]}});
    entry.insert(QStringLiteral("Flip"), source->flip());
    entry.insert(QStringLiteral("Rotate"), source->rotate());
    entry.insert(QStringLiteral("Deinterlace"), preset->mediaInfo()->deinterlace);
    entry.insert(QStringLiteral("VideoDelay"), preset->mediaInfo()->videoDelay);
    entry.insert(QStringLiteral("AudioDelay"), preset->mediaInfo()->audioDelay);

    // The entry was built from nothing, so it replaces all that was stored for this path: a clip
    // whose marks were cleared loses its old "Mark". The slot's other paths stay.
    slot.insert(SourcePath::withoutSecrets(SourcePath::of(*preset)), entry); // keyed without secrets
    all.insert(name, slot);
    project->write(kMediaEffect, all);
}

// Applies what saveEffectSetting stored, in three steps: picture settings under the canvas-change
// mutex, then the deinterlacing and delays, then the marks and the slider showing them.
void MediaGroup::loadEffectSetting()
{
    Media* source = media();
    MediaPreset* preset = source ? source->mediaPreset() : nullptr;
    ProjectManager* project = ProjectManager::instance();
    if (!preset || !project)
        return;
    const QString name = ModelManager::DisplayLayoutName(m_layoutType, m_layoutIndex, true, true);
    const QJsonObject entry =
        project->jsonObject().value(kMediaEffect).toObject().value(name).toObject().value(SourcePath::withoutSecrets(SourcePath::of(*preset))).toObject();
    // A level missing anywhere in the chain above reads as an empty object, so this one test
    // covers them all and the source keeps its present settings.
    if (entry.isEmpty())
        return;

    // The frame loop reads the source's effects, crop, flip and turn while it draws: the stored
    // ones are made ready here and handed over between two frames.
    QList<EffectModel> effects = source->effectModels();
    for (EffectModel& effect : effects)
        restoreEffect(effect, entry.value(effect.effectName()).toObject().toVariantMap());
    // Tells a missing key from a stored false or 0: the stored value must be applied, the missing
    // one must leave the setting alone.
    auto present = [&](const char* key) {
        const QJsonValue v = entry.value(QLatin1String(key));
        return !v.isUndefined() && !v.isNull();
    };
    const QJsonObject crop = entry.value(QStringLiteral("Crop")).toObject();
    {
        KinetEngine* engine = KinetEngine::instance();
        QMutexLocker frame(engine ? engine->canvasChangeMutex() : nullptr);
        // Each model in its place: the effect pages edit them where they are.
        QList<EffectModel>& live = source->effectModels(); // detaches a shared list
        for (int i = 0; i < live.size() && i < effects.size(); ++i)
            live[i] = effects.at(i);
        if (!crop.isEmpty()) {
            // Going through QVariant also reads a number stored as text. A missing or negative
            // side becomes 0, so -5 gives no margin.
            auto side = [&](const char* key) { return qMax(0, crop.value(QLatin1String(key)).toVariant().toInt()); };
            QRect margins;
            margins.setCoords(side("Left"), side("Top"), side("Right"), side("Bottom"));
            setCrop(margins);
        }
        if (present("Flip"))
            setFlip(entry.value(QStringLiteral("Flip")).toBool());
        if (present("Rotate"))
            setRotate(entry.value(QStringLiteral("Rotate")).toInt());
    }
    if (present("Deinterlace"))
        preset->mediaInfo()->deinterlace = entry.value(QStringLiteral("Deinterlace")).toInt();
    // A delay goes to two places: the media info, which the next save reads, and the source itself
    // through the slot's forward.
    if (present("VideoDelay")) {
        preset->mediaInfo()->videoDelay = entry.value(QStringLiteral("VideoDelay")).toInt();
        setVideoDelay(preset->mediaInfo()->videoDelay);
    }
    if (present("AudioDelay")) {
        preset->mediaInfo()->audioDelay = entry.value(QStringLiteral("AudioDelay")).toInt();
        setAudioDelay(preset->mediaInfo()->audioDelay);
    }

    const QJsonObject mark = entry.value(QStringLiteral("Mark")).toObject();
    if (mark.isEmpty())
        return;
    const double markIn = mark.value(QStringLiteral("MarkIn")).toVariant().toDouble();
    const double markOut = mark.value(QStringLiteral("MarkOut")).toVariant().toDouble();
    // This points into the preset, so writing through it updates what saveEffectSetting reads;
    // setMarkIn and setMarkOut tell the source.
    double* marks = preset->positionMark();
    if (markIn >= 0.0) {
        marks[0] = markIn;
        setMarkIn(markIn);
    }
    if (markOut >= 0.0) {
        marks[1] = markOut;
        setMarkOut(markOut);
    }
    RangeSlider* slider = positionSlider();
    if (marks[0] < 0.0 || !slider)
        return;
    // Marks are in seconds, the slider in frames: at 25 frames a second, marks 2.0 and 4.5 give 50
    // and 113 (112.5 rounded up). Without a mark out the upper handle goes to the slider's end.
    const double frameRate = preset->videoOutput()->frameRate;
    const int minimum = roundHalfAway(marks[0] * frameRate);
    const int maximum = marks[1] >= 0.0 ? roundHalfAway(marks[1] * frameRate) : slider->maximum();
    slider->setValues(minimum, maximum, slider->mainValue());
    slider->setMainValue(minimum);
}

// A camera slot loses all its entries whatever the path; other slots lose only this one. path is
// compared as given, so it must already have the form of the save's key, without secrets.
void MediaManager::removeEffectSetting(int layoutType, int layoutIndex, const QString& path)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return;
    const QString name = ModelManager::DisplayLayoutName(layoutType, layoutIndex, true, true);
    QJsonObject all = project->jsonObject().value(kMediaEffect).toObject();
    if (layoutType == LayoutType::Cam) {
        all.remove(name);
        project->write(kMediaEffect, all);
        return;
    }
    QJsonObject slot = all.value(name).toObject();
    if (slot.value(path).toObject().isEmpty())
        return;
    slot.remove(path);
    all.insert(name, slot);
    project->write(kMediaEffect, all);
}

// Returns both marks in seconds, read from the project without needing a loaded source. -1 and -1
// mean nothing is stored; a single negative mark means that side is unset.
QPair<double, double> MediaManager::markInEffectSetting(int layoutType, int layoutIndex, const QString& path)
{
    ProjectManager* project = ProjectManager::instance();
    if (!project)
        return {-1.0, -1.0};
    const QString name = ModelManager::DisplayLayoutName(layoutType, layoutIndex, true, true);
    const QJsonObject entry =
        project->jsonObject().value(kMediaEffect).toObject().value(name).toObject().value(path).toObject();
    const QJsonObject mark = entry.value(QStringLiteral("Mark")).toObject();
    if (entry.isEmpty() || mark.isEmpty())
        return {-1.0, -1.0};
    return {mark.value(QStringLiteral("MarkIn")).toVariant().toDouble(),
            mark.value(QStringLiteral("MarkOut")).toVariant().toDouble()};
}
