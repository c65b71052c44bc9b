#include "testsupport/DialogAnswers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include <functional>
#include <string>

namespace tqtest {

void PendingAnswers::add(QTimer* timer, std::function<std::string()> unmet)
{
    static bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new PendingAnswers);
        return true;
    }();
    (void)listening;
    pending().push_back({timer, std::move(unmet)});
}

void PendingAnswers::OnTestEnd(const ::testing::TestInfo& test)
{
    // The list is taken first, so the next test starts with none whatever happens below.
    std::vector<Pending> ending;
    ending.swap(pending());
    const bool judged = test.result() && !test.result()->Skipped() && !test.result()->HasFatalFailure();
    for (const Pending& p : ending) {
        if (!p.timer)
            continue;
        if (judged && p.unmet) {
            const std::string why = p.unmet();
            if (!why.empty())
                ADD_FAILURE() << why;
        }
        p.timer->stop();
        delete p.timer.data();
    }
}

std::vector<PendingAnswers::Pending>& PendingAnswers::pending()
{
    static std::vector<Pending> list;
    return list;
}

DialogAnswer::DialogAnswer()
    : m_state(std::make_shared<State>())
{
}

bool DialogAnswer::closed() const
{
    return m_state->answered && !m_state->forcedShut && (!m_state->dialog || !m_state->dialog->isVisible());
}

namespace {

// How long a shown dialog's window is given to become active before it is made the active
// window by hand (a busy display may deliver its activation late), and how long its file-name
// field is given to take the focus after that.
constexpr int kActivationMs = 1000;
constexpr int kFocusMs = 5000;
constexpr int kPollMs = 20;

enum class Phase { Waiting, Focusing };

struct Answering {
    QString typed;
    QString folder;
    bool cancel = false;
    int showMs = 0;
    Phase phase = Phase::Waiting;
    QElapsedTimer clock; // since the phase began
    QPointer<QFileDialog> dialog;
    std::shared_ptr<DialogAnswer::State> state;
};

// What the answer was to do, for a failure's message.
std::string describeAnswer(const Answering& a)
{
    if (a.cancel)
        return "the answer cancelling the next file dialog";
    std::string told = "the answer typing \"" + a.typed.toStdString() + "\"";
    if (!a.folder.isEmpty())
        told += " in the folder \"" + a.folder.toStdString() + "\"";
    return told;
}

QLineEdit* nameField(QFileDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// What stands open over the window, for a failure's message: the modal windows shown besides
// it (any modal window above a shown modal one was opened after it).
std::string describeBoxes(QWidget* window)
{
    std::string told;
    for (QWidget* box : QApplication::topLevelWidgets()) {
        if (box == window || !box->isVisible() || !box->isModal())
            continue;
        told += std::string(", under the ") + box->metaObject()->className() + " \"" +
                box->windowTitle().toStdString() + "\"";
        if (auto* message = qobject_cast<QMessageBox*>(box))
            told += " saying \"" + message->text().toStdString() + "\"";
    }
    return told;
}

// Closes the modal windows over the window (opened after it, by its answer), then the window.
void closeDialog(QWidget* dialog)
{
    for (int guard = 0; guard < 8; ++guard) {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == dialog)
            break;
        if (auto* box = qobject_cast<QDialog*>(top))
            box->reject();
        else
            top->close();
    }
    if (auto* box = qobject_cast<QDialog*>(dialog))
        box->reject();
    else
        dialog->close();
}

// Watches an answered window on a timer of its own (the answer's own timer may be held in the
// answer while a box the answer opened waits): still open ms later, the test fails with what
// describe() says and the window is closed.
void watchAnswered(QWidget* window, int ms, std::function<std::string()> describe, std::function<void()> shut)
{
    QPointer<QWidget> watched(window);
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [timer, watched, clock, ms, describe, shut] {
        if (watched && watched->isVisible() && clock->elapsed() < ms)
            return;
        if (watched && watched->isVisible()) {
            ADD_FAILURE() << describe() << describeBoxes(watched);
            if (shut)
                shut();
            closeDialog(watched);
        }
        timer->stop();
        timer->deleteLater();
    });
    PendingAnswers::add(timer);
    timer->start(100);
}

