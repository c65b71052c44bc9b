#pragma once
// Answers to modal dialogs given the way the operator gives them, bounded in time. A file
// dialog is answered by typing into its file-name field once that field has the focus, then
// Return: the dialog reads what its field holds, and once the field has the focus it no
// longer copies a file chosen by other means into it, so an answer given any other way can be
// lost and leave the dialog waiting for ever. An answered dialog that is still open a few
// seconds later fails the test, naming what its field held, and is closed, so the code that
// opened it goes on and the test ends. An answer whose dialog never shows fails its test too,
// naming what it was to type (or that it was to cancel): at its time-out, or when the test
// ends first.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFileDialog;

namespace tqtest {

// The answers still waiting for a dialog. A test that ends before its dialog showed (it failed,
// or the dialog was never opened) takes its answers with it: left running they would answer a
// dialog of the next test in the same program, with the finished test's code. An answer that
// never met its dialog fails the test as it ends (unless the test was skipped or had failed
// fatally already, which is why its dialog never came).
class PendingAnswers : public ::testing::EmptyTestEventListener {
public:
    // unmet, when given, tells why the answer fails its test if the test ends now (empty: it
    // does not).
    static void add(QTimer* timer, std::function<std::string()> unmet = nullptr);
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    struct Pending {
        QPointer<QTimer> timer;
        std::function<std::string()> unmet;
    };
    static std::vector<Pending>& pending();
};

// How long an answered file dialog may stay open before the test fails and closes it.
constexpr int kAnsweredDialogCloseMs = 10000;
// The same for any other answered modal window: some answers work through several steps.
constexpr int kAnsweredWindowCloseMs = 30000;

// Fails the test and closes window (and the boxes it opened over itself) if it is still open
// ms after its answer: an answer it did not take ends the test instead of hanging it.
void closeIfStillOpen(QWidget* window, int ms = kAnsweredWindowCloseMs);

// What became of one answer: whether its dialog showed and took it.
class DialogAnswer {
public:
    DialogAnswer();
    // The dialog showed and the answer was typed.
    bool answered() const { return m_state->answered; }
    // The dialog closed by itself after the answer (not closed by the bound).
    bool closed() const;
    // No dialog showed within the answer's time: the test has failed, naming the answer.
    bool timedOut() const { return m_state->timedOut; }
    // The dialog's window title and the folder it showed, once it showed.
    QString title() const { return m_state->title; }
    QString directory() const { return m_state->directory; }

    struct State {
        bool answered = false;
        bool forcedShut = false;
        bool timedOut = false;
        QPointer<QWidget> dialog;
        QString title;
        QString directory;
    };
    std::shared_ptr<State> state() const { return m_state; }

private:
    std::shared_ptr<State> m_state;
};

// How long an answer waits for its file dialog to show.
constexpr int kDialogShowMs = 30000;

// The next file dialog that shows (within showMs) gets typed into its file-name field, in
// folder when one is given (several names each quoted, a space between), then Return. No file
// dialog within showMs, or none before the test ends, fails the test.
DialogAnswer answerFileDialog(const QString& typed, const QString& folder = QString(), int showMs = kDialogShowMs);

// The next file dialog that shows (within showMs) is cancelled with Escape; no dialog fails
// the test as above.
DialogAnswer cancelFileDialog(int showMs = kDialogShowMs);

// Names quoted for a file dialog's field that takes several.
QString quotedFileNames(const QStringList& names);

} // namespace tqtest
