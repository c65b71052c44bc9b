// The scrolling-text page of the Property group and its editor window, worked with the mouse and
// keys on a ticker of a saved document; windows are answered by a timer as the operator answers
// them: accepting an unchanged window records nothing, the finish action alone is one step, each
// speed the slider passes is a step, OSC text hides the rows of normal text; the window loads an
// HTML file with a charset as rich text and a plain file as plain text, saves a name without a
// suffix as HTML, tells the operator when a save fails, and shows this machine's address.
#include "app/studio/itempages/ScrollTextProperty.h"
#include "app/studio/itempages/TextEditor.h"
#include "app/tests/ItemPageFixture.h"
#include "libkinetengine/sources/scrolltext/ScrollText.h"
#include "libkinetengine/tests/NetTestSupport.h"
#include "libkinetstudio/media/ScrollTextEditor.h"
#include "libkinetstudio/values/RollTextPreset.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"
#include "libwidgets/widgets/values/SpinBox.h"
#include "testsupport/DialogAnswers.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace {

// Runs the answer on the next modal window to open (within a few seconds).
void answerModal(const std::function<void(QWidget*)>& answer)
{
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal || ++*tries > 100) {
            poll->stop();
            poll->deleteLater();
            if (modal)
                answer(modal);
        }
    });
    poll->start(50);
}

class TickerPage : public ItemPageStudio<ScrollTextProperty> {
protected:
    QString documentScript() const override
    {
        return "new\ncreate ScrollText - Ticker {\"displayType\":true,\"position\":[300,300],"
               "\"rollTextPreset\":{\"font\":{\"family\":\"Liberation Sans\",\"pointSize\":48}}}\n";
    }
    KStudio::ScrollTextEditor* ticker() { return object<KStudio::ScrollTextEditor>("Ticker"); }
    // Opens the editor window, lets the change act on it and accepts it.
    void openAndAccept(const std::function<void(TextEditor*)>& change)
    {
        answerModal([change](QWidget* modal) {
            auto* window = qobject_cast<TextEditor*>(modal);
            ASSERT_NE(window, nullptr);
            change(window);
            window->accept();
        });
        QTest::mouseClick(page->editorOpen, Qt::LeftButton);
    }
};

// A ticker with its engine source, as the canvas menu makes one.
class LiveTicker : public TickerPage {
protected:
    QString documentScript() const override
    {
        return "new\ncreate ScrollText - Ticker {\"displayType\":true,\"position\":[300,300],"
               "\"mediaPreset\":{\"mediaInfo\":{\"kind\":32768,\"id\":\"ticker-1\"}},"
               "\"rollTextPreset\":{\"font\":{\"family\":\"Liberation Sans\",\"pointSize\":48}}}\n";
    }
};

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override { window = std::make_unique<TextEditor>(nullptr); }
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(files.path() + "/" + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }
    // Picks the file in the next file dialog and accepts it.
    static void pick(const QString& fileName)
    {
        tqtest::answerFileDialog(fileName);
    }

    apptest::TempHome home;
    QTemporaryDir files;
    std::unique_ptr<TextEditor> window;
};

} // namespace

TEST_F(TickerPage, AcceptingAnUnchangedWindowRecordsNothing)
{
    choose(ticker());
    const int steps = undo()->position();
    openAndAccept([](TextEditor*) {});
    EXPECT_EQ(undo()->position(), steps);
}

TEST_F(TickerPage, TheFinishActionAloneIsOneStep)
{
    choose(ticker());
    const KStudio::RollTextPreset before = ticker()->rollTextPreset();
    const int steps = undo()->position();
    page->finishAction->setCurrentIndex(KStudio::ScrollTextEditor::Stop);
    EXPECT_EQ(ticker()->finishAction(), KStudio::ScrollTextEditor::Stop);
    EXPECT_EQ(ticker()->rollTextPreset(), before);
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), ticker()->name() + "'s scrollText change");
}

