#include "app/outputs/streaming/ServerDialog.h"

#include "libwidgets/widgets/containers/CheckBox.h"

#include <QPushButton>

ServerDialog::ServerDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    m_ui.setupUi(this);
    m_ui.buttonBox->button(QDialogButtonBox::Ok)->setText(tr("OK"));
    m_ui.buttonBox->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
    int width = 60;
    const QList<QLabel*> labels{m_ui.label_title, m_ui.label_server, m_ui.label_streamkey, m_ui.label_id, m_ui.label_pw};
    for (QLabel* label : labels)
        width = qMax(width, fontMetrics().horizontalAdvance(label->text()));
    for (QLabel* label : labels)
        label->setMinimumWidth(width);
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Sheet);
    m_ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_ui.authContainer->hide();
    for (QLineEdit* field : {m_ui.title, m_ui.streamUrlInput, m_ui.streamKeyInput, m_ui.id, m_ui.pw})
        connect(field, &QLineEdit::textChanged, this, &ServerDialog::titleChange);
    connect(m_ui.useAuth, &QCheckBox::toggled, this, &ServerDialog::titleChange);
    connect(m_ui.showStreamKey, &QToolButton::toggled, this, &ServerDialog::showStreamKey);
    titleChange();
    adjustSize();
}

ServerDialog::~ServerDialog() = default;

int ServerDialog::run(const Channel* channel, const OAuth* auth)
{
    if (channel && auth) {
        m_ui.title->setText(channel->title);
        m_ui.streamUrlInput->setText(channel->streamUrl);
        m_ui.streamKeyInput->setText(channel->streamKey);
        m_ui.useAuth->setChecked(auth->authorized);
        m_ui.authContainer->setVisible(auth->authorized);
        m_ui.id->setText(auth->userId);
        m_ui.pw->setText(auth->password);
        titleChange();
    }
    return exec();
}

void ServerDialog::titleChange()
{
    m_ui.buttonBox->button(QDialogButtonBox::Ok)
        ->setEnabled(!m_ui.title->text().isEmpty() && !m_ui.streamUrlInput->text().isEmpty() &&
                     !m_ui.streamKeyInput->text().isEmpty());
    m_auth = OAuth();
    m_auth.authorized = m_ui.useAuth->isChecked();
    m_auth.userId = m_ui.id->text();
    m_auth.password = m_ui.pw->text();
    m_channel = Channel();
    m_channel.title = m_ui.title->text();
    m_channel.streamUrl = m_ui.streamUrlInput->text();
    m_channel.streamKey = m_ui.streamKeyInput->text();
}

void ServerDialog::showStreamKey(bool value)
{
    m_ui.streamKeyInput->setEchoMode(value ? QLineEdit::Normal : QLineEdit::Password);
}
