/*
 * Turns changed control values into actions and reports them to the registered delegates. A remote
 * or macro record passes refusal() in command() and is set through the model manager, and the
 * resulting change arrives in commandChange() like one made in the panels. There the handler runs
 * first and the delegates hear of it afterwards. Two flags steer re-entry: busy lets a change
 * through to the delegates without a handler, and holdEchoes keeps it back until the record that
 * caused it has been delivered.
 */
#include "app/control/CommandManager.h"

#include "app/control/ControlRange.h"
#include "app/control/ICommandDelegate.h"
#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/control/Variant.h"
#include "app/project/ProjectManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QMetaObject>

CommandManager::CommandManager(QObject* parent) : QObject(parent)
{
    // Lets a Model travel as an argument of queued connections.
    qRegisterMetaType<Model>("Model");
    // The results are connected only here, so an engine made later would go unheard. Queued, each
    // slot runs from the event loop and not in the middle of the engine call that emits.
    if (KinetEngine* e = KinetEngine::instance()) {
        connect(e, &KinetEngine::transitionState, this, &CommandManager::transitionState, Qt::QueuedConnection);
        connect(e, &KinetEngine::recordingResult, this, &CommandManager::recordingResult, Qt::QueuedConnection);
        connect(e, &KinetEngine::streamingResult, this, &CommandManager::streamingResult, Qt::QueuedConnection);
        connect(e, &KinetEngine::recordingFault, this, &CommandManager::recordingFault, Qt::QueuedConnection);
        connect(e, &KinetEngine::streamingFault, this, &CommandManager::streamingFault, Qt::QueuedConnection);
        connect(e, &KinetEngine::recordingClosed, this, &CommandManager::recordingClosed, Qt::QueuedConnection);
        connect(e, &KinetEngine::recordingEntryStarted, this, &CommandManager::recordingEntryStarted,
                Qt::QueuedConnection);
        connect(e, &KinetEngine::streamingEntryStarted, this, &CommandManager::streamingEntryStarted,
                Qt::QueuedConnection);
    }
}

CommandManager::~CommandManager() = default;

// Duplicates are not filtered: a delegate added twice is called twice for each record and has to
// be removed twice.
void CommandManager::addMacroDelegate(ICommandDelegate* delegate)
{
    macroDelegates.append(delegate);
}

// A delegate has to be removed before it is deleted, since deliver() calls the stored pointer.
void CommandManager::removeMacroDelegate(ICommandDelegate* delegate)
{
    macroDelegates.removeOne(delegate);
}

void CommandManager::addNetworkDelegate(ICommandDelegate* delegate)
{
    networkDelegates.append(delegate);
}

void CommandManager::removeNetworkDelegate(ICommandDelegate* delegate)
{
    networkDelegates.removeOne(delegate);
}

bool CommandManager::command(const Model& model, QString* why)
{
    // refusal() turns the server switch away (a client's switch could stop the server under the
    // client's own handler), and finds no control value without the model manager.
    const QString reason = refusal(model);
    ModelManager* m = ModelManager::instance();
    if (!reason.isEmpty() || !m) {
        if (why)
            *why = reason;
        return false;
    }
    // Applied as the control's own type, as refusal() read it.
    Model record = model;
    // The sender's value type is replaced by the control's, so the value is set as the same type
    // that refusal() checked.
    if (const Variant* v = m->variant(model.commandType, model.layoutType, model.layoutIndex))
        record.valueType = v->valueType;
    // The former state is put back instead of false, so a command() nested in another leaves the
    // outer one unattended. The flag covers only what runs inside this call, not work queued for
    // later.
    const bool outer = unattended;
    unattended = true;
    m->commandChange(record, false);
    unattended = outer;
    return true;
}

