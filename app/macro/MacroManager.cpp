/*
 * Keeps the list of macros, records steps into the current one and plays it back. Recording
 * registers this object with CommandManager, whose change reports arrive in commandChange and
 * become steps. Playback copies the steps and times them on a second thread, which posts each due
 * step back to this object's thread to be carried out. stopMacro ends that thread and is also what
 * clears `thread` after a normal finish, so a new playback can start only after it has run. The
 * editing calls act on the current macro and do nothing when there is none.
 */
#include "app/macro/MacroManager.h"

#include "app/common/JsonFile.h"
#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/project/ProjectManager.h"
#include "libcommon/threads/ThreadCallback.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDebug>
#include <QDir>
#include <QJsonArray>
#include <QMetaObject>
#include <QMutexLocker>
#include <QTimer>
#include <QUuid>

MacroManager::MacroManager(QObject* parent) : QObject(parent)
{
    // playStep is emitted from the playback thread, and Qt can queue its Model arguments to
    // another thread only if the type is registered.
    qRegisterMetaType<Model>("Model");
    if (ProjectManager* project = ProjectManager::instance())
        contents = *project->contentsSettings();
    else
        contents = ContentsSettings::forHome(ContentsSettings::userFolder(QCoreApplication::applicationName()));
}

// Playback is ended first, as its loop uses the mutex, the condition and the step copy of this
// object. Leaving the dispatcher next keeps it from holding a pointer to a deleted delegate.
MacroManager::~MacroManager()
{
    stopMacro();
    if (recording)
        endMacro();
    qDeleteAll(m_macros);
}

QString MacroManager::filePath() const
{
    return contents.macrosPath + QDir::separator() + fileName + QStringLiteral(".json");
}

void MacroManager::startMacro()
{
    if (CommandManager* dispatcher = CommandManager::instance())
        dispatcher->addMacroDelegate(this);
    recording = true;
    // Started here so that the first step's wait is measured from the start of the recording.
    elapsedTimer.start();
}

void MacroManager::endMacro()
{
    if (CommandManager* dispatcher = CommandManager::instance())
        dispatcher->removeMacroDelegate(this);
    recording = false;
}

// Rounds down to whole tenths and then applies the bounds: 2578 gives 2500, 40 gives 0 and is
// raised to 100, and 120000 is cut to 99000.
int MacroManager::recordedDelay(qint64 interval)
{
    const qint64 tenths = (qMax<qint64>(interval, 0) / 100) * 100;
    return int(qBound<qint64>(MinRecordedDelay, tenths, MaxRecordedDelay));
}

void MacroManager::commandChange(const Model& value)
{
    // Left before the timer is restarted, so the time up to a skipped change counts towards the
    // wait of the next recorded step.
    if (!value.available)
        return;
    Model step = value;
    step.delayTime = recordedDelay(elapsedTimer.restart());
    // Each recorded step gets an id of its own, as later edits and removals find steps by id and
    // the same control may be recorded many times.
    step.id = QUuid::createUuid().toString();
    if (currentMacro)
        currentMacro->addModel(step);
    emit record(step);
}

void MacroManager::playMacro()
{
    // A thread that is still set means a playback has not been cleaned up yet, so a second start
    // is ignored.
    if (thread || !currentMacro || currentMacro->models.isEmpty())
        return;
    // The loop reads this copy without a lock, so the macro may be edited or removed meanwhile. It
    // must not be changed again until the thread has ended.
    playing = currentMacro->models;
    {
        QMutexLocker lock(&mutex);
        // stopMacro leaves the flag set even when nothing was playing, so without this reset the
        // loop would stop at its first step.
        stopRequested = false;
    }
    thread = new ThreadCallback(this);
    thread->start(QThread::InheritPriority);
}

void MacroManager::threadCallback()
{
    Model previous;
    // Each step is due at the sum of the waits so far, counted from the start, so late wake-ups
    // do not add up over a long macro.
    QElapsedTimer started;
    started.start();
    qint64 due = 0;
    for (const Model& step : qAsConst(playing)) {
        // Announced before the wait, so a listener can show the step's progress while it runs. For
        // the first step, `previous` is a default Model.
        emit playStep(previous, step);
        previous = step;
        // With waits of 100 and 250 ms the steps are due at 100 and 350; if the first wakes at
        // 104, the second waits only 246.
        due += qMax(step.delayTime, 0);
        bool stop = false;
        {
            QMutexLocker lock(&mutex);
            // A wake that is not a stop (or a spurious one) waits on for the rest of the delay.
            const QDeadlineTimer deadline(qMax<qint64>(due - started.elapsed(), 0), Qt::PreciseTimer);
            while (!stopRequested && !deadline.hasExpired())
                condition.wait(&mutex, deadline);
            stop = stopRequested;
        }
        // A stop during the wait leaves the loop before this step is posted. The cast requires
        // that the loop runs on a ThreadCallback, as playMacro arranges.
        if (stop || static_cast<ThreadCallback*>(QThread::currentThread())->isExitThread())
            break;
        // Commands have to run on this object's thread, so the step is copied into the lambda and
        // queued; the loop does not wait for its result. A refused step is logged and playback
        // goes on.
        QMetaObject::invokeMethod(
            this,
            [step] {
                QString why;
                CommandManager* dispatcher = CommandManager::instance();
                if (dispatcher && !dispatcher->command(step, &why))
                    qWarning().noquote() << "Macro step" << ModelManager::commandName(step.commandType)
                                         << step.strValue << "skipped:" << why;
            },
            Qt::QueuedConnection);
    }
    // The loop cannot delete the thread it is running on, so the cleanup is left to the thread of
    // this object. isPlaying() can therefore still be true when playFinished arrives.
    QTimer::singleShot(0, this, &MacroManager::stopMacro);
    emit playFinished();
}

