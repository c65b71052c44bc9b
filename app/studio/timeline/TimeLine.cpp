#include "app/studio/timeline/TimeLine.h"

#include "app/studio/TimecodeDisplay.h"
#include "app/studio/timeline/TimeStretch.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QMutexLocker>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// The largest scene length the field takes (an hour at 60 frames a second).
constexpr int kMaxDuration = 216000;

KStudio::SceneEditor* currentScene()
{
    LibKinetStudio* library = LibKinetStudio::instance();
    KStudio::SceneManager* document = library ? library->sceneManager() : nullptr;
    return document ? document->currentScene() : nullptr;
}
} // namespace

TimeLineLayer::TimeLineLayer(QWidget* parent) : QWidget(parent), DragDrop(KStudio::HandlerTimeLineLayer)
{
    setObjectName(QStringLiteral("timeLineLayer"));
}

TimeLineTrack::TimeLineTrack(QWidget* parent) : QWidget(parent), DragDrop(KStudio::HandlerTimeLineTrack)
{
    setObjectName(QStringLiteral("timeLineTrack"));
}

TimeLine::TimeLine(QWidget* parent)
    : QWidget(parent), m_splitter(new QSplitter(Qt::Horizontal, this)), m_layers(new TimeLineLayer(m_splitter)),
      m_tracks(new TimeLineTrack(m_splitter)), m_layerProperty(new QGroupBox(this)), m_duration(new TimecodeDisplay(this))
{
    setObjectName(QStringLiteral("timeline"));
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_layerProperty->setObjectName(QStringLiteral("layerProperty"));
    m_duration->setObjectName(QStringLiteral("duration"));
    m_duration->setRange(0, kMaxDuration);
    auto* top = new QHBoxLayout;
    top->addStretch(1);
    top->addWidget(m_duration);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_layerProperty);
    connect(m_duration, &TimecodeDisplay::timeCodeEditingFinished, this, &TimeLine::updateDuration);
}

void TimeLine::initialize()
{
    m_duration->setValue(30);
}

void TimeLine::durationChange(int frames)
{
    if (m_duration->getValue() == frames)
        return;
    m_duration->setValue(frames);
    // The field reports a changed value, and the scene takes it.
    updateDuration(m_duration->getValue());
}

void TimeLine::updateDuration(int frames)
{
    m_tracks->durationChanged(frames);
    if (KStudio::SceneEditor* scene = currentScene())
        if (scene->duration() != frames)
            scene->setDuration(frames);
}

void TimeLine::update(UpdateFlag flags)
{
    if (!isVisible())
        return;
    if (flags & UpdateFirstView)
        m_layers->update();
    if (flags & UpdateSecondView)
        m_tracks->update();
}

template <class Set>
void TimeLine::setOnSelected(Set set, bool hides)
{
    KStudio::SceneEditor* scene = currentScene();
    KStudio::MultiSelEditor* selection = scene ? scene->getSelection() : nullptr;
    if (!selection)
        return;
    QList<KStudio::BaseEditor*> objects;
    selection->getSelection(objects, true, false);
    if (!hides) {
        for (KStudio::BaseEditor* object : objects)
            set(object);
        return;
    }
    // Hiding a selected object deselects it, and each deselection rebuilds the selection: the
    // selection is let go once, and what is hidden stays unselected.
    selection->clearSelection();
    for (KStudio::BaseEditor* object : objects)
        set(object);
    selection->setSelection(QList<KStudio::BaseEditor*>());
}

void TimeLine::lock(bool on)
{
    setOnSelected([on](KStudio::BaseEditor* object) { object->setLocked(on); }, false);
}

void TimeLine::visible(bool on)
{
    setOnSelected([on](KStudio::BaseEditor* object) { object->setVisible(on); }, !on);
}

void TimeLine::sound(bool on)
{
    setOnSelected([on](KStudio::BaseEditor* object) { object->setSound(on); }, false);
}

void TimeLine::exported(bool on)
{
    setOnSelected([on](KStudio::BaseEditor* object) { object->setExported(on); }, false);
}

void TimeLine::timeStretch()
{
    KStudio::SceneEditor* scene = currentScene();
    KStudio::MultiSelEditor* selection = scene ? scene->getSelection() : nullptr;
    if (!selection)
        return;
    QList<KStudio::BaseEditor*> objects;
    selection->getSelection(objects, true, false);
    if (objects.isEmpty())
        return;
    TimeStretch dialog(this, objects.first());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const double factor = dialog.factor();
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(tr("Time Stretch"));
    {
        // The engine's thread paints these tracks' keyframes.
        KinetEngine* engine = KinetEngine::instance();
        QMutexLocker lock(engine ? engine->canvasChangeMutex() : nullptr);
        for (KStudio::BaseEditor* object : objects)
            if (!object->isKeyframeType())
                object->stretchTrack(factor);
    }
    if (undo)
        undo->endCollection(true, false);
    m_tracks->update();
}
