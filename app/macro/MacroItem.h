#pragma once
// The rows of the macro panel. A MacroItem edits one step of the current macro: the slot it
// addresses ("DELAY" for a pure wait), the command, the value and the wait in tenths of a
// second; every edit is written back into the current macro (found by the step's id). While
// the step's wait runs, a thin bar counts it. A MacroGroupItem shows one macro: its name
// (renamed in place), its total duration and its hotkey, with a bar over the whole macro.
//
// Thread: the user-interface thread. The rows are the item widgets of the panel's lists.

#include "app/control/Model.h"

#include <QList>
#include <QString>
#include <QWidget>

class ComboBox;
class CroppingLabel;
class MacroData;
class ProgressBar;
class QGridLayout;
class QLabel;
class QTimer;
class TimecodeDisplay;

// One value a step may take: the text shown, the value stored, and whether it is the one
// chosen for a step without a value.
struct AvailableValue {
    QString text;
    QString value;
    bool isDefault = false;
};

class MacroItem : public QWidget {
    Q_OBJECT
public:
    MacroItem(const Model& step, QWidget* parent);
    ~MacroItem() override;

    void initialize();
    void commandTypeSetting();
    void commandValueSetting();
    static QList<AvailableValue> availableValues(int layoutType, int layoutIndex, int commandType);
    void playProgress();
    void stopProgress();

    const Model& step() const { return model; }
    ComboBox* layoutTypeList() const { return m_layoutTypeList; }
    ComboBox* commandTypeList() const { return m_commandTypeList; }
    ComboBox* commandValueList() const { return m_commandValueList; }
    TimecodeDisplay* durationSpin() const { return m_durationSpin; }
    ProgressBar* progressBar() const { return m_progressBar; }

private slots:
    void valueChange();

private:
    QGridLayout* gridLayout;
    ComboBox* m_layoutTypeList;
    ComboBox* m_commandTypeList;
    ComboBox* m_commandValueList;
    TimecodeDisplay* m_durationSpin;
    ProgressBar* m_progressBar;
    Model model;
    QTimer* progressTimer;
    int elapsed = 0;
};

class MacroGroupItem : public QWidget {
    Q_OBJECT
public:
    MacroGroupItem(MacroData* macro, QWidget* parent);
    ~MacroGroupItem() override;

    void updateInfo();
    const QString& id() const;
    const QString& name() const;
    void playProgress();
    void stopProgress();

    CroppingLabel* macroName() const { return m_macroName; }
    QLabel* durationLabel() const { return m_duration; }
    QLabel* hotkeyLabel() const { return m_hotkey; }
    ProgressBar* progressBar() const { return m_progressBar; }

signals:
    void macroNameChange(QString name);

private slots:
    void valueChange();
    void nameChange(QString name);

private:
    QGridLayout* gridLayout;
    CroppingLabel* m_macroName;
    QLabel* m_duration;
    QLabel* m_hotkey;
    ProgressBar* m_progressBar;
    MacroData* macro;
    QTimer* progressTimer;
    int elapsed = 0;
};
