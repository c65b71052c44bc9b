#pragma once
// The streaming dialog's form: the "Streaming" page (provider form, separator, codec preset
// picker), the local-copy page (folder, naming, format, split time) and the preset list with
// its name field, "+" and "-". Translated texts in context "StreamingSetup".

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

class BaseWidget;
class CheckBox;
class ComboBox;
class EncoderListWidget;
class Frame;
class TabWidget;

class Ui_StreamingSetup {
public:
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout;
    TabWidget* tabStreaming;
    QWidget* streaming;
    BaseWidget* baseWidget;
    Frame* frame;
    EncoderListWidget* encoderList;
    QWidget* save;
    CheckBox* streamingSave;
    QWidget* saveGroup;
    QLabel* label_4;
    QLineEdit* folder;
    QPushButton* browse;
    QLabel* label_38;
    QLineEdit* fileTag;
    QToolButton* namingEdit;
    QLabel* label_23;
    ComboBox* containerList;
    CheckBox* splitFile;
    ComboBox* splitTimeList;
    TabWidget* tabPreset;
    QWidget* tabWidgetPage1;
    QLineEdit* presetName;
    QToolButton* addPreset;
    QToolButton* removePreset;
    QListWidget* presetList;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};
