#pragma once
// The question at a quit while the credential store has not taken every secret entered or
// removed in the run: it names whose secrets they are (CredentialStore::waitingChanges()) and
// lets the operator wait for the store, quit anyway (the changes are lost) or stay. A store
// that answers takes them within a moment, so the question comes only when they still wait a
// moment after the quit was asked, or at once when the store has not answered in time. Once
// the store has taken them, shown or not, the quit goes on by itself; waiting, the program
// runs on as before (nothing waits for the store), and Quit Anyway stays the way out.
//
// Thread: the user-interface thread.

#include <QDialog>

class QLabel;
class QPushButton;
class QTimer;

class UnstoredSecretsQuestion : public QDialog {
    Q_OBJECT
public:
    explicit UnstoredSecretsQuestion(QWidget* parent);

    // Starts over: decided() comes once, at once when nothing waits for the store.
    void ask();
    // Asks no more (the program ends as the system asked): no decided() comes.
    void stop();
    QLabel* text() const { return m_text; }
    QPushButton* waitButton() const { return m_wait; }
    QPushButton* quitButton() const { return m_quit; }
    QPushButton* cancelButton() const { return m_cancel; }

signals:
    // quit: the program is to end (the store took the changes, or the operator quits without
    // them: CredentialStore::giveUp() has been called then); otherwise it stays.
    void decided(bool quit);

protected:
    void reject() override;

private:
    void waitingChanged();
    void showQuestion();
    void decide(bool quit);
    void updateText();

    QLabel* m_text = nullptr;
    QPushButton* m_wait = nullptr;
    QPushButton* m_quit = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer* m_moment = nullptr;
    bool m_asking = false;
    bool m_waiting = false;
};
