#include "testsupport/DialogAnswers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

namespace tqtest {

void PendingAnswers::add(QTimer* timer)
{
    static bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append(new PendingAnswers);
        return true;
    }();
    (void)listening;
    timers().push_back(timer);
}

void PendingAnswers::OnTestEnd(const ::testing::TestInfo&)
{
    for (const QPointer<QTimer>& timer : timers())
        if (timer) {
            timer->stop();
            delete timer.data();
        }
    timers().clear();
}

std::vector<QPointer<QTimer>>& PendingAnswers::timers()
{
    static std::vector<QPointer<QTimer>> list;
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

// How long a shown dialog's file-name field is given to take the focus before the answer is
// typed all the same.
constexpr int kFocusMs = 5000;
constexpr int kPollMs = 20;

enum class Phase { Waiting, Focusing, Closing };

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

QLineEdit* nameField(QFileDialog* dialog)
{
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Closes the boxes the window opened over itself, then the window.
void closeDialog(QWidget* dialog)
{
    for (int guard = 0; guard < 8; ++guard) {
        QWidget* top = QApplication::activeModalWidget();
        if (!top || top == dialog || !dialog->isAncestorOf(top))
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

// One poll; false once the answer is done with.
bool step(Answering& a)
{
    switch (a.phase) {
    case Phase::Waiting: {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return a.clock.elapsed() < a.showMs;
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
        if (!name->hasFocus() && a.clock.elapsed() < kFocusMs) {
            a.dialog->activateWindow();
            name->setFocus(Qt::OtherFocusReason);
            return true;
        }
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
                closeDialog(a.dialog);
                return false;
            }
            QTest::keyClick(name, Qt::Key_Return);
        }
        a.state->answered = true;
        a.phase = Phase::Closing;
        a.clock.restart();
        return true;
    }
    case Phase::Closing:
        if (!a.dialog || !a.dialog->isVisible())
            return false;
        if (a.clock.elapsed() < kAnsweredDialogCloseMs)
            return true;
        {
            QLineEdit* name = nameField(a.dialog);
            ADD_FAILURE() << "the file dialog \"" << a.state->title.toStdString() << "\" stayed open "
                          << kAnsweredDialogCloseMs << " ms after its answer, its name field holding \""
                          << (name ? name->text().toStdString() : std::string()) << "\"";
        }
        a.state->forcedShut = true;
        closeDialog(a.dialog);
        return false;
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
    PendingAnswers::add(timer);
    timer->start(kPollMs);
    return result;
}

} // namespace

void closeIfStillOpen(QWidget* window, int ms)
{
    if (!window || !window->isVisible())
        return;
    QPointer<QWidget> watched(window);
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    const QString title = window->windowTitle();
    const QString kind = QString::fromLatin1(window->metaObject()->className());
    QObject::connect(timer, &QTimer::timeout, [timer, watched, clock, ms, title, kind] {
        if (watched && watched->isVisible() && clock->elapsed() < ms)
            return;
        if (watched && watched->isVisible()) {
            ADD_FAILURE() << "the " << kind.toStdString() << " \"" << title.toStdString() << "\" stayed open " << ms
                          << " ms after its answer";
            closeDialog(watched);
        }
        timer->stop();
        timer->deleteLater();
    });
    PendingAnswers::add(timer);
    timer->start(100);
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