void MacroManager::stopMacro()
{
    {
        // The flag is set under the mutex, so the wake cannot fall between the loop's check and
        // its wait. The lock is released before the thread is deleted because the loop needs the
        // mutex to leave its wait.
        QMutexLocker lock(&mutex);
        stopRequested = true;
        condition.wakeAll();
    }
    if (thread) {
        delete thread;
        thread = nullptr;
    }
}

void MacroManager::loadItems()
{
    loadSetting();
}

// Appends to the macros already held, so clearItems() has to come first for a reload. Entries
// without an id or a name are left out, and no macro is made current.
void MacroManager::loadSetting()
{
    const QJsonObject document = readJsonObject(filePath());
    if (document.isEmpty())
        return;
    const QJsonArray list = document.value(QStringLiteral("MACROS")).toArray();
    for (const QJsonValue& element : list) {
        MacroData macro;
        if (macro.load(element.toObject()))
            m_macros.append(new MacroData(macro));
    }
}

bool MacroManager::saveSetting()
{
    QJsonArray list;
    for (const MacroData* macro : qAsConst(m_macros))
        list.append(macro->write());
    return writeJsonObject(filePath(), QJsonObject{{QStringLiteral("MACROS"), list}}, "macro", m_error);
}

// Deletes every macro, so pointers obtained earlier, such as those held by the panel's rows, must
// not be used afterwards.
void MacroManager::clearItems()
{
    stopMacro();
    currentMacro = nullptr;
    qDeleteAll(m_macros);
    m_macros.clear();
}

MacroData* MacroManager::createMacro(const QString& name)
{
    auto* macro = new MacroData(QUuid::createUuid().toString(), name);
    m_macros.append(macro);
    currentMacro = macro;
    return macro;
}

MacroData* MacroManager::findMacro(const QString& id) const
{
    for (MacroData* macro : m_macros)
        if (macro->id == id)
            return macro;
    return nullptr;
}

// An id that is not found leaves no current macro, and the editing calls then have no effect.
void MacroManager::setCurrentMacro(const QString& id)
{
    currentMacro = findMacro(id);
}

void MacroManager::removeMacro(const QString& id)
{
    for (int i = 0; i < m_macros.size(); ++i)
        if (m_macros.at(i)->id == id) {
            MacroData* macro = m_macros.takeAt(i);
            if (macro == currentMacro)
                currentMacro = nullptr;
            delete macro;
            return;
        }
}

// Moves the macro with the i-th id to position i. With A, B, C and the ids C, A the result is C,
// A, B: macros not named end up behind. Only pointers move, so references to a macro stay valid.
void MacroManager::sortMacro(const QStringList& ids)
{
    for (int i = 0; i < ids.size() && i < m_macros.size(); ++i)
        for (int j = 0; j < m_macros.size(); ++j)
            if (m_macros.at(j)->id == ids.at(i)) {
                m_macros.move(j, i);
                break;
            }
}

// Gives direct access to the steps, not a copy; the pointer is null without a current macro and
// ends with the macro it came from.
QList<Model>* MacroManager::macroModels() const
{
    return currentMacro ? &currentMacro->models : nullptr;
}

void MacroManager::setMacroModels(const QList<Model>& steps)
{
    if (currentMacro)
        currentMacro->setMacroModels(steps);
}

void MacroManager::setMacroModel(const Model& step)
{
    if (currentMacro)
        currentMacro->setMacroModel(step);
}

void MacroManager::addModel(const Model& step)
{
    if (currentMacro)
        currentMacro->addModel(step);
}

void MacroManager::removeModel(const Model& step)
{
    if (currentMacro)
        currentMacro->removeModel(step);
}

void MacroManager::clearModels()
{
    if (currentMacro)
        currentMacro->clearModels();
}

bool MacroManager::hotkeyContains(const QKeySequence& sequence) const
{
    // Macros without a hotkey hold an empty sequence, so without this check an empty one would
    // count as taken.
    if (sequence.isEmpty())
        return false;
    for (const MacroData* macro : m_macros)
        if (macro->hotkey == sequence)
            return true;
    return false;
}
