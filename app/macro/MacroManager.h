#pragma once
// Owner of every macro (the macro file "default.json" in the Macros folder). While recording
// it is a macro delegate of the dispatcher and turns every carried-out change of a value that
// may be recorded into a step of the current macro, waiting the time since the previous step
// (whole tenths of a second, 0.1 s to 99 s). Playback runs on a thread of its own: it waits
// each step's delay on a condition (so a stop takes effect at once) and hands the due step to
// the user-interface thread, where it is applied through CommandManager::command as if the
// control had been operated.
//
// Macros are allocated one by one, so a MacroData keeps its address while others are added,
// removed or moved: the current macro, the panel's rows and the macro menu refer to them.
//
// One instance (Singleton), made by the engine start and deleted by the project manager.
// Thread: the user-interface thread, but for the playback loop (threadCallback), which shares
// only `mutex`, `condition` and `stopRequested` with it and plays a copy of the steps.

#include "app/control/ICommandDelegate.h"
#include "app/macro/MacroData.h"
#include "app/project/ContentsSettings.h"
#include "libcommon/core/Singleton.h"
#include "libcommon/threads/IThreadCallback.h"

#include <QElapsedTimer>
#include <QKeySequence>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>

class ThreadCallback;

class MacroManager : public QObject, public ICommandDelegate, public IThreadCallback, public Singleton<MacroManager> {
    Q_OBJECT
public:
    // Bounds of a recorded step's wait, in milliseconds.
    enum { MinRecordedDelay = 100, MaxRecordedDelay = 99000 };

    explicit MacroManager(QObject* parent = nullptr);
    ~MacroManager() override;

    void commandChange(const Model& value) override;
    void threadCallback() override;

    void loadItems();
    void loadSetting();
    // Writes the macro file whole or not at all; false (with the reason in errorString())
    // when it cannot be written, the previous file then stays as it was.
    bool saveSetting();
    const QString& errorString() const { return m_error; }
    QString filePath() const;
    void clearItems();

    MacroData* createMacro(const QString& name);
    MacroData* findMacro(const QString& id) const;
    void setCurrentMacro(const QString& id);
    MacroData* current() const { return currentMacro; }
    void removeMacro(const QString& id);
    void sortMacro(const QStringList& ids);
    QList<Model>* macroModels() const;
    void setMacroModels(const QList<Model>& steps);
    void setMacroModel(const Model& step);
    void addModel(const Model& step);
    void removeModel(const Model& step);
    void clearModels();
    bool hotkeyContains(const QKeySequence& sequence) const;

    bool isRecording() const { return recording; }
    // True from playMacro until the playback thread has been ended.
    bool isPlaying() const { return thread != nullptr; }
    // The macros in list order.
    const QList<MacroData*>& macros() const { return m_macros; }
    // The wait of a step recorded interval milliseconds after the previous one.
    static int recordedDelay(qint64 interval);

signals:
    void record(Model step);
    void playStep(Model previous, Model current);
    void playFinished();

public slots:
    void startMacro();
    void endMacro();
    void playMacro();
    void stopMacro();

private:
    QList<MacroData*> m_macros;
    MacroData* currentMacro = nullptr;
    QElapsedTimer elapsedTimer;
    ThreadCallback* thread = nullptr;
    QMutex mutex;
    QWaitCondition condition;
    bool stopRequested = false;
    ContentsSettings contents;
    QString fileName = QStringLiteral("default");
    QList<Model> playing; // the steps being played, read by the playback thread only
    bool recording = false;
    QString m_error;
};
