#include "app/outputs/streaming/BaseWidget.h"

#include <QFontMetrics>

BaseWidget::BaseWidget(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    const QFontMetrics metrics(font());
    int buttons = 80;
    for (QPushButton* b : {authorize, signUp})
        buttons = qMax(buttons, metrics.horizontalAdvance(b->text()));
    authorize->setMinimumWidth(buttons + 10);
    signUp->setMinimumWidth(buttons + 10);

    const QList<QLabel*> labels{label_provider, label_server1, label_server2,   label_page,
                                label_channel,  label_streamurl, label_streamkey, label_sharingurl};
    int width = 80;
    for (QLabel* label : labels)
        width = qMax(width, metrics.horizontalAdvance(label->text()));
    for (QLabel* label : labels)
        label->setMinimumWidth(width);

    serverBandwidth->setToolTip(tr("Find the best server"));
    customAdd->setToolTip(tr("Add Server"));
    customRemove->setToolTip(tr("Remove Server"));
    customEdit->setToolTip(tr("Server Settings"));
    pageReload->setToolTip(tr("Page Refresh"));
    channelAdd->setToolTip(tr("Add Channel"));
    channelRemove->setToolTip(tr("Remove Channels"));
    channelEdit->setToolTip(tr("Edit Channel"));
    sharingUrlOpen->setToolTip(tr("Open URL"));
    connect(showKey, &QToolButton::toggled, this, &BaseWidget::showStreamKey);
}

BaseWidget::~BaseWidget() = default;

void BaseWidget::showStreamKey(bool value)
{
    streamKey->setEchoMode(value ? QLineEdit::Normal : QLineEdit::Password);
}
