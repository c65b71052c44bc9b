#pragma once
// The naming dialog: the operator edits the file-name pattern of a recording (a codec preset)
// or of a snapshot while an example shows the name it gives now. Every edit goes straight into
// the record it was given (the owners hand it a temporary one and copy fileTag() back only
// when the dialog is accepted). For a snapshot the codec tags are not offered.
//
// Thread: the user-interface thread. Run modally by its owner.

#include "libcommon/presets/CodecPreset.h"
#include "libkinetengine/engine/Snapshot.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

class Ui_FileNamingDialog {
public:
    QWidget* codecContainer;
    QLineEdit* fileTag;
    QLabel* fileName;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
};

class FileNamingDialog : public QDialog {
    Q_OBJECT
public:
    FileNamingDialog(QWidget* parent, CodecPreset* preset, Snapshot* snapshot);
    ~FileNamingDialog() override;

    QString fileTag() const;
    Ui_FileNamingDialog* form() const { return m_ui; }

public slots:
    void fileTagChange(const QString& text);

private:
    Ui_FileNamingDialog* m_ui;
    CodecPreset* m_preset;
    Snapshot* m_snapshot;
};
