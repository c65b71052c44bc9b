#pragma once
// The two-page form the recording and grab setups share: on the left the folder, the file-name
// pattern, the format (and for recordings the split time and the codec preset picker); on the
// right the source, the entry's name with "+" and "-", the list of entries and Close.
//
// Thread: the user-interface thread. Owned by its dialog.

#include <QString>

class CheckBox;
class ComboBox;
class EncoderListWidget;
class QAbstractButton;
class QDialog;
class QDialogButtonBox;
class QLineEdit;
class QListWidget;
class QToolButton;
class TabWidget;

class Ui_RecordingForm {
public:
    enum class Kind { Recording, Grab };

    TabWidget* leftTabs = nullptr;
    TabWidget* rightTabs = nullptr;
    QLineEdit* folder = nullptr;
    QAbstractButton* browse = nullptr;
    QLineEdit* fileTag = nullptr;
    QToolButton* namingEdit = nullptr;
    ComboBox* containerList = nullptr;
    CheckBox* splitFile = nullptr;         // recordings only
    ComboBox* splitTimeList = nullptr;     // recordings only
    EncoderListWidget* encoderList = nullptr; // recordings only
    ComboBox* sourceList = nullptr;
    QLineEdit* presetName = nullptr;
    QToolButton* addPreset = nullptr;
    QToolButton* removePreset = nullptr;
    QListWidget* presetList = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog, Kind kind);
};

// The split times offered ("5 minutes" 300 ... "24 hours" 86400), text and seconds as item data.
void fillSplitTimes(ComboBox* list);
// "Program" 0, "Program(Clean)" 1, "Preview" 2.
void fillRecordingSources(ComboBox* list);
// The name an added entry gets: base (or "Untitled" when empty), then " 2", " 3"... in one
// pass over the names already listed, as the operator sees them numbered.
QString uniqueEntryName(const QListWidget* list, const QString& typed);
