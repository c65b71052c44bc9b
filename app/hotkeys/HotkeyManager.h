#pragma once
// The keyboard hotkeys of the live program: 121 window shortcuts of the main window in four
// groups ("Sources", "Switcher", "Media", "Output"), each setting, toggling or triggering a
// control value, pressing a button of the switcher strip or running the transport of the media
// browser that is shown, plus the "Debug" shortcut that switches the main view's information
// overlay. The keys are kept in the hotkey file of the user's Hotkeys folder (global, not part
// of a project).
//
// One instance (Singleton), made by the engine start (after the main window) and deleted by the
// project manager; every project load builds the groups again (loadValues()).
// Thread: the user-interface thread.

#include "app/project/ContentsSettings.h"
#include "libcommon/core/Singleton.h"

#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class Shortcut;

class HotkeyManager : public QObject, public Singleton<HotkeyManager> {
    Q_OBJECT
public:
    HotkeyManager();
    ~HotkeyManager() override;

    // Deletes the grouped shortcuts, builds every group again (all enabled, default keys) and
    // reads the hotkey file.
    void loadValues();
    QList<Shortcut*> createPreview();
    QList<Shortcut*> createProgram();
    QList<Shortcut*> createDsk();
    QList<Shortcut*> createSwitcher();
    QList<Shortcut*> createMediaTab();
    QList<Shortcut*> createOutput();

    // Reads the hotkey file; a missing or unreadable file, or one without a "HOTKEY" object,
    // changes nothing.
    void loadSetting();
    // Writes every grouped shortcut's key to the hotkey file through a temporary file that
    // replaces it only once written whole; false (with error()) when it could not be saved, the
    // old file then stays as it was.
    bool saveSetting();
    QString error() const { return m_error; }
    QString filePath() const;

    const QList<Shortcut*>& hotkeys() const { return m_hotkeys; }
    const QMap<QString, QList<Shortcut*>>& hotkeyMap() const { return m_hotkeyMap; }
    const QList<Shortcut*>& internalShortcuts() const { return m_internalShortcuts; }

    // Whether a key is taken: by a grouped shortcut (enabled or not), the "Debug" shortcut or
    // one of the standard New, Open, Save, Save As and Close keys. False for the empty key.
    bool hotkeyContains(const QKeySequence& key) const;
    // Enables or disables every grouped shortcut ("Debug" stays as it is).
    void setRegistered(bool on);
    void clear();

public slots:
    // Runs the transport operation of the sending shortcut on the media browser shown.
    void hotkeyChange();

private:
    Shortcut* valueRow(const QString& pattern, int slot, const QKeySequence& key, const QString& value,
                       int commandType, int layoutType, int index);
    Shortcut* toggleRow(const QString& pattern, int slot, const QKeySequence& key, int commandType,
                        int layoutType, int index, bool click = false);
    Shortcut* transportRow(const QString& name, const QKeySequence& key);

    ContentsSettings contents;
    QString fileName = QStringLiteral("default");
    QList<Shortcut*> m_hotkeys;
    QMap<QString, QList<Shortcut*>> m_hotkeyMap;
    QList<Shortcut*> m_internalShortcuts;
    QList<QKeySequence> reservedKeys;
    QString m_error;
};
