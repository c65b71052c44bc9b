/*
 * Shows a read-only list of the letters a date and time pattern may hold, with sample results. The
 * constructor creates the form object and lets it build the widgets, and the form fetches its text
 * from the static helpText. The window takes no input and hands back nothing but its dialog
 * result.
 */
#include "app/studio/itempages/TimeFormatDialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

// Defined in this source file, so code that needs its members or deletes it has to stay here.
class Ui_TimeFormatDialog {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QPlainTextEdit* plainTextEdit = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void setupUi(QDialog* dialog)
    {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("TimeFormatDialog"));
        dialog->resize(672, 329);
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        plainTextEdit = new QPlainTextEdit(dialog);
        plainTextEdit->setObjectName(QStringLiteral("plainTextEdit"));
        // Read-only still allows selecting and copying a pattern.
        plainTextEdit->setReadOnly(true);
        verticalLayout->addWidget(plainTextEdit);
        buttonBox = new QDialogButtonBox(dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        buttonBox->setOrientation(Qt::Horizontal);
        buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        verticalLayout->addWidget(buttonBox);
        // Both buttons just close the window; they differ only in the result, Accepted or
        // Rejected.
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
        dialog->setWindowTitle(QCoreApplication::translate("TimeFormatDialog", "Time Format"));
        plainTextEdit->setPlainText(TimeFormatDialog::helpText());
    }
};

TimeFormatDialog::TimeFormatDialog(QWidget* parent) : QDialog(parent), ui(new Ui_TimeFormatDialog)
{
    ui->setupUi(this);
}

// Frees only the object holding the pointers. The widgets are children of the dialog and go
// afterwards, in the base class's destructor.
TimeFormatDialog::~TimeFormatDialog()
{
    delete ui;
}

// The adjacent literals join into one string, which is looked up as a single message: changing one
// line changes the key for the whole text. A tab parts the pattern from its meaning. In the
// samples, 120 milliseconds give "120" with zzz and "12" with z, and hour 14 gives "2" with h
// because ap is in the pattern.
QString TimeFormatDialog::helpText()
{
    // Expressions run together: "hh:mm" is hours, a colon and minutes. Text in single quotes is
    // shown as it stands.
    const char* text =
        "Expression\tOutput\n"
        "d\tthe day of the month, 1 to 31\n"
        "dd\tthe day of the month in two digits, 01 to 31\n"
        "ddd\tthe short day name, such as Mon or Sun\n"
        "dddd\tthe full day name, such as Monday or Sunday\n"
        "M\tthe month, 1 to 12\n"
        "MM\tthe month in two digits, 01 to 12\n"
        "MMM\tthe short month name, such as Jan or Dec\n"
        "MMMM\tthe full month name, such as January or December\n"
        "yy\tthe last two digits of the year, 00 to 99\n"
        "yyyy\tthe year in four digits, such as 2024\n"
        "\n"
        "h\tthe hour, 0 to 23, or 1 to 12 when the pattern also shows AM/PM\n"
        "hh\tthe hour in two digits, 00 to 23, or 01 to 12 with AM/PM\n"
        "H\tthe hour of the 24-hour day, 0 to 23, with or without AM/PM\n"
        "HH\tthe hour of the 24-hour day in two digits, 00 to 23\n"
        "m\tthe minute, 0 to 59\n"
        "mm\tthe minute in two digits, 00 to 59\n"
        "s\tthe second, 0 to 59\n"
        "ss\tthe second in two digits, 00 to 59\n"
        "z\tthe milliseconds, without the zeros at their end (0 to 999)\n"
        "zzz\tthe milliseconds in three digits, 000 to 999\n"
        "AP or A\tAM or PM, in capitals; the hours then count 1 to 12\n"
        "ap or a\tam or pm, in small letters; the hours then count 1 to 12\n"
        "t\tthe time zone, such as CET\n"
        "\n"
        "Example format strings\n"
        "\n"
        "Format\tResult\n"
        "dd.MM.yyyy\t21.05.2001\n"
        "ddd MMMM d yy\tTue May 21 01\n"
        "hh:mm:ss.zzz\t14:13:09.120\n"
        "hh:mm:ss.z\t14:13:09.12\n"
        "h:m:s ap\t2:13:9 pm\n";
    // Returns the English text when no translation is loaded.
    return QCoreApplication::translate("TimeFormatDialog", text);
}
