#pragma once
// The macros of the user's macro file, in display order, and their playback. Until macro
// recording and playback are built the list is empty after loading and playing does nothing.
//
// One instance (Singleton), made by the engine start and deleted by the project manager.
// Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

struct MacroData {
    QString id; // a UUID text made when the macro is created
    QString name;
    QKeySequence hotkey;
};

class MacroManager : public QObject, public Singleton<MacroManager> {
    Q_OBJECT
public:
    explicit MacroManager(QObject* parent = nullptr);
    ~MacroManager() override;

    // Reads the macro file.
    void loadItems();
    // Starts playing the macros.
    void playMacro();
    bool isPlaying() const { return m_playing; }
    // The macros in display order.
    QList<MacroData>& macroList() { return m_macros; }

private:
    QList<MacroData> m_macros;
    bool m_playing = false;
};
