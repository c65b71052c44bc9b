/*
 * Builds the custom server form: each row is filled from two helpers that create a label or an
 * input, and setupUi places the pair in a layout. The user name and password rows sit in a
 * container of their own, which the check box shows and hides. Texts are set by retranslateUi
 * after the widgets exist, and the connections follow. The dialog owns the widgets; the form keeps
 * plain pointers to them.
 */
#include "app/outputs/streaming/Ui_ServerDialog.h"

#include "libwidgets/widgets/containers/CheckBox.h"

#include <QCoreApplication>
#include <QIcon>
#include <QMetaObject>
#include <QSpacerItem>

namespace {

// The shared minimum width of 90 lines up the inputs of separate rows. It is a minimum: a
// translated text that needs 110 widens its label, and the input in that row starts further right.
// The caller adds the label to a layout.
QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setMinimumWidth(90);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* field(QWidget* parent, const char* name)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

} // namespace

void Ui_ServerDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ServerDialog"));
    dialog->resize(468, 264);
    // The height of 0 sets no minimum of its own, which leaves the least height to the layout.
    dialog->setMinimumSize(460, 0);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));

    auto* row1 = new QHBoxLayout();
    label_title = label(dialog, "label_title");
    title = field(dialog, "title");
    row1->addWidget(label_title);
    row1->addWidget(title);
    verticalLayout->addLayout(row1);

    auto* row2 = new QHBoxLayout();
    label_server = label(dialog, "label_server");
    streamUrlInput = field(dialog, "streamUrlInput");
    row2->addWidget(label_server);
    row2->addWidget(streamUrlInput);
    verticalLayout->addLayout(row2);

    auto* row3 = new QHBoxLayout();
    label_streamkey = label(dialog, "label_streamkey");
    streamKeyInput = field(dialog, "streamKeyInput");
    // The key starts masked and the button starts unchecked, so the Off picture set below matches
    // the field. Keep the two starting states in step.
    streamKeyInput->setEchoMode(QLineEdit::Password);
    showStreamKey = new QToolButton(dialog);
    showStreamKey->setObjectName(QStringLiteral("showStreamKey"));
    showStreamKey->setCheckable(true);
    showStreamKey->setAutoRaise(true);
    QIcon eye;
    // On is the checked state and Off the unchecked one; the button swaps the pictures itself when
    // toggled.
    eye.addFile(QStringLiteral(":/resources/appicons/eye.png"), QSize(), QIcon::Normal, QIcon::On);
    eye.addFile(QStringLiteral(":/resources/appicons/invisible.png"), QSize(), QIcon::Normal, QIcon::Off);
    showStreamKey->setIcon(eye);
    row3->addWidget(label_streamkey);
    row3->addWidget(streamKeyInput);
    row3->addWidget(showStreamKey);
    verticalLayout->addLayout(row3);

    auto* row4 = new QHBoxLayout();
    row4->setSpacing(6);
    // As wide as the labels' minimum, so the check box starts near the input column although its
    // row has no label.
    row4->addItem(new QSpacerItem(90, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    useAuth = new CheckBox(dialog);
    useAuth->setObjectName(QStringLiteral("useAuth"));
    QSizePolicy policy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    policy.setHorizontalStretch(1);
    useAuth->setSizePolicy(policy);
    row4->addWidget(useAuth);
    verticalLayout->addLayout(row4);

    // One parent for both rows means a single setVisible is enough. The grid's zero margins and
    // the 90 wide labels keep its columns in line with the rows above.
    authContainer = new QWidget(dialog);
    authContainer->setObjectName(QStringLiteral("authContainer"));
    auto* grid = new QGridLayout(authContainer);
    grid->setContentsMargins(0, 0, 0, 0);
    label_id = label(authContainer, "label_id");
    label_pw = label(authContainer, "label_pw");
    id = field(authContainer, "id");
    pw = field(authContainer, "pw");
    pw->setEchoMode(QLineEdit::Password);
    grid->addWidget(label_id, 0, 0);
    grid->addWidget(label_pw, 1, 0);
    grid->addWidget(id, 0, 1);
    grid->addWidget(pw, 1, 1);
    verticalLayout->addWidget(authContainer);

    // Absorbs spare height, so the rows above stay at the top and the buttons at the bottom when
    // authContainer is hidden.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* row7 = new QHBoxLayout();
    row7->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    row7->addWidget(buttonBox);
    verticalLayout->addLayout(row7);

    retranslateUi(dialog);
    // toggled is sent on a change of state: setting the box to the value it already has leaves the
    // container's visibility as it was.
    QObject::connect(useAuth, &QCheckBox::toggled, authContainer, &QWidget::setVisible);
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QMetaObject::connectSlotsByName(dialog);
}

// Runs after the widgets are created. It resets the title to its starting text, so a call after
// the user has typed there discards the input; the placeholders for URL and key leave the entered
// text alone.
void Ui_ServerDialog::retranslateUi(QDialog* dialog)
{
    const auto tr = [](const char* text) { return QCoreApplication::translate("ServerDialog", text); };
    dialog->setWindowTitle(tr("Custom Server"));
    label_title->setText(tr("Title:"));
    title->setText(tr("Untitled"));
    label_server->setText(tr("Server:"));
    streamUrlInput->setPlaceholderText(tr("rtmp://host/application"));
    label_streamkey->setText(tr("Stream Key:"));
    streamKeyInput->setPlaceholderText(tr("stream"));
    // A tool button shows its icon alone by default, so this text appears when there is no icon.
    showStreamKey->setText(tr("..."));
    useAuth->setText(tr("Use authentication"));
    label_id->setText(tr("Username:"));
    label_pw->setText(tr("Password:"));
}