TEST_F(TickerPage, EachSpeedTheSliderPassesIsAStep)
{
    choose(ticker());
    ASSERT_EQ(page->speedSlider->value(), 1);
    const int steps = undo()->position();
    page->speedSlider->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(page->speedSlider, Qt::Key_Right);
    EXPECT_EQ(ticker()->rollTextPreset().speed, 5);
    EXPECT_EQ(page->speedSpin->value(), 5);
    EXPECT_EQ(undo()->position(), steps + 4);
    QTest::mouseClick(page->rollTextReset, Qt::LeftButton);
    EXPECT_EQ(ticker()->rollTextPreset().speed, 1);
    EXPECT_EQ(undo()->position(), steps + 5);
    QTest::mouseClick(page->rollTextReset, Qt::LeftButton);
    EXPECT_EQ(undo()->position(), steps + 5) << "already at the default speed";
}

TEST_F(TickerPage, OscTextHidesTheRowsOfNormalText)
{
    choose(ticker());
    EXPECT_TRUE(page->leftBtn->isVisible());
    openAndAccept([](TextEditor* window) {
        window->textStyle->setCurrentIndex(1);
        window->port->setText("9123");
        window->fontSize->setValue(40.0);
        window->buttonBold->click(); // the document's style never reaches the preset font
    });
    const KStudio::RollTextPreset written = ticker()->rollTextPreset();
    EXPECT_EQ(written.oscMode, 1);
    EXPECT_EQ(written.oscPort, 9123);
    EXPECT_EQ(written.font.pointSize(), 40);
    EXPECT_FALSE(written.font.bold());
    for (QWidget* row : std::initializer_list<QWidget*>{page->leftBtn, page->downBtn, page->finishAction})
        EXPECT_FALSE(row->isVisible()) << row->objectName().toStdString();
    EXPECT_TRUE(page->speedSlider->isVisible());
}

TEST_F(LiveTicker, AnOscMessageToTheShownAddressArrivesWholeInWhiteWhileTheSceneIsStopped)
{
    choose(ticker());
    const quint16 port = nettest::freeUdpPort();
    QString shown;
    openAndAccept([&](TextEditor* window) {
        shown = window->url->text();
        window->textStyle->setCurrentIndex(1);
        window->port->setText(QString::number(port));
    });
    // No listening address is set: the receivers listen on this machine only, and say so.
    EXPECT_EQ(shown, "127.0.0.1");
    const KStudio::RollTextPreset written = ticker()->rollTextPreset();
    ASSERT_EQ(written.oscMode, 1);
    EXPECT_EQ(written.color, QColor(Qt::white)) << written.color.name(QColor::HexArgb).toStdString();
    auto* source = dynamic_cast<ScrollText*>(ticker()->media());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(ticker()->oscListening()) << ticker()->oscStatus().toStdString();

    // The scene is not playing: the message is taken and drawn whole all the same.
    ASSERT_TRUE(nettest::runTool("oscsend", {shown, QString::number(port), "/text", "s", "HELLO"}));
    const QFontMetrics metrics(written.font);
    const int whole = metrics.horizontalAdvance("HELLO");
    // Looked at far more often than a stopped scene draws: the first picture with any of the
    // message holds all of it, not its first letter.
    ScrollText::State first{};
    const bool drawn = apptest::waitUntil(
        [&] {
            first = source->state();
            return first.lastLength > 0;
        },
        20000);
    ASSERT_TRUE(drawn) << "nothing of the message was drawn";
    EXPECT_EQ(first.queuedGlyphs, 0) << "letters still waiting";
    EXPECT_GE(first.lastLength, whole - 5) << "drawn " << first.lastLength << " of " << whole << " pixels";
}

TEST_F(EditorWindow, AFileLoadsAsRichTextWithItsCharsetOrAsPlainText)
{
    const QString html = write("page.html", QByteArray("<html><head><meta charset=\"ISO-8859-1\"></head>"
                                                       "<body><b>Gr\xFC\xDF</b> dich</body></html>"));
    pick(html);
    window->openDoc->click();
    EXPECT_EQ(window->textEdit->toPlainText(), QString::fromUtf8("Grüß dich"));
    EXPECT_TRUE(window->htmlText().contains("font-weight")) << "the bold run is kept";
    EXPECT_EQ(QSettings().value("textOpenPath").toString(), files.path());

    const QString plain = write("notes.txt", "Score 3 &amp; 4\n  second line");
    pick(plain);
    window->openDoc->click();
    EXPECT_EQ(window->textEdit->toPlainText(), "Score 3 &amp; 4\n  second line") << "taken as it stands";
}

