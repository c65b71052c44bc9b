// A slot's play control: playing and pausing with the cue to the mark-in, the play position on
// the browser slider, a single clip on repeat looping by itself, and what happens when a clip
// ends (next play-list item, repeat, stop, automatic transition).

#include "app/control/Model.h"
#include "app/inputs/MediaGroup.h"
#include "app/project/ProjectManager.h"
#include "app/common/ProgramWindow.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libwidgets/widgets/values/RangeSlider.h"

#include <QPointer>

#include <atomic>

namespace {

std::atomic<MediaGroup::EndPlayHook> endPlayHook{nullptr};

} // namespace

void MediaGroup::setEndPlayHook(EndPlayHook hook)
{
    endPlayHook.store(hook);
}

void MediaGroup::setPlay(int play)
{
    if (m_layoutType != LayoutType::Cam) {
        command(CommandType::MediaPlay, m_layoutType, m_layoutIndex, ValueType::Boolean, QString::number(play));
        if (m_layoutType == LayoutType::Clip)
            if (ProgramWindow* window = ProgramWindow::instance())
                window->showClipPlaying(m_layoutIndex, play != 0);
    }
    if (play) {
        this->play(false);
        return;
    }
    pause();
    Media* source = media();
    MediaPreset* preset = source ? source->mediaPreset() : nullptr;
    if (!preset || !isAutoPlay() || intValue(CommandType::MediaAutoPause, -1) != 0)
        return;
    double frameRate = 0.0;
    if (ProjectManager* project = ProjectManager::instance())
        frameRate = project->projectPreset()->videoOutput()->frameRate;
    const int frame = qMax(1, int(frameRate * preset->positionMark()[0]));
    source->setSeekFrame(frame, true, false);
    m_position = 0;
    emit positionChanged(0);
}

bool MediaGroup::loopsItself() const
{
    if (!isLoopPlay())
        return false;
    if (!isMultiPlay())
        return true;
    // A play list of one item plays that item again at its end, as a single clip does.
    ProgramWindow* window = ProgramWindow::instance();
    return !window || window->mediaListCount(m_layoutType, m_layoutIndex) <= 1;
}

void MediaGroup::updateRepeat()
{
    if (Media* source = media())
        source->setRepeat(loopsItself());
}

void MediaGroup::positionCallback(double seconds, bool atEnd)
{
    Media* source = media();
    if (!source)
        return;
    QPointer<MediaGroup> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard, source, seconds, atEnd] {
            if (guard)
                guard->positionReport(source, seconds, atEnd);
        },
        Qt::QueuedConnection);
}

void MediaGroup::positionReport(Media* source, double seconds, bool atEnd)
{
    // A report of a source that has left the slot meanwhile is stale.
    if (!source || source != media() || !ProgramWindow::instance())
        return;
    source->setRepeat(loopsItself());
    RangeSlider* slider = positionSlider();
    MediaPreset* preset = source->mediaPreset();
    if (!slider || !preset || slider->mouseDown || slider->keyDown)
        return;
    const int position = atEnd ? slider->maximumValue() : int(seconds * preset->videoOutput()->frameRate);
    if (position == m_position)
        return;
    m_position = position;
    emit positionChanged(position);
}

void MediaGroup::endPlayCallback()
{
    if (const EndPlayHook hook = endPlayHook.load())
        hook();
    Media* source = media();
    if (!source)
        return;
    // The first call to tell this play's end takes it; the other threads' calls of the same
    // end (at once or repeated) find it taken and do nothing.
    if (!m_endArmed.exchange(false))
        return;
    // Leaves the source's list from inside its own call: that returns at once, waiting for no
    // other thread's call into the slot, so threads inside this call together never wait for
    // each other. The slot's next play, pause, stop or release waits for those calls.
    source->removePlayStatusCallback(this);
    QPointer<MediaGroup> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard, source] {
            if (guard)
                guard->endPlayReport(source);
        },
        Qt::QueuedConnection);
}

void MediaGroup::endPlayReport(Media* source)
{
    if (!source || source != media())
        return;
    ProgramWindow* window = ProgramWindow::instance();
    if (!window)
        return;
    positionReport(source, -1.0, true);
    m_endPlaying.store(true);
    ++m_playEnds;

    const bool playlist = isMultiPlay();
    const bool repeat = isLoopPlay();
    KinetEngine* engine = KinetEngine::instance();
    const bool onProgram = engine && engine->containsProgram(0, this);
    const bool onPreview = engine && engine->containsPreview(0, this);
    auto autoTransition = [&] {
        command(CommandType::SwitcherAuto, LayoutType::Switcher, 0, ValueType::Boolean, QStringLiteral("1"));
    };

    if (!playlist) {
        if (repeat) {
            setPlay(1);
            return;
        }
        setPlay(0);
        if (isAutoTransition() && onProgram)
            autoTransition();
        return;
    }
    const int selected = intValue(CommandType::MediaSelect, -1);
    const int count = window->mediaListCount(m_layoutType, m_layoutIndex);
    if (selected >= 0 && selected < count - 1) {
        command(CommandType::MediaSelect, m_layoutType, m_layoutIndex, ValueType::Integer,
                QString::number(selected + 1));
        setPlay(1);
        return;
    }
    if (repeat) {
        command(CommandType::MediaSelect, m_layoutType, m_layoutIndex, ValueType::Integer, QStringLiteral("0"));
        setPlay(1);
        return;
    }
    setPlay(0);
    if (isAutoTransition() && onProgram && !onPreview)
        autoTransition();
}
