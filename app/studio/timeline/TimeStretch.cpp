/*
 * Builds the form in the constructor, then keeps two linked fields in step: an edited percentage
 * recomputes the new length, and an edited timecode recomputes the percentage. Both directions
 * read the layer's length afresh through length() and write the opposite field with its signals
 * blocked, so one edit cannot bounce back as another. The result lives in the percentage field
 * alone, which factor() reads; a typed length counts only through the percentage derived from it.
 */
#include "app/studio/timeline/TimeStretch.h"

#include "app/common/TimecodeDisplay.h"
#include "libcommon/timing/Timecode.h"
#include "libkinetstudio/document/BaseLayer.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr double kFrameRate = 30.0;
constexpr int kMinimumPercent = 1;
constexpr int kMaximumPercent = 999;
constexpr int kUnchangedPercent = 100;
// The largest length the new-length field takes (an hour at 60 frames a second).
constexpr int kMaximumLength = 216000;

QLabel* rowLabel(const QString& text, Qt::Alignment alignment, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(alignment);
    return label;
}
} // namespace

// CustomizeWindowHint drops Qt's default title-bar hints and only the title is asked for again, so
// no close button is requested and the dialog is left through its buttons or the keyboard.
TimeStretch::TimeStretch(QWidget* parent, KStudio::BaseLayer* layer)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint), m_layer(layer)
{
    setObjectName(QStringLiteral("TimeStretch"));
    setWindowTitle(tr("Time Stretch"));
    resize(300, 176);
    setMinimumSize(300, 176);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    auto* groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(groupBox);
    grid->setObjectName(QStringLiteral("gridLayout"));

    const Qt::Alignment rightCentred = Qt::AlignRight | Qt::AlignVCenter;
    grid->addWidget(rowLabel(tr("Original Duration:"), rightCentred, "label", groupBox), 0, 0);
    m_originalDuration = new QLabel(groupBox);
    m_originalDuration->setObjectName(QStringLiteral("originalDuration"));
    grid->addWidget(m_originalDuration, 0, 1);

    grid->addWidget(rowLabel(tr("Stretch Factor:"), rightCentred, "label_3", groupBox), 1, 0);
    m_stretchFactor = new SpinBox(groupBox);
    m_stretchFactor->setObjectName(QStringLiteral("stretchFactor"));
    m_stretchFactor->setAlignment(rightCentred);
    m_stretchFactor->setSuffix(QStringLiteral("%"));
    m_stretchFactor->setRange(kMinimumPercent, kMaximumPercent);
    m_stretchFactor->setValue(kUnchangedPercent);
    grid->addWidget(m_stretchFactor, 1, 1);

    grid->addWidget(rowLabel(tr("New Duration:"), Qt::AlignCenter, "label_4", groupBox), 2, 0);
    m_newDuration = new TimecodeDisplay(groupBox);
    m_newDuration->setObjectName(QStringLiteral("newDuration"));
    m_newDuration->updateTimeCode(Timecode(Timecode::MM_SS_FF, kFrameRate));
    m_newDuration->setRange(0, kMaximumLength);
    grid->addWidget(m_newDuration, 2, 1);
    verticalLayout->addWidget(groupBox);

    m_buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttonBox->setObjectName(QStringLiteral("buttonBox"));
    m_buttonBox->setCenterButtons(true);
    m_buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    verticalLayout->addWidget(m_buttonBox);
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setTabOrder(m_stretchFactor, m_newDuration);

    // Connected only now that both fields exist: valueChanged() writes to m_newDuration, which was
    // still null when the percentage got its first value above.
    connect(m_stretchFactor, qOverload<double, bool>(&SpinBox::valueChanged), this,
            [this](double value, bool) { valueChanged(value); });
    connect(m_newDuration, &TimecodeDisplay::timeCodeEditingFinished, this, &TimeStretch::timeCodeEditingFinished);

    // Both durations start from the same frame count, format and rate, so the two rows can be
    // compared directly; 90 frames are three seconds.
    const int frames = length();
    m_originalDuration->setText(Timecode(Timecode::MM_SS_FF, kFrameRate).getTimecodeFromFrames(frames));
    m_newDuration->setValue(frames);
}

// The end frame is inclusive, hence the + 1: an end frame of 89 means 90 frames. Without a layer
// the length is 0.
int TimeStretch::length() const
{
    return m_layer ? m_layer->endFrame() + 1 : 0;
}

double TimeStretch::factor() const
{
    return m_stretchFactor->value() * 0.01;
}

void TimeStretch::valueChanged(qreal value)
{
    const QSignalBlocker blocker(m_newDuration);
    // Rounds instead of truncating: 51 % of 90 frames is 45.9 and becomes 46, where the cast alone
    // would give 45.
    m_newDuration->setValue(static_cast<int>(std::round(value * 0.01 * length())));
}

void TimeStretch::timeCodeEditingFinished(int value)
{
    // A track without a length has no ratio to a new one: the factor stays at 100 %.
    const int frames = length();
    const QSignalBlocker blocker(m_stretchFactor);
    if (frames <= 0) {
        m_stretchFactor->setValue(kUnchangedPercent);
        return;
    }
    // The cast comes before the division, as 45 / 90 in integers would be 0 instead of 50 %. The
    // check above keeps the divisor positive.
    m_stretchFactor->setValue(static_cast<double>(value) / frames * 100.0);
}
