#pragma once
// The studio's preferences: a working copy of the studio's project preset of which it changes
// the canvas size (Graphics page); the window takes the copy back when the dialog is accepted.
// The lists keep the items last chosen between runs; the frame-rate list changes nothing.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "libcommon/presets/ProjectPreset.h"

#include <QDialog>

class ComboBox;
class QDialogButtonBox;
class TabWidget;

namespace Ui {
struct Preferences {
    TabWidget* tabWidget = nullptr;
    ComboBox* canvasSizeCombo = nullptr;
    ComboBox* fpaCombo = nullptr;
    QDialogButtonBox* buttonBox = nullptr;
    void setupUi(QDialog* dialog);
};
} // namespace Ui

class Preferences : public QDialog {
    Q_OBJECT
public:
    explicit Preferences(QWidget* parent = nullptr);
    ~Preferences() override;

    void initialize(const ProjectPreset& preset) { m_preset = preset; }
    ProjectPreset& projectPreset() { return m_preset; }
    Ui::Preferences* form() { return &m_form; }

public slots:
    void accept() override;

private:
    Ui::Preferences m_form;
    ProjectPreset m_preset;
};
