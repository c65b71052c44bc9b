#pragma once
// The codec preset store: one JSON file per preset in the codec-profiles folder, read into
// memory by reloadPresets(). A preset is known everywhere by its display name
// (namingFromPreset), which also names the file it is written to; the name is made safe for a
// file name first, so a preset is never written or removed outside the folder. The store
// remembers which file each listed preset came from, so that removing a preset deletes that
// file even when its name is an older form of the display name.
//
// Files are written atomically (a failed write leaves the old file as it was). write() and
// remove() touch files only; the list changes at the next reloadPresets().
//
// Thread: the user-interface thread. One instance (Singleton).

#include "app/project/ContentsSettings.h"
#include "libcommon/core/Singleton.h"
#include "libcommon/presets/CodecPreset.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class CodecManager : public QObject, public Singleton<CodecManager> {
    Q_OBJECT
public:
    explicit CodecManager(const ContentsSettings& folders);
    ~CodecManager() override;

    const ContentsSettings& folders() const;

    // Empties the list and reads every "*.json" file of the folder (regular files only, in
    // the folder's order); unreadable, invalid or empty documents are skipped.
    void reloadPresets();
    const QList<CodecPreset>& codecPresets() const;
    // The listed presets whose video codec name is exactly codec, in list order.
    QList<CodecPreset> codecPresetFromName(const QString& codec) const;

    static CodecPreset codecPresetFromJson(const QJsonObject& object);
    static QJsonObject jsonFromCodecPreset(const CodecPreset& preset);

    // Writes the preset's file (named after its display name); false when it could not be
    // written, in which case any file of that name is left unchanged.
    bool write(const CodecPreset& preset);
    // Deletes the files of every listed preset that stores the same values, and the file
    // named after the preset's display name, except keepPath. Always true.
    bool remove(const CodecPreset& preset, const QString& keepPath = QString());

    // The path write() uses for the preset: inside the folder, named after the display name
    // made safe; empty when the name gives no usable file name.
    QString filePath(const CodecPreset& preset) const;

    // The display name: codec, frame height, scan and rate, key-frame interval, bit rate,
    // ProRes profile, then the audio part (", AAC Stereo 48kHz 128kbps").
    static QString namingFromPreset(const CodecPreset* preset);
    // A sample rate in Hz as kHz text without unit: 48000 "48", 44100 "44.1", 22050 "22.05".
    static QString sampleRateTokHz(int sampleRateHz);
    // A display name as a file name: separators, ": * ? \" < > |" and control characters
    // become "_", and so do leading dots.
    static QString safeFileName(const QString& displayName);

private:
    QString codecProfilesPath() const;
    bool isInsideFolder(const QString& path) const;

    ContentsSettings m_folders;
    QList<CodecPreset> m_presets;
    QList<QString> m_files; // the file each listed preset was read from
};
