// The output commands of the dispatcher: streaming, recording, per-input recording, playout,
// grab and the output-delay switch, with the encoders' start results.
//
// A start with nothing configured opens the setup dialog for the operator; a start that comes
// from a remote client or a macro (through command()) opens nothing and puts the value back to
// "0", so no modal dialog appears on the operator's screen while the dispatcher is busy.

#include "app/common/Identity.h"
#include "app/config/OutputDelaySetup.h"
#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/IsoCorderSetup.h"
#include "app/outputs/OutputSetup.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingSetup.h"
#include "app/render/Multiview.h"
#include "app/outputs/OutputFaultText.h"
#include "app/render/Projector.h"
#include "app/outputs/RecordingSources.h"
#include "app/window/WindowManager.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/OutputDelay.h"

#include <QDebug>
#include <QMessageBox>

namespace {
void critical(const QString& text)
{
    QMessageBox::critical(nullptr, Identity::product(), text, QMessageBox::Ok);
}

// A profile for the engine: the preset with the engine's device, processing and output parts.
CodecPreset* profileOf(const CodecPreset& preset, KinetEngine* engine)
{
    auto* profile = new CodecPreset(preset);
    const ProjectPreset* project = engine->projectPreset();
    *profile->deviceInfo() = *project->deviceInfo();
    *profile->processing() = *project->processing();
    *profile->videoOutput() = *project->videoOutput();
    *profile->audioOutput() = *project->audioOutput();
    if (profile->videoCodec()->field != 0)
        profile->videoCodec()->frameRate /= 2.0;
    return profile;
}
} // namespace

QMap<QString, Media*> CommandManager::recordingSources()
{
    return RecordingSources::cameraSources(MediaManager::instance());
}

IOutputDevice* CommandManager::CreateMonitorOutput(OutputInfo* info)
{
    if (info && info->usage == LayoutType::Multiview)
        return new Multiview(nullptr);
    return new Projector(nullptr);
}

