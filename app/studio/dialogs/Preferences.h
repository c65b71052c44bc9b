#pragma once
// The studio's preferences: the project preset it edits (a copy), handed back when accepted.
//
// The pages (canvas size and the rest) come with the preferences dialog proper; until then OK
// gives the preset back unchanged.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "libcommon/presets/ProjectPreset.h"

#include <QDialog>

class Preferences : public QDialog {
    Q_OBJECT
public:
    explicit Preferences(QWidget* parent = nullptr);

    void initialize(const ProjectPreset& preset) { m_preset = preset; }
    ProjectPreset& projectPreset() { return m_preset; }

private:
    ProjectPreset m_preset;
};
