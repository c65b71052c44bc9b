#pragma once
// The live event dialog's form: one container per row (title, start and end time,
// description, tags, stream type, privacy, category) so a row can be hidden whole, and OK and
// Cancel. Translated texts in context "EventDialog".

#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <QVBoxLayout>

class Ui_EventDialog {
public:
    QVBoxLayout* verticalLayout;
    QWidget* titleContainer;
    QLabel* label_title;
    QLineEdit* title;
    QWidget* timeContainer;
    QLabel* label_starttime;
    QDateEdit* startDateTime;
    ComboBox* startTime;
    QLabel* labelEndTime;
    ComboBox* endTime;
    QDateEdit* endDateTime;
    CheckBox* enableEndTime;
    QWidget* descContainer;
    QLabel* label_desc;
    QTextEdit* decription;
    QWidget* tagContainer;
    QLabel* label_tag;
    QLineEdit* tag;
    QLabel* label_tag_2;
    QWidget* streamTypeContainer;
    QLabel* label_streamtype;
    ComboBox* streamtype;
    QLabel* fbinfo;
    QWidget* privacyContainer;
    QLabel* label_privacy;
    ComboBox* privacy;
    QWidget* cartegoryContainer;
    QLabel* label_cartegory;
    ComboBox* category;
    QDialogButtonBox* buttonBox;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

namespace Ui {
class EventDialog : public Ui_EventDialog {};
} // namespace Ui
