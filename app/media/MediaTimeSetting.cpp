/*
 * Builds the dialog and keeps its stretch factor and new duration in step. initialize loads the
 * source's duration into startDuration, the fixed base of both conversions, and only then connects
 * the two fields. After that an edit of one field runs the slot that recomputes the other, with
 * the other's signals blocked so that the update does not come back. The caller reads the outcome
 * through duration and factor.
 */
#include "app/media/MediaTimeSetting.h"

#include "app/common/TimecodeDisplay.h"
#include "libcommon/timing/Timecode.h"
#include "libkinetengine/sources/Media.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

void Ui_MediaTimeSetting::setupUi(QDialog* root)
{
    root->setObjectName(QStringLiteral("MediaTimeSetting"));
    root->resize(265, 138);
    root->setFocusPolicy(Qt::StrongFocus);
    gridLayout = new QGridLayout(root);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    auto rightLabel = [root](const char* name) {
        auto* l = new QLabel(root);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    label = rightLabel("label");
    originalDuration = new QLabel(root);
    originalDuration->setObjectName(QStringLiteral("originalDuration"));
    label_3 = rightLabel("label_3");
    stretchFactor = new SpinBox(root);
    stretchFactor->setObjectName(QStringLiteral("stretchFactor"));
    stretchFactor->setFocusPolicy(Qt::ClickFocus);
    stretchFactor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    stretchFactor->setSuffix(QStringLiteral("%"));
    stretchFactor->setRange(1, 999);
    stretchFactor->setValue(100);
    label_4 = rightLabel("label_4");
    newDuration = new TimecodeDisplay(root);
    newDuration->setObjectName(QStringLiteral("newDuration"));
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, root);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    gridLayout->addWidget(label, 0, 0);
    gridLayout->addWidget(originalDuration, 0, 1);
    gridLayout->addWidget(label_3, 1, 0);
    gridLayout->addWidget(stretchFactor, 1, 1);
    gridLayout->addWidget(label_4, 2, 0);
    gridLayout->addWidget(newDuration, 2, 1);
    gridLayout->addWidget(buttonBox, 3, 0, 1, 2);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, root, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, root, &QDialog::reject);
}

void Ui_MediaTimeSetting::retranslateUi(QDialog* root)
{
    // Ui_MediaTimeSetting is a plain struct without a tr of its own, so the translation context is
    // named here.
    auto tr = [](const char* text) { return QCoreApplication::translate("MediaTimeSetting", text); };
    root->setWindowTitle(tr("TimeScale"));
    label->setText(tr("Original Duration:"));
    label_3->setText(tr("Stretch Factor:"));
    label_4->setText(tr("New Duration:"));
}

// CustomizeWindowHint drops the default title bar buttons and WindowTitleHint brings back the
// title alone, so the dialog is ended through its button box.
MediaTimeSetting::MediaTimeSetting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), ui(new Ui_MediaTimeSetting)
{
    ui->setupUi(this);
    ui->retranslateUi(this);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    ui->buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
}

MediaTimeSetting::~MediaTimeSetting()
{
    // Frees only the struct of pointers. The widgets are children of the dialog and go with it as
    // a QObject tree.
    delete ui;
}

// The connections come last, so filling in the starting values triggers neither slot. Each call
// connects again, so one call per dialog is expected. A null media gives a duration of 0.
void MediaTimeSetting::initialize(Media* media)
{
    // With 60 frames to the second, a count of seconds passed as frames carries like a clock: 3725
    // reads 01:02:05.
    const Timecode timecode(Timecode::MM_SS_FF, 60.0);
    ui->newDuration->updateTimeCode(timecode);
    // The upper limit is 359999, which reads 99:59:59.
    ui->newDuration->setRange(0, 99 * 3600 + 59 * 60 + 59);
    startDuration = media ? int(media->duration()) : 0;
    ui->originalDuration->setText(timecode.getTimecodeFromFrames(startDuration));
    ui->newDuration->setValue(startDuration);
    connect(ui->stretchFactor, static_cast<void (SpinBox::*)(double, bool)>(&SpinBox::valueChanged), this,
            [this](double value, bool) { valueChanged(value); });
    connect(ui->newDuration, &TimecodeDisplay::timeCodeEditingFinished, this, &MediaTimeSetting::timeCodeEditingFinished);
}

int MediaTimeSetting::duration() const
{
    return ui->newDuration->getValue();
}

double MediaTimeSetting::factor() const
{
    // Percent to ratio: 150 gives 1.5. The rounding and the minimum in valueChanged do not come
    // back into it, so duration() can differ from the base times this factor.
    return ui->stretchFactor->value() * 0.01;
}

// Always computed from startDuration, not from the duration now shown, so repeated changes do not
// add up rounding errors. For a base of 7, 50 % gives 3.5, which rounds to 4.
void MediaTimeSetting::valueChanged(double value)
{
    int seconds = qRound(value * 0.01 * startDuration);
    // A small factor may round to nothing: 10 at 1 % is 0.1, hence 0, and is raised to 1.
    if (seconds <= 0)
        seconds = 1;
    const bool blocked = ui->newDuration->blockSignals(true);
    ui->newDuration->setValue(seconds);
    // Puts back the earlier state instead of plain false, so a block set by a caller stays in
    // force.
    ui->newDuration->blockSignals(blocked);
}

// The inverse of valueChanged: with a base of 90, an entered 135 sets the factor to 150.
void MediaTimeSetting::timeCodeEditingFinished(int value)
{
    // Without a starting duration there is no quotient: the factor stays.
    if (startDuration <= 0)
        return;
    const bool blocked = ui->stretchFactor->blockSignals(true);
    ui->stretchFactor->setValue(double(value) / startDuration * 100.0);
    ui->stretchFactor->blockSignals(blocked);
}