void CommandManager::streaming(const Model& model)
{
    busy = true;
    const int v = model.intValue();
    WindowManager* window = WindowManager::instance();
    KinetEngine* e = engine();
    const auto reset = [&model] {
        set(model.commandType, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("0"));
    };
    // Whether the operator may be shown the setup dialog for a start with nothing configured.
    const bool mayAsk = !unattended;

    switch (model.commandType) {
    case CommandType::Streaming:
    case CommandType::Recording: {
        const bool stream = model.commandType == CommandType::Streaming;
        StreamingSetup* streamSetup = window ? window->streamingSetupDialog() : nullptr;
        RecordingSetup* recordSetup = window ? window->recordingSetupDialog() : nullptr;
        QDialog* dialog = stream ? static_cast<QDialog*>(streamSetup) : static_cast<QDialog*>(recordSetup);
        const auto presets = [&] {
            if (stream)
                return streamSetup ? streamSetup->codecPresets() : QList<CodecPreset>();
            return recordSetup ? recordSetup->codecPresets() : QList<CodecPreset>();
        };
        outputRunning[stream] = false;
        startFaults[stream].clear();
        connectingEntries[stream].clear();
        if (v == 0) {
            // The files are finished off this thread: the window goes on at once.
            if (e)
                stream ? e->stopStreaming(OutputStop::InBackground) : e->stopRecording(OutputStop::InBackground);
            if (window)
                window->outputStopped(stream, WindowManager::OutputEnd::ByOperator);
            break;
        }
        const QList<CodecPreset> list = presets();
        // Every streaming entry is set up with its key; an empty one was lost (the credential
        // store could not be reached at the start) and would publish to the server with none:
        // it stays off, the others start.
        QList<CodecPreset> keyed;
        for (const CodecPreset& preset : list) {
            if (stream && preset.streaming()->key.isEmpty())
                startFaults[stream] << tr("Streaming %1 could not start: its stream key is empty. Enter it again in "
                                          "the streaming setup.")
                                           .arg(preset.presetName);
            else
                keyed << preset;
        }
        if (!list.isEmpty() && keyed.isEmpty()) {
            reset();
            const QString text = tr("Cannot start streaming.") + QLatin1Char(' ')
                                 + startFaults[stream].join(QLatin1Char(' '));
            startFaults[stream].clear();
            qWarning().noquote() << text;
            if (window)
                window->outputNotStarted(stream, text);
            if (mayAsk)
                critical(text);
            break;
        }
        if (!keyed.isEmpty() && e) {
            for (const CodecPreset& preset : keyed) {
                CodecPreset* profile = profileOf(preset, e);
                stream ? e->addStreamingProfile(profile) : e->addRecordingProfile(profile);
                // named on the button's tip until it runs or is told
                const QString name = !preset.presetName.isEmpty() ? preset.presetName
                                     : stream                     ? preset.streaming()->url
                                                                  : preset.local()->path;
                connectingEntries[stream].insert(connectingEntries[stream].size(), name);
            }
            if (window)
                window->outputConnecting(stream, connectingEntries[stream].values());
            if (!stream)
                recordClickMs = MonotonicClock::system().nowMs();
            const bool started = stream ? e->startStreaming() : e->startRecording();
            qDebug() << (stream ? "startStreaming" : "startRecording") << started;
            // Refused at once (no encoder could be made): no result will follow, so this is
            // the failure the operator is told of.
            if (!started)
                stream ? streamingResult(-1) : recordingResult(-1);
            break;
        }
        if (list.isEmpty() && mayAsk && dialog) {
            dialog->exec();
            if (!presets().isEmpty() && e) {
                streaming(model);
                busy = true;
                break;
            }
        }
        reset();
        break;
    }
    case CommandType::IsoCorder: {
        IsoCorderSetup* setup = window ? window->isoCorderSetupDialog() : nullptr;
        MediaManager* inputs = MediaManager::instance();
        if (v == 0) {
            if (inputs)
                for (int i = 0; i < SlotCount::Cam; ++i)
                    if (MediaGroup* slot = inputs->itemOfType(LayoutType::Cam, i))
                        slot->stopRecording();
            if (window)
                window->isoCorderStop();
            break;
        }
        if (!setup || setup->sources().isEmpty()) {
            if (setup && mayAsk) {
                setup->setSources(recordingSources());
                if (setup->exec() == QDialog::Accepted && setup->validCheck()) {
                    streaming(model);
                    busy = true;
                    break;
                }
            }
            reset();
            break;
        }
        CodecPreset preset = setup->codecPreset();
        const QList<Media*> chosen = setup->sources();
        bool allStarted = true;
        for (Media* media : chosen)
            if (!media->startRecording(&preset)) {
                allStarted = false;
                break;
            }
        if (allStarted) {
            if (window)
                window->isoCorderStart();
            break;
        }
        for (Media* media : chosen)
            media->stopRecording();
        if (intValue(CommandType::IsoCorder, LayoutType::System) != 0)
            reset();
        if (window)
            window->isoCorderStop();
        critical(tr("Cannot start isocorder."));
        break;
    }
    case CommandType::Playout: {
        OutputSetup* setup = window ? window->outputSetup() : nullptr;
        if (v == 0) {
            if (e)
                e->stopOutput();
            break;
        }
        if (setup && setup->validCheck()) {
            QList<OutputInfo>& infos = setup->outputInfos();
            for (OutputInfo& info : infos)
                if (info.deviceType == 1)
                    info.createDevice = &CommandManager::CreateMonitorOutput;
            if (!e || !e->startOutput(infos)) {
                critical(tr("Cannot start output."));
                reset();
            }
            break;
        }
        if (setup && mayAsk) {
            setup->exec();
            if (setup->validCheck()) {
                streaming(model);
                busy = true;
                break;
            }
        }
        reset();
        break;
    }
    case CommandType::Grab: {
        ImageSetup* setup = window ? window->imageSetupDialog() : nullptr;
        if (!setup)
            break;
        const QList<Snapshot> presets = setup->presets();
        if (!presets.isEmpty()) {
            window->grab(presets);
            break;
        }
        if (mayAsk) {
            setup->exec();
            if (!setup->presets().isEmpty()) {
                streaming(model);
                busy = true;
            }
        }
        break;
    }
    case CommandType::DelaySwitch: {
        OutputDelay* delay = e ? e->outputDelay() : nullptr;
        MediaManager* inputs = MediaManager::instance();
        const auto playSlot = [inputs](int layoutType, int index, int play) {
            MediaGroup* slot = inputs ? inputs->itemOfType(layoutType, index) : nullptr;
            if (slot && slot->media() && slot->isAutoPlay())
                slot->setPlay(play);
        };
        if (v == 1) {
            OutputDelaySetup* setup = window ? window->outputDelaySetupDialog() : nullptr;
            const int layoutType = setup ? setup->layoutType() : -1;
            const int index = setup ? setup->layoutIndex() : -1;
            playSlot(layoutType, index, 1);
            if (delay)
                delay->setDelayMedia(layoutType, index);
        } else {
            int layoutType = -1;
            int index = -1;
            if (delay)
                delay->getDelayMedia(layoutType, index);
            playSlot(layoutType, index, 0);
            if (delay)
                delay->setDelayMedia(-1, -1);
        }
        break;
    }
    default:
        break;
    }
    busy = false;
}