TEST_F(EditorWindow, ANameWithoutSuffixIsSavedAsHtml)
{
    window->setHtmlText("<p><b>Breaking</b> news</p>");
    pick(files.path() + "/ticker");
    window->saveDoc->click();
    QFile saved(files.path() + "/ticker.html");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    EXPECT_TRUE(bytes.contains("<html>") || bytes.contains("<!DOCTYPE"));
    EXPECT_TRUE(bytes.contains("Breaking"));
}

TEST_F(EditorWindow, AFailedSaveTellsTheOperator)
{
    // A folder where nobody may make a file, whoever runs the test.
    const QString blocked = "/proc/ticker.html";
    QString told;
    apptest::answerNext<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        box->accept();
    });
    tqtest::answerFileDialog(blocked);
    window->saveDoc->click();
    EXPECT_EQ(told, "Failed Save.. " + blocked);
}

TEST_F(EditorWindow, TheStyleDecidesThePageAndWhetherTheDocumentEdits)
{
    struct Case {
        int style;
        int shown;
        bool editable;
    } cases[] = {{2, 1, false}, {-1, 0, false}, {0, 0, true}, {1, 1, false}};
    for (const Case& c : cases) {
        window->setInit(c.style, QFont("Liberation Sans", 30), Qt::yellow, "/t", 9000);
        EXPECT_EQ(window->textStyle->currentIndex(), c.shown) << c.style;
        EXPECT_EQ(window->stackedWidget->currentIndex(), c.shown) << c.style;
        EXPECT_EQ(window->textEdit->isEnabled(), c.editable) << c.style;
    }
    EXPECT_EQ(window->port->text(), "9000");
    window->textStyle->setCurrentIndex(0);
    EXPECT_TRUE(window->textEdit->isEnabled());
}

TEST_F(EditorWindow, TheShownAddressIsTheOneTheReceiversListenOn)
{
    const QList<QHostAddress> lan{QHostAddress("127.0.0.1"), QHostAddress("10.0.0.5"), QHostAddress("192.168.1.9")};
    struct Case {
        const char* bind;
        QList<QHostAddress> addresses;
        const char* shown;
    } cases[] = {
        // No address set: the receivers listen on this machine only, whatever its interfaces.
        {"", lan, "127.0.0.1"},
        {"not an address", lan, "127.0.0.1"},
        {"::1", lan, "127.0.0.1"},
        // One interface set: that one.
        {"10.0.0.5", lan, "10.0.0.5"},
        // Every interface: the last of the machine's that is not the loopback one.
        {"0.0.0.0", {QHostAddress("127.0.0.1"), QHostAddress("::1")}, "127.0.0.1"},
        {"0.0.0.0", lan, "192.168.1.9"},
        {"0.0.0.0", {QHostAddress("10.0.0.5"), QHostAddress("fe80::1"), QHostAddress("127.0.0.1")}, "10.0.0.5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextEditor::shownAddress(c.bind, c.addresses), c.shown) << c.bind;
}

// Inside a network of its own the machine has only the loopback address: the window shows it.
TEST_F(EditorWindow, AMachineWithOnlyTheLoopbackAddressShowsIt)
{
    if (qEnvironmentVariableIsSet("TQ_LOOPBACK_ONLY")) {
        EXPECT_EQ(window->url->text(), "127.0.0.1");
        return;
    }
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare";
    QProcess probe;
    probe.start(unshare, {"--net", "true"});
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        GTEST_SKIP() << "no private network for this user";
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TQ_LOOPBACK_ONLY", "1");
    run.setProcessEnvironment(environment);
    run.start(unshare, {"--net", QCoreApplication::applicationFilePath(),
                        "--gtest_filter=EditorWindow.AMachineWithOnlyTheLoopbackAddressShowsIt"});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QByteArray output = run.readAllStandardOutput();
    EXPECT_EQ(run.exitCode(), 0) << output.right(2000).toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.right(2000).toStdString();
}
