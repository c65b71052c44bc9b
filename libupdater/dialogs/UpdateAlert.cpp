/*
 * Presents an offered version and turns the user's choice into a dialog result plus one flag. The
 * constructor builds the widgets and the fixed texts; setAppcast then fills in the version and the
 * notes, using the language set before it. Install accepts, while the other two buttons both
 * reject, so a caller has to read skipVersion() after the dialog closed to tell them apart.
 */
#include "libupdater/dialogs/UpdateAlert.h"

#include "libupdater/check/ModuleVersion.h"
#include "libupdater/dialogs/DialogTexts.h"
#include "libupdater/dialogs/ProductName.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QVBoxLayout>

UpdateAlert::UpdateAlert(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags | Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("UpdateAlert"));
    resize(698, 349);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, -1, 13, -1);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("iconLabel"));
    m_iconLabel->setFixedSize(64, 64);
    left->addWidget(m_iconLabel);
    left->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    layout->addLayout(left);

    auto* right = new QVBoxLayout;
    m_headerLabel = new QLabel(this);
    m_headerLabel->setObjectName(QStringLiteral("headerLabel"));
    right->addWidget(m_headerLabel);
    m_messageLabel = new QLabel(this);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setWordWrap(false);
    m_messageLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    right->addWidget(m_messageLabel);
    right->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* notesTitle = new QLabel(this);
    notesTitle->setObjectName(QStringLiteral("label_3"));
    notesTitle->setText(DialogTexts::bold(tr("Release Notes:")));
    right->addWidget(notesTitle);
    m_releaseNotes = new QTextBrowser(this);
    m_releaseNotes->setObjectName(QStringLiteral("releaseNotes"));
    m_releaseNotes->setReadOnly(true);
    m_releaseNotes->setMinimumHeight(177);
    m_releaseNotes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_releaseNotes->setFocusPolicy(Qt::NoFocus);
    right->addWidget(m_releaseNotes, 1);
    right->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed));
    auto* buttons = new QHBoxLayout;
    // The buttons differ only in name and text. With autoDefault off on each, the dialog has no
    // default button, so Return pressed elsewhere in it does not choose for the user.
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(140);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* skip = button("skipVersionButton", tr("Skip This Version"));
    QPushButton* later = button("remindMeLaterButton", tr("Remind Me Later"));
    QPushButton* install = button("installUpdateButton", tr("Install Update"));
    buttons->addWidget(skip);
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    buttons->addWidget(later);
    buttons->addWidget(install);
    right->addLayout(buttons);
    layout->addLayout(right);
    setWindowTitle(tr("Software Update"));

    connect(install, &QPushButton::clicked, this, &QDialog::accept);
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    connect(skip, &QPushButton::clicked, this, &UpdateAlert::toggleSkipVersion);
    // The context passed to productName is this class's name, the same one tr() uses here, so the
    // translated product name is looked up among the dialog's own texts.
    m_headerLabel->setText(DialogTexts::bold(tr("A new version of %1 is available!").arg(productName("UpdateAlert"))));
}

void UpdateAlert::setDefaultLanguage(const QString& language)
{
    m_language = language;
}

// Call setDefaultLanguage first: the language is read here, and changing it later does not refresh
// the notes. Addresses of release notes take precedence over descriptions; a description is used
// only when the feed gave no address, and then as plain text, so markup in it is shown literally.
void UpdateAlert::setAppcast(const Appcast& appcast)
{
    m_appcast = appcast;
    // One arg() call with three values fills the places in a single pass, so a "%2" inside the
    // product name or version would stay text and not be taken for the next place.
    const QString message = tr("%1 %2 is now available - you have %3 Would you like to download it now?")
                                .arg(productName("UpdateAlert"), appcast.version(), QLatin1String(libupdaterVersion));
    m_messageLabel->setText(QStringLiteral("<p>%1</p>").arg(message));
    m_releaseNotes->clear();
    if (!appcast.releaseNotesUrls().isEmpty())
        downloadReleaseNotes(appcast.releaseNotesUrls().value(m_language));
    else if (!appcast.descriptions().isEmpty())
        m_releaseNotes->setPlainText(appcast.descriptions().first());
}

void UpdateAlert::setApplicationIcon(const QPixmap* icon)
{
    DialogTexts::showIcon(m_iconLabel, icon);
}

void UpdateAlert::downloadReleaseNotes(const QString&) {}

// The flag starts false, so one press makes it true before the dialog closes. It flips rather than
// sets, so showing the same object again and pressing Skip once more would turn it back to false.
void UpdateAlert::toggleSkipVersion()
{
    m_skipVersion = !m_skipVersion;
    reject();
}

void UpdateAlert::downloadFinished(int errorCode, QString pathToFile)
{
    if (errorCode != 0)
        return;
    QFile file(pathToFile);
    if (file.open(QIODevice::ReadOnly))
        m_releaseNotes->setHtml(QString::fromUtf8(file.readAll()));
}