void CommandManager::recordingResult(int result)
{
    outputResult(false, result);
}

void CommandManager::streamingResult(int result)
{
    outputResult(true, result);
}

void CommandManager::recordingFault(const OutputFault& fault)
{
    outputFault(false, fault);
}

void CommandManager::streamingFault(const OutputFault& fault)
{
    outputFault(true, fault);
}

void CommandManager::recordingClosed(const OutputFault& closed)
{
    const QString text = OutputFaultText::stopped(closed);
    if (WindowManager* window = WindowManager::instance())
        window->outputClosed(false, text);
    else
        qInfo().noquote() << text;
}

void CommandManager::recordingEntryStarted(int entry)
{
    entrySettled(false, entry);
}

void CommandManager::streamingEntryStarted(int entry)
{
    entrySettled(true, entry);
}

void CommandManager::entrySettled(bool stream, int entry)
{
    if (connectingEntries[stream].remove(entry) == 0)
        return;
    if (WindowManager* window = WindowManager::instance())
        window->outputConnecting(stream, connectingEntries[stream].values());
}

void CommandManager::outputFault(bool stream, const OutputFault& fault)
{
    if (!fault.running) {
        if (!outputRunning[stream]) {
            // On the button's tip at once, beside the entries still connecting; told again with
            // the start (or the failed start) that follows.
            startFaults[stream] << OutputFaultText::notStarted(fault);
            if (WindowManager* window = WindowManager::instance())
                window->outputStartFaults(stream, startFaults[stream]);
            entrySettled(stream, fault.index);
            return;
        }
        entrySettled(stream, fault.index);
        // an entry that was still connecting when the others began: told now, beside the show
        if (WindowManager* window = WindowManager::instance())
            window->reportOutputFault(stream, OutputFaultText::notStarted(fault));
        else
            qWarning().noquote() << OutputFaultText::notStarted(fault);
        return;
    }
    // An entry of a running recording or stream stopped; the others go on. Told once, without
    // a box over the show.
    if (WindowManager* window = WindowManager::instance())
        window->reportOutputFault(stream, OutputFaultText::stopped(fault));
    else
        qWarning().noquote() << OutputFaultText::stopped(fault);
}

void CommandManager::outputResult(bool stream, int result)
{
    WindowManager* window = WindowManager::instance();
    const int type = stream ? CommandType::Streaming : CommandType::Recording;
    const bool wasRunning = outputRunning[stream];
    const QStringList why = startFaults[stream];
    startFaults[stream].clear();
    if (result == 0) {
        // The entries that could not start are named beside the show, which goes on: no box.
        outputRunning[stream] = true;
        for (const QString& text : why)
            qWarning().noquote() << text;
        if (window)
            window->outputStarted(stream, why, stream ? -1 : recordClickMs);
        return;
    }
    if (result != -1 || intValue(type, LayoutType::System) == 0)
        return;
    outputRunning[stream] = false;
    connectingEntries[stream].clear();
    set(type, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("0"));
    // A recording or stream whose last entry stopped was told of entry by entry.
    if (wasRunning) {
        if (window)
            window->outputStopped(stream, WindowManager::OutputEnd::ByFault);
        return;
    }
    QStringList parts{stream ? tr("Cannot start streaming.") : tr("Cannot start recording.")};
    parts << why;
    const QString text = parts.join(QLatin1Char(' '));
    qWarning().noquote() << text;
    if (window)
        window->outputNotStarted(stream, text);
    critical(text);
}
