/*
 * Holds back a quit while the credential store still has changes to take, and reports the answer
 * through decided(). ask() starts a round, which ends when the store has finished, when the user
 * chooses, or silently through stop(). m_asking marks a running round, so that a late timer or
 * store signal does nothing.
 */
#include "app/window/UnstoredSecretsQuestion.h"

#include "app/system/CredentialStore.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// How long the quit gives a store that answers to take what was saved just before.
constexpr int kMomentMs = 1000;

} // namespace

UnstoredSecretsQuestion::UnstoredSecretsQuestion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("unstoredSecretsQuestion"));
    setWindowTitle(tr("Quit"));
    setWindowModality(Qt::WindowModal);
    m_text = new QLabel(this);
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(420);
    m_text->setTextFormat(Qt::PlainText);
    auto* buttons = new QDialogButtonBox(this);
    m_wait = buttons->addButton(tr("Wait for the Store"), QDialogButtonBox::AcceptRole);
    m_quit = buttons->addButton(tr("Quit Anyway"), QDialogButtonBox::DestructiveRole);
    m_cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_wait->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    // Waiting decides nothing yet: the dialog stays open until waitingChanged() finds the store
    // done.
    connect(m_wait, &QPushButton::clicked, this, [this] {
        m_waiting = true;
        m_wait->setEnabled(false);
        m_quit->setDefault(true);
        updateText();
    });
    connect(m_quit, &QPushButton::clicked, this, [this] {
        // Comes before decide(), because whoever hears decided(true) may quit at once.
        CredentialStore::giveUp();
        decide(true);
    });
    // Escape and the window's close button also end in reject(), so all three answer no.
    connect(m_cancel, &QPushButton::clicked, this, &UnstoredSecretsQuestion::reject);
    connect(CredentialStore::notifier(), &CredentialNotifier::waitingChanged, this,
            &UnstoredSecretsQuestion::waitingChanged);
    m_moment = new QTimer(this);
    m_moment->setSingleShot(true);
    connect(m_moment, &QTimer::timeout, this, &UnstoredSecretsQuestion::showQuestion);
}

void UnstoredSecretsQuestion::ask()
{
    // The dialog is used again, and the last round may have left it waiting with the button
    // disabled.
    m_waiting = false;
    m_wait->setEnabled(true);
    m_wait->setDefault(true);
    if (CredentialStore::waitingChanges().isEmpty()) {
        // Sent before ask() returns, so the receiver must be connected beforehand.
        emit decided(true);
        return;
    }
    m_asking = true;
    // A stalled store brings the question at once; otherwise one that finishes within kMomentMs
    // lets the program quit with no dialog seen.
    if (CredentialStore::stalled())
        showQuestion();
    else
        m_moment->start(kMomentMs);
}

void UnstoredSecretsQuestion::stop()
{
    // Ends the round without decided().
    m_asking = false;
    m_moment->stop();
    hide();
}

void UnstoredSecretsQuestion::showQuestion()
{
    if (!m_asking)
        return;
    updateText();
    open();
}

void UnstoredSecretsQuestion::waitingChanged()
{
    if (!m_asking)
        return;
    if (CredentialStore::waitingChanges().isEmpty())
        decide(true);
    else if (isVisible())
        updateText();
}

void UnstoredSecretsQuestion::reject()
{
    // Outside a round there is no question left to answer, so the dialog just closes.
    if (m_asking)
        decide(false);
    else
        QDialog::reject();
}

void UnstoredSecretsQuestion::decide(bool quit)
{
    // Cleared first, so that nothing set off by done() or by a receiver finds the round still
    // running.
    m_asking = false;
    m_moment->stop();
    // The round can end before the dialog was ever opened.
    if (isVisible())
        done(quit ? QDialog::Accepted : QDialog::Rejected);
    emit decided(quit);
}

void UnstoredSecretsQuestion::updateText()
{
    // Read afresh each time, so the list follows what the store has taken meanwhile.
    const QString whose = CredentialStore::listed(CredentialStore::waitingChanges());
    m_text->setText(m_waiting
                        ? tr("Waiting for the credential store to store the changes to the secrets of %1. The program "
                             "quits once it has; Quit Anyway quits now without them.")
                              .arg(whose)
                        : tr("The credential store has not stored the changes to the secrets of %1 yet. If the "
                             "program quits now, they are lost: a key or password entered must be entered again at "
                             "the next start, and one removed stays in the store.")
                              .arg(whose));
}