// One poll; false once the answer is done with.
bool step(Answering& a)
{
    switch (a.phase) {
    case Phase::Waiting: {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (a.clock.elapsed() < a.showMs)
                return true;
            a.state->timedOut = true;
            ADD_FAILURE() << "no file dialog showed within " << a.showMs << " ms for " << describeAnswer(a);
            return false;
        }
        a.dialog = dialog;
        a.state->dialog = dialog;
        a.state->title = dialog->windowTitle();
        a.state->directory = QDir(dialog->directory()).absolutePath();
        a.phase = Phase::Focusing;
        a.clock.restart();
        return true;
    }
    case Phase::Focusing: {
        if (!a.dialog || !a.dialog->isVisible())
            return false;
        QLineEdit* name = nameField(a.dialog);
        if (!name) {
            ADD_FAILURE() << "the file dialog \"" << a.state->title.toStdString() << "\" has no file-name field";
            closeDialog(a.dialog);
            return false;
        }
        if (!name->hasFocus()) {
            if (a.clock.elapsed() > kActivationMs + kFocusMs) {
                ADD_FAILURE() << "the file dialog \"" << a.state->title.toStdString()
                              << "\" never gave its name field the focus";
                closeDialog(a.dialog);
                return false;
            }
            if (a.clock.elapsed() > kActivationMs)
                QApplication::setActiveWindow(a.dialog);
            else
                a.dialog->activateWindow();
            name->setFocus(Qt::OtherFocusReason);
            return true;
        }
        a.state->answered = true;
        const std::shared_ptr<DialogAnswer::State> state = a.state;
        const QPointer<QLineEdit> field(name);
        watchAnswered(
            a.dialog, kAnsweredDialogCloseMs,
            [state, field] {
                return "the file dialog \"" + state->title.toStdString() + "\" stayed open " +
                       std::to_string(kAnsweredDialogCloseMs) + " ms after its answer, its name field holding \"" +
                       (field ? field->text().toStdString() : std::string()) + "\"";
            },
            [state] { state->forcedShut = true; });
        if (a.cancel) {
            QTest::keyClick(name, Qt::Key_Escape);
        } else {
            if (!a.folder.isEmpty())
                a.dialog->setDirectory(a.folder);
            name->selectAll();
            QTest::keyClicks(name, a.typed);
            if (name->text() != a.typed) {
                ADD_FAILURE() << "the file dialog's name field holds \"" << name->text().toStdString()
                              << "\" after \"" << a.typed.toStdString() << "\" was typed";
                a.state->forcedShut = true;
                closeDialog(a.dialog);
                return false;
            }
            QTest::keyClick(name, Qt::Key_Return);
        }
        return false;
    }
    }
    return false;
}

DialogAnswer answer(const QString& typed, const QString& folder, bool cancel, int showMs)
{
    DialogAnswer result;
    auto answering = std::make_shared<Answering>();
    answering->typed = typed;
    answering->folder = folder;
    answering->cancel = cancel;
    answering->showMs = showMs;
    answering->state = result.state();
    answering->clock.start();
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answering] {
        if (!step(*answering)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    // A test that ends while the answer still waits for its dialog fails: the dialog never came.
    PendingAnswers::add(timer, [answering]() -> std::string {
        if (answering->phase != Phase::Waiting || answering->state->timedOut)
            return std::string();
        return "the test ended before a file dialog showed for " + describeAnswer(*answering);
    });
    timer->start(kPollMs);
    return result;
}

} // namespace

void closeIfStillOpen(QWidget* window, int ms)
{
    if (!window || !window->isVisible())
        return;
    const std::string kind = window->metaObject()->className();
    const std::string title = window->windowTitle().toStdString();
    watchAnswered(
        window, ms,
        [kind, title, ms] { return "the " + kind + " \"" + title + "\" stayed open " + std::to_string(ms) + " ms after its answer"; },
        nullptr);
}

DialogAnswer answerFileDialog(const QString& typed, const QString& folder, int showMs)
{
    return answer(typed, folder, false, showMs);
}

DialogAnswer cancelFileDialog(int showMs)
{
    return answer(QString(), QString(), true, showMs);
}

QString quotedFileNames(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted << '"' + name + '"';
    return quoted.join(' ');
}

} // namespace tqtest
