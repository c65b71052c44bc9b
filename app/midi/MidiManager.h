#pragma once
// The MIDI ports and the mappings of MIDI messages to control values, read from the mapping file. Until the
// control surfaces are built nothing is loaded and nothing is bound.
//
// One instance (Singleton), made by the engine start and deleted by the project manager.
// Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

#include <QObject>

class MidiManager : public QObject, public Singleton<MidiManager> {
    Q_OBJECT
public:
    MidiManager();
    ~MidiManager() override;

    // Loads the file of the user folder.
    void loadValues();
};
