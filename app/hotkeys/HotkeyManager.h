#pragma once
// The hotkey tables (key sequences bound to control values), read from the hotkey file. Until the
// control surfaces are built nothing is loaded and nothing is bound.
//
// One instance (Singleton), made by the engine start and deleted by the project manager.
// Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

#include <QKeySequence>
#include <QObject>

class HotkeyManager : public QObject, public Singleton<HotkeyManager> {
    Q_OBJECT
public:
    HotkeyManager();
    ~HotkeyManager() override;

    // Loads the file of the user folder.
    void loadValues();
    // Whether a key is taken: the standard New, Open, Save, Save As and Close keys (the
    // hotkey rows come with the control surfaces). False for the empty key.
    bool hotkeyContains(const QKeySequence& key) const;
};