void CommandManager::commandChange(Model model)
{
    // A held record runs no handler and is only delivered later, in the order it came.
    if (holdEchoes) {
        heldEchoes.append(model);
        return;
    }
    // A value set by a handler that marked itself busy starts no further handler, but still
    // reaches the delegates below.
    if (!busy) {
        switch (model.commandType) {
        case CommandType::RunningServer:
            // Example: the switch goes to 1, the server fails to start and connectServer() sets 0.
            // The 0 is held, so the delegates get 1 and then 0 and end on the true state; without
            // the hold they would get 0 and then 1.
            holdEchoes = true;
            connectServer(model);
            holdEchoes = false;
            break;
        case CommandType::Streaming:
        case CommandType::Recording:
        case CommandType::IsoCorder:
        case CommandType::Playout:
        case CommandType::Grab:
        case CommandType::DelaySwitch:
            holdEchoes = true;
            streaming(model);
            holdEchoes = false;
            break;
        case CommandType::AudioPanning:
        case CommandType::AudioVolume:
        case CommandType::AudioMixing:
        case CommandType::AudioHeadphone:
        case CommandType::AudioForcePgm:
            audioMixing(model);
            break;
        case CommandType::SwitcherSelectPvw:
        case CommandType::SwitcherSelectPgm:
            switcherSelect(model);
            break;
        case CommandType::SwitcherBkgd:
            switcherBkgd(model);
            break;
        case CommandType::SwitcherFtb:
            switcherFtb(model);
            break;
        case CommandType::SwitcherTake:
        case CommandType::SwitcherAuto:
            switcherTake(model);
            break;
        case CommandType::SwitcherSlider:
            switcherSlider(model, true);
            break;
        case CommandType::DskSelectPreview:
            dskSelect(model);
            break;
        case CommandType::DskSelectMedia:
            dskChange(model);
            break;
        case CommandType::DskDuration:
            dskDuration(model);
            break;
        case CommandType::DskTake:
        case CommandType::DskAuto:
            dskTake(model);
            break;
        case CommandType::MediaReversePlay:
        case CommandType::MediaPlay:
        case CommandType::MediaPrevious:
        case CommandType::MediaNext:
        case CommandType::MediaPlaylist:
        case CommandType::MediaRepeat:
            mediaListPlay(model);
            break;
        // Types without a handler need no action here and go straight to the delegates.
        default:
            break;
        }
    }
    deliver(model);
    if (!heldEchoes.isEmpty() && !holdEchoes) {
        // Copied and cleared before the loop, because a delegate may change a value in turn, and
        // that nested call would otherwise deliver the same echoes again.
        const QList<Model> echoes = heldEchoes;
        heldEchoes.clear();
        for (const Model& echo : echoes)
            deliver(echo);
    }
}

// Both loops run over copies, so delegates may be added or removed during a round. One removed
// meanwhile may still be called in this round and has to live until it ends.
void CommandManager::deliver(const Model& model)
{
    const QList<ICommandDelegate*> macros = macroDelegates;
    for (ICommandDelegate* d : macros)
        d->commandChange(model);
    const QList<ICommandDelegate*> network = networkDelegates;
    for (ICommandDelegate* d : network)
        d->commandChange(model);
}

// Starting is immediate, and a failed start or a missing network manager puts the switch back to
// 0. Stopping is only requested here, so the server still runs on return; the request lapses if
// the network manager is destroyed first.
void CommandManager::connectServer(const Model& model)
{
    busy = true;
    NetworkManager* network = NetworkManager::instance();
    if (model.intValue() != 0) {
        if (!network || !network->startServer())
            set(CommandType::RunningServer, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("0"));
    } else if (network) {
        // Queued: the change may come from inside a client's handler that stopping deletes.
        QMetaObject::invokeMethod(network, [network] { network->stopServer(); }, Qt::QueuedConnection);
    }
    busy = false;
}

Variant* CommandManager::value(int commandType, int layoutType, int index)
{
    ModelManager* m = ModelManager::instance();
    return m ? m->variant(commandType, layoutType, index) : nullptr;
}

// A missing control and text that is no integer both read as 0, so callers cannot tell these from
// a real 0.
int CommandManager::intValue(int commandType, int layoutType, int index)
{
    Variant* v = value(commandType, layoutType, index);
    return v ? v->strValue.toInt() : 0;
}

QString CommandManager::textValue(int commandType, int layoutType, int index)
{
    Variant* v = value(commandType, layoutType, index);
    return v ? v->strValue : QString();
}

void CommandManager::set(int commandType, int layoutType, int index, int valueType, const QString& text)
{
    if (ModelManager* m = ModelManager::instance())
        m->commandChange(Model(commandType, layoutType, index, valueType, text), false);
}

KinetEngine* CommandManager::engine()
{
    return KinetEngine::instance();
}

// The background and the keyers share one command type and differ by layout type and index. A
// missing value reads as 0, which the clamp raises to DurationMin.
int CommandManager::backgroundDuration()
{
    return ControlRange::clamp(CommandType::DskDuration, intValue(CommandType::DskDuration));
}

int CommandManager::keyerDuration(int keyer)
{
    return ControlRange::clamp(CommandType::DskDuration, intValue(CommandType::DskDuration, LayoutType::Dsk, keyer));
}

bool CommandManager::keyerSelected(int keyer)
{
    return intValue(CommandType::DskSelectPreview, LayoutType::Dsk, keyer) != 0;
}

// The project's preset comes before the engine's; 25 serves only while neither object exists.
double CommandManager::frameRate()
{
    if (ProjectManager* project = ProjectManager::instance())
        return project->projectPreset()->videoOutput()->frameRate;
    if (KinetEngine* e = engine())
        return e->projectPreset()->videoOutput()->frameRate;
    return 25.0;
}
