#include "app/outputs/streaming/EventDialog.h"

#include <QDebug>
#include <QFontMetrics>
#include <QPushButton>
#include <QTime>

#include <algorithm>

namespace {

const QString utcPattern = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ");

QDateTime readUtc(const QString& text)
{
    QDateTime time = QDateTime::fromString(text, utcPattern);
    time.setTimeSpec(Qt::UTC);
    return time;
}

void selectByData(ComboBox* box, const QString& value)
{
    box->setCurrentIndex(box->findData(value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

EventDialog::EventDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    setupUi(this);
    buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    const QList<QLabel*> labels = {label_title, label_starttime, label_desc, label_tag, label_streamtype, label_privacy, label_cartegory};
    const QFontMetrics metrics(font());
    int width = 60;
    for (QLabel* label : labels)
        width = std::max(width, metrics.horizontalAdvance(label->text()));
    for (QLabel* label : labels) {
        label->setMinimumWidth(width);
        if (label->maximumWidth() < width)
            label->setMaximumWidth(width);
    }
    setWindowFlags(windowFlags() | Qt::Sheet);
    initializeUi();
}

EventDialog::~EventDialog() = default;

void EventDialog::initializeUi()
{
    qDebug() << "initializeUi";
    for (int hour = 0; hour < 24; ++hour) {
        const QString h = QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0'));
        startTime->addItem(h + QStringLiteral(":00"));
        startTime->addItem(h + QStringLiteral(":30"));
        endTime->addItem(h + QStringLiteral(":00"));
        endTime->addItem(h + QStringLiteral(":30"));
    }
    streamtype->addItem(tr("REGULAR LIVE"), QStringLiteral("REGULAR"));
    streamtype->addItem(tr("CONTINOUS LIVE"), QStringLiteral("AMBIENT"));
    fbinfo->hide();
    fbinfo->clear();
    // The dates come from the dialog's clock in prepare(): a caller hands its clock over after
    // construction, so nothing here reads it.
    for (QDateEdit* edit : {startDateTime, endDateTime})
        edit->setCalendarPopup(true);
    startTime->setEditable(true);
    endTime->setEditable(true);
    endDateTime->hide();
    endTime->hide();
    labelEndTime->hide();
    connect(enableEndTime, &QCheckBox::toggled, endDateTime, &QWidget::setEnabled);
    connect(enableEndTime, &QCheckBox::toggled, endTime, &QWidget::setEnabled);
    connect(enableEndTime, &QCheckBox::toggled, this, &EventDialog::endTimeChange);
    connect(title, &QLineEdit::textChanged, this, &EventDialog::titleChange);
    connect(streamtype, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EventDialog::streamTypeChange);
}

void EventDialog::enableUi(Provider* provider, bool editing)
{
    qDebug() << "enableUi";
    const int flags = provider->eventFlags(editing);
    titleContainer->setVisible(flags & EventTitle);
    timeContainer->setVisible(flags & EventTime);
    descContainer->setVisible(flags & EventDescription);
    tagContainer->setVisible(flags & EventTag);
    privacyContainer->setVisible(flags & EventPrivacy);
    cartegoryContainer->setVisible(flags & EventCategory);
    streamTypeContainer->setVisible(flags & EventStreamType);
    resize(sizeHint());
}

void EventDialog::prepare(Provider* provider, const ChannelDesc* desc, bool editing)
{
    qDebug() << "run" << provider->id() << provider->name();
    enableUi(provider, editing);
    for (const Category& item : provider->categories())
        category->addItem(item.text, item.value);
    for (const Privacy& item : provider->privacies())
        privacy->addItem(item.text, item.value);
    if (desc) {
        channelDesc = *desc;
        const QDateTime start = readUtc(desc->startTime).toLocalTime();
        const QDateTime end = readUtc(desc->endTime).toLocalTime();
        const QDate today = m_clock().date();
        startDateTime->setDate(start.isValid() ? start.date() : today);
        endDateTime->setDate(startDateTime->date());
        if (desc->isDefault) {
            timeContainer->hide();
        } else {
            startTime->setEditText(start.isValid() ? start.toString(QStringLiteral("hh:mm")) : QString());
            // Checking the box proposes an end from the start; the stored end replaces it.
            enableEndTime->setChecked(!desc->endTime.isEmpty());
            endTime->setEditText(end.isValid() ? end.toString(QStringLiteral("hh:mm")) : QString());
        }
        if (end.isValid())
            endDateTime->setDate(end.date());
        title->setText(desc->title);
        decription->setPlainText(desc->description);
        tag->setText(desc->tags);
        selectByData(privacy, desc->privacy);
        selectByData(category, desc->category);
        selectByData(streamtype, desc->streamType);
    } else {
        const QDateTime now = m_clock();
        const QDateTime next(now.date(), QTime(now.time().hour(), 0));
        const QDateTime start = next.addSecs(3600);
        startDateTime->setDate(start.date());
        endDateTime->setDate(start.date());
        startTime->setEditText(start.toString(QStringLiteral("hh:mm")));
    }
}

int EventDialog::run(Provider* provider, const ChannelDesc* desc, bool editing)
{
    prepare(provider, desc, editing);
    return exec();
}

QString EventDialog::composeUtc(const QDate& date, const QString& time) const
{
    const QTime clock = QTime::fromString(time, QStringLiteral("hh:mm"));
    if (!clock.isValid())
        return {};
    const QString text = date.toString(QStringLiteral("yyyy-MM-dd"))
        + QStringLiteral("T%1:%2:00.000Z").arg(clock.hour(), 2, 10, QLatin1Char('0')).arg(clock.minute(), 2, 10, QLatin1Char('0'));
    QDateTime local = QDateTime::fromString(text, utcPattern);
    local.setTimeSpec(Qt::LocalTime);
    if (!local.isValid())
        return {};
    return local.toUTC().toString(utcPattern);
}

void EventDialog::accept()
{
    qDebug() << "accept";
    channelDesc.title = title->text();
    channelDesc.description = decription->toPlainText();
    channelDesc.privacy = privacy->currentText();
    channelDesc.tags = tag->text();
    channelDesc.category = category->currentData(Qt::UserRole).toString();
    channelDesc.streamType = streamtype->currentData(Qt::UserRole).toString();
    if (!timeContainer->isHidden()) {
        channelDesc.startTime = composeUtc(startDateTime->date(), startTime->currentText());
        channelDesc.endTime = enableEndTime->isChecked() ? composeUtc(endDateTime->date(), endTime->currentText()) : QString();
    }
    QDialog::accept();
}

void EventDialog::titleChange()
{
    qDebug() << "titleChange";
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(!title->text().isEmpty());
}

void EventDialog::endTimeChange(bool value)
{
    endDateTime->setVisible(value);
    endTime->setVisible(value);
    labelEndTime->setVisible(value);
    if (!value)
        return;
    const QTime start = QTime::fromString(startTime->currentText(), QStringLiteral("hh:mm"));
    if (!start.isValid())
        return;
    const QDateTime end = QDateTime(startDateTime->date(), start).addSecs(2 * 3600);
    endTime->setEditText(end.toString(QStringLiteral("hh:mm")));
    // The proposed end follows the start's date (past midnight: the day after it).
    endDateTime->setDate(end.date());
}

void EventDialog::streamTypeChange()
{
    if (streamtype->currentData(Qt::UserRole).toString() == QLatin1String("AMBIENT")) {
        fbinfo->setText(tr("unlimited live stream on Facebook"));
        fbinfo->show();
    } else {
        fbinfo->hide();
        fbinfo->clear();
    }
}
