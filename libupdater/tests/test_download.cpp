// The package download against a local HTTPS server: where the package is stored, the result
// codes of a 404, a cancel, a missing or wrong signature and a good one; the dialogs' texts;
// the update check's silent and explicit decisions and the skipped versions.

#include "libupdater/check/Updater.h"
#include "libupdater/dialogs/DownloadStatus.h"
#include "libupdater/dialogs/UpdateAlert.h"
#include "libupdater/download/Downloader.h"
#include "libupdater/feed/Appcast.h"
#include "libupdater/tests/UpdateFixtures.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Makes a record the way the program gets one: the object is written as JSON and parsed again, so
// the tests' values pass through the same rules as a real feed.
Appcast feed(const QJsonObject& object)
{
    QBuffer buffer;
    buffer.setData(QJsonDocument(object).toJson());
    buffer.open(QIODevice::ReadOnly);
    Appcast appcast;
    appcast.read(&buffer);
    return appcast;
}

// Gives each test a temporary folder of its own and points the user's cache there, so that
// downloads never land in the real cache and one test's files are not seen by the next.
struct DownloadRun : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override
    {
        // The cache path is built from this variable and the application name, so both must be set
        // before a download starts; folder() spells out the resulting path.
        qputenv("XDG_CACHE_HOME", dir.filePath("cache").toUtf8());
        QCoreApplication::setApplicationName(QStringLiteral("UpdaterTests"));
    }
    QString folder() const { return dir.filePath("cache/UpdaterTests/updates"); }
    // Runs a download to its result; the codes emitted, in order.
    QList<int> run(Downloader& downloader, const Appcast& appcast, int cancelAfterMs = -1)
    {
        // The spy is attached before the download starts, so a code emitted during the call itself
        // is recorded too.
        QSignalSpy finished(&downloader, &Downloader::downloadFinished);
        downloader.downloadUpdate(appcast);
        if (cancelAfterMs >= 0) {
            // Events are processed during this wait, so the transfer is under way when the cancel
            // comes.
            QTest::qWait(cancelAfterMs);
            downloader.cancelDownload();
        }
        // The result of the wait is not used: the codes come from the spy, which also holds those
        // emitted before the wait began.
        finished.wait(5000);
        // The extra time lets a second, unwanted code show up; the tests compare the whole list,
        // so a repeat would fail them.
        QTest::qWait(100);
        QList<int> codes;
        for (const auto& arguments : finished)
            codes << arguments.at(0).toInt();
        return codes;
    }
};

} // namespace

TEST(UpdaterTables, ByteSizesModuleVersionAndUpdateModeShapes)
{
    // Units change at 1024, so 1023 is still given in bytes, and 1536 / 1024 gives 1.5 KB.
    EXPECT_EQ(formatByteSize(1023), "1023.0 bytes");
    EXPECT_EQ(formatByteSize(1536), "1.5 KB");
    EXPECT_EQ(formatByteSize(0), "0.0 bytes");
    EXPECT_EQ(formatByteSize(qint64(3) << 30), "3.0 GB");
    // Terabytes are the last unit: 2048 of them are not turned into a larger one.
    EXPECT_EQ(formatByteSize(qint64(2048) << 40), "2048.0 TB");
    EXPECT_EQ(Updater::moduleVersion(), "libupdater 4.0.0.10849 700a81b4");

    // One array serves all the calls, with the count passed along deciding how many words are
    // seen: 1 and 6 are too few, 8 is one too many, and 7 ends at "1".
    QByteArray words[8] = {"prog", "update", "/nonexistent/p.zip", "/nonexistent", "/nonexistent/prog", "/nonexistent/prog/bin/prog", "1", "x"};
    char* argv[8];
    for (int i = 0; i < 8; ++i)
        argv[i] = words[i].data();
    EXPECT_FALSE(Updater::isUpdateMode(1, argv, QByteArray()));
    EXPECT_FALSE(Updater::isUpdateMode(6, argv, QByteArray()));
    EXPECT_FALSE(Updater::isUpdateMode(8, argv, QByteArray()));
    // The word is compared with its case, so "Update" with the right count is still an ordinary
    // start.
    QByteArray upper = "Update";
    char* shouted[7] = {argv[0], upper.data(), argv[2], argv[3], argv[4], argv[5], argv[6]};
    EXPECT_FALSE(Updater::isUpdateMode(7, shouted, QByteArray()));
    // The right shape is the second stage; pointed at no install it changes nothing and ends.
    EXPECT_TRUE(Updater::isUpdateMode(7, argv, QByteArray()));
}

// Runs the same package through good and bad combinations of name, signature and key, then looks
// at the folder and the bytes that are left on disk.
TEST_F(DownloadRun, StoresUnderTheFeedsNameInAPrivateFolderAndVerifiesTheSignature)
{
    LocalHttps server(dir.path());
    SigningKey key(dir.path());
    const QByteArray package = QByteArray(200000, 'p') + "end";
    QFile signedFile(dir.filePath("pkg.zip"));
    signedFile.open(QIODevice::WriteOnly);
    signedFile.write(package);
    signedFile.close();
    // The signature is made over a file with the same bytes that the server sends, so it fits the
    // download whatever name that is stored under.
    const QString signature = key.sign(signedFile.fileName());
    ASSERT_FALSE(signature.isEmpty());
    ASSERT_EQ(key.publicKey.size(), 32);
    server.answers["/files/pkg.zip?token=1"] = Answer{200, package};

    // The first two rows differ only in the name: without one, the last part of the URL is used
    // with its query, "pkg.zip?token=1". The other three end with code 1, for no signature, no key
    // and a changed signature. Replacing four Base64 characters alters three bytes but keeps the
    // length at 64, so that row fails in the verification itself and not in the length check.
    struct Case {
        QString fileName, signature;
        QByteArray key;
        int code;
        QString stored;
    } cases[] = {
        {"", signature, key.publicKey, 0, "pkg.zip?token=1"},
        {"named.zip", signature, key.publicKey, 0, "named.zip"},
        {"named.zip", "", key.publicKey, 1, ""},
        {"named.zip", signature, QByteArray(), 1, ""},
        {"named.zip", QString(signature).replace(0, 4, "AAAA"), key.publicKey, 1, ""},
    };
    for (const Case& c : cases) {
        Downloader downloader;
        // This is the value before a download has given a result, distinct from the codes 0, 1 and
        // 3 that the tests expect later.
        EXPECT_EQ(downloader.errorCode(), 65535);
        downloader.setPublicKey(c.key);
        QSignalSpy finished(&downloader, &Downloader::downloadFinished);
        const QList<int> codes = run(downloader, feed({{"version", "2"}, {"downloadUrl", server.url("/files/pkg.zip?token=1")},
                                                      {"fileName", c.fileName}, {"signature", c.signature}}));
        EXPECT_EQ(codes, QList<int>{c.code}) << c.fileName.toStdString();
        EXPECT_EQ(downloader.errorCode(), c.code);
        // The path is set even after a failed signature check, so only the code tells whether the
        // package may be used.
        EXPECT_EQ(downloader.installerFile().isEmpty(), false);
        if (c.code == 0) {
            EXPECT_EQ(downloader.installerFile(), folder() + "/" + c.stored);
        }
    }
    // The mask keeps the nine permission bits: the owner may do everything, group and others
    // nothing.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // This is the file of the first row; the later rows were stored as "named.zip" and did not
    // touch it.
    QFile stored(folder() + "/pkg.zip?token=1");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), package);
}

// Uses one downloader for two failures in a row, so the second also shows that nothing of the
// first is carried over.
TEST_F(DownloadRun, NotFoundAndCancelGiveCodeThreeOnceAndLeaveNoFile)
{
    LocalHttps server(dir.path());
    // The server sends a quarter of the mebibyte, 262144 bytes, and then falls silent, so the
    // download can only end through the cancel.
    server.answers["/slow.zip"] = Answer{200, QByteArray(1 << 20, 's'), true};
    Downloader downloader;
    // The server knows no such path and answers 404; the run ends with code 3 before the signature
    // "x" could matter.
    EXPECT_EQ(run(downloader, feed({{"downloadUrl", server.url("/missing.zip")}, {"signature", "x"}})), QList<int>{3});
    EXPECT_FALSE(QFile::exists(folder() + "/missing.zip"));
    EXPECT_TRUE(downloader.installerFile().isEmpty());

    // After 300 ms part of the file has had time to arrive, and the checks below want neither that
    // part nor its path to remain.
    EXPECT_EQ(run(downloader, feed({{"downloadUrl", server.url("/slow.zip")}}), 300), QList<int>{3});
    EXPECT_FALSE(QFile::exists(folder() + "/slow.zip"));
    EXPECT_TRUE(downloader.installerFile().isEmpty());
    EXPECT_EQ(downloader.errorCode(), 3);
}

// Follows one redirect that stays on HTTPS and refuses one that leaves it, both from the same
// server and with a signature that fits the package.
TEST_F(DownloadRun, RedirectsAreFollowedButNeverDownToPlainHttp)
{
    LocalHttps server(dir.path());
    SigningKey key(dir.path());
    const QByteArray package = QByteArray(5000, 'r') + "end";
    QFile signedFile(dir.filePath("pkg.zip"));
    ASSERT_TRUE(signedFile.open(QIODevice::WriteOnly));
    signedFile.write(package);
    signedFile.close();
    const QString signature = key.sign(signedFile.fileName());
    server.answers["/pkg.zip"] = Answer{200, package};
    // The body of the redirect is "moved", so a downloader that stored this answer instead of
    // following it would fail the comparison of the content below.
    server.answers["/moved.zip"] = Answer{302, "moved", false, server.url("/pkg.zip").toUtf8()};
    // Only the scheme differs from the good address; host, port and path stay the same, so the
    // scheme is the one reason to refuse it.
    QUrl plain(server.url("/pkg.zip"));
    plain.setScheme(QStringLiteral("http"));
    server.answers["/down.zip"] = Answer{302, "moved", false, plain.toEncoded()};
    Downloader downloader;
    downloader.setPublicKey(key.publicKey);
    // The feed names the file "moved.zip", and it is stored under that name although the redirect
    // leads to "pkg.zip".
    EXPECT_EQ(run(downloader, feed({{"downloadUrl", server.url("/moved.zip")}, {"fileName", "moved.zip"}, {"signature", signature}})),
              QList<int>{0});
    // One request is for the redirect and one for its target.
    EXPECT_EQ(server.requests, 2);
    QFile stored(folder() + "/moved.zip");
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), package) << "the package from where the redirect led";
    EXPECT_EQ(run(downloader, feed({{"downloadUrl", server.url("/down.zip")}, {"fileName", "down.zip"}, {"signature", signature}})),
              QList<int>{3});
    // The count goes up by one, for /down.zip itself.
    EXPECT_EQ(server.requests, 3) << "the way down to http is not taken";
    EXPECT_FALSE(QFile::exists(folder() + "/down.zip"));
}

// Prepares the download folder in two bad states before the downloader sees it: first open to
// everybody, which is repaired, then a link to another place, which is refused.
TEST_F(DownloadRun, AForeignOrWideOpenDownloadFolderIsRefused)
{
    QDir().mkpath(folder());
    // Grants read, write and execute to owner, group and others, the opposite of the 0700 expected
    // after the run.
    QFile::setPermissions(folder(), QFileDevice::Permissions(0x7777));
    LocalHttps server(dir.path());
    server.answers["/p.zip"] = Answer{200, "x"};
    Downloader downloader;
    // The codes are not looked at: the package is unsigned, and only the folder's permissions
    // matter here.
    run(downloader, feed({{"downloadUrl", server.url("/p.zip")}}));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "made private again before use";
    // The real folder has to go first, because a link cannot be made over an existing name.
    QDir(folder()).removeRecursively();
    QFile::link(dir.path(), folder());
    QSignalSpy finished(&downloader, &Downloader::downloadFinished);
    downloader.downloadUpdate(feed({{"downloadUrl", server.url("/p.zip")}}));
    // No signal is expected, so there is nothing to wait for except a fixed time in which one
    // could have come.
    QTest::qWait(300);
    EXPECT_EQ(finished.count(), 0) << "a linked folder is not used";
    // The link points to the test's own folder, so a download that went through it would have left
    // the file here.
    EXPECT_FALSE(QFile::exists(dir.filePath("p.zip")));
}

// Drives the dialog by calling its slots directly, without a download, through an unknown size, a
// zero size, a very large size and a failure.
TEST(DownloadStatusDialog, FailuresUnknownSizesAndLargeTotals)
{
    DownloadStatus status;
    auto* bar = status.findChild<QProgressBar*>("progressBar");
    auto* text = status.findChild<QLabel*>("statusText");
    auto* sizes = status.findChild<QLabel*>("progressText");
    auto* button = status.findChild<QPushButton*>("pushButton");
    // The children are found by object name; the test stops here if one is missing, before a null
    // pointer is used.
    ASSERT_TRUE(bar && text && sizes && button);
    status.downloadProgress(1536, -1);
    // A progress bar whose minimum and maximum are both 0 shows a moving busy bar in place of a
    // share.
    EXPECT_EQ(bar->maximum(), 0) << "busy bar while the size is unknown";
    EXPECT_FALSE(text->text().contains('%'));
    status.downloadProgress(512, 0);
    EXPECT_EQ(bar->maximum(), 0);
    // Six gigabytes are 6442450944 bytes, more than the bar's int range of 2147483647, so the
    // dialog has to scale the numbers; the ratio of one half must survive that.
    status.downloadProgress(qint64(3) << 30, qint64(6) << 30);
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value() * 2, bar->maximum());
    EXPECT_TRUE(text->text().contains("50 %"));
    EXPECT_TRUE(sizes->text().contains("3.0 GB of 6.0 GB"));

    status.downloadFinished(1, QString());
    EXPECT_TRUE(text->text().contains("Could Not Verify Update Signature"));
    EXPECT_EQ(button->text(), "OK");
    // The dialog has not been shown yet, so isVisible() would be false for each child; isHidden()
    // tells whether this one was hidden on purpose.
    EXPECT_TRUE(sizes->isHidden());
    // The bar stood at one half before the failure, so reaching the maximum is the work of the
    // failure call.
    EXPECT_EQ(bar->value(), bar->maximum());
    status.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(status.result(), QDialog::Rejected);
}

// Walks one updater through its decisions in sequence; each step builds on the request count and
// the stored skip list left by the steps before.
TEST_F(DownloadRun, ChecksAreSilentUnlessAskedAndSkippedVersionsAreStored)
{
    QCoreApplication::setOrganizationName(QStringLiteral("UpdaterTests"));
    // The settings file is found through this folder and the organization and application names,
    // so they are set before the first QSettings object here.
    qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    // Entries from earlier runs would hide the update that is offered below.
    QSettings().remove("IgnoredVersions");
    QCoreApplication::setApplicationVersion(QStringLiteral("4.0.0.10849"));
    LocalHttps server(dir.path());
    server.answers["/same"] = Answer{200, R"({"version":"4.0.0.10849"})"};
    // The package address is never fetched, since the dialogs are answered only with skip or
    // remind me later.
    server.answers["/newer"] = Answer{200, R"({"version":"4.1","downloadUrl":"https://127.0.0.1:1/x.zip"})"};

    // Answers the first dialog that opens within the time by its button (dialogs run nested
    // loops, so a timer answers them) and gives its name.
    const auto seen = [](const char* button, int within) {
        // An empty name stands for no dialog at all, which is what the silent checks are expected
        // to give.
        QString shown;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Once a name is recorded the timer does nothing more, so one call answers one dialog
            // at most.
            if (!modal || !shown.isEmpty())
                return;
            // The name is taken before the click, since the click may close the dialog and end its
            // nested loop.
            shown = modal->objectName();
            if (auto* b = modal->findChild<QPushButton*>(button))
                QTest::mouseClick(b, Qt::LeftButton);
            else
                modal->close();
        });
        answer.start(20);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < within && shown.isEmpty())
            QTest::qWait(20);
        // Gives the closing dialog and the code behind it time to finish before the caller looks
        // at settings or counts.
        QTest::qWait(50);
        return shown;
    };

    Updater updater;
    updater.feedUrl = server.url("/same");
    // The start-up check runs by itself after a second and shows nothing for the same version.
    EXPECT_EQ(seen("pushButton", 1600), QString());
    // Proves that the check really took place, so the missing dialog above means silence and not
    // inactivity.
    EXPECT_EQ(server.requests, 1);
    updater.updateCheck(false);
    updater.updateCheck(false); // dropped: one check runs
    // The same answer that passed unseen at start-up brings up a dialog when the user asked for
    // the check.
    EXPECT_EQ(seen("pushButton", 3000), "NoUpdate");
    QTest::qWait(50);
    // The start-up check made one request and the two calls together made one more.
    EXPECT_EQ(server.requests, 2);

    updater.feedUrl = server.url("/newer");
    // A silent check still shows a dialog when there is something new; silence covers only the
    // other results.
    updater.updateCheck(true);
    EXPECT_EQ(seen("skipVersionButton", 3000), "UpdateAlert");
    QTest::qWait(50);
    // Skipping stores the version string, and the next silent check is measured against this list.
    EXPECT_EQ(QSettings().value("IgnoredVersions").toStringList(), QStringList{"4.1"});
    updater.updateCheck(true);
    EXPECT_EQ(seen("remindMeLaterButton", 800), QString()) << "a skipped version is not offered silently";
    updater.updateCheck(false);
    EXPECT_EQ(seen("remindMeLaterButton", 3000), "UpdateAlert") << "but asked for, it is";
    QTest::qWait(50);
    // Asking again and choosing to be reminded later neither removes the skipped version nor
    // enters it twice.
    EXPECT_EQ(QSettings().value("IgnoredVersions").toStringList(), QStringList{"4.1"});

    // Without a feed address nothing is sent; an untrusted server ends the check silently.
    const int before = server.requests;
    updater.feedUrl.clear();
    updater.updateCheck(false);
    // Looked at right after the call, without waiting: a check that had started would still be
    // busy.
    EXPECT_FALSE(updater.isBusy());
    // Its certificate is not added to the default configuration, which still accepts only the
    // first server's.
    LocalHttps stranger(dir.path(), false);
    // It offers the same newer version, so a client that ignored the certificate would open a
    // dialog and fail the test.
    stranger.answers["/newer"] = server.answers["/newer"];
    updater.feedUrl = stranger.url("/newer");
    updater.updateCheck(false);
    EXPECT_EQ(seen("remindMeLaterButton", 1000), QString());
    EXPECT_FALSE(updater.isBusy());
    // Requests are counted only after decryption, so 0 means that the client gave up during the
    // TLS handshake.
    EXPECT_EQ(stranger.requests, 0);
    EXPECT_EQ(server.requests, before);
}

// Checks which notes are shown, how the texts are put together from the feed and the application's
// name, and what the skip button leaves behind.
TEST(UpdateAlertDialog, ReleaseNotesVersionTextAndSkip)
{
    QCoreApplication::setApplicationName(QStringLiteral("Tornquil"));
    UpdateAlert withUrl;
    withUrl.setAppcast(feed({{"version", "4.2"}, {"descriptions", "<b>notes</b>"}, {"releaseNotesUrls", "https://127.0.0.1:1/n"}}));
    // A notes URL takes the place of the description: nothing listens at this address, and the
    // description does not appear in its stead.
    EXPECT_TRUE(withUrl.findChild<QTextBrowser*>("releaseNotes")->toPlainText().isEmpty());
    UpdateAlert alert;
    alert.setAppcast(feed({{"version", "4.2"}, {"descriptions", "<b>notes</b>"}}));
    // The tags stay visible as characters, so markup from the feed is not interpreted.
    EXPECT_EQ(alert.findChild<QTextBrowser*>("releaseNotes")->toPlainText(), "<b>notes</b>") << "shown as plain text";
    EXPECT_TRUE(alert.findChild<QLabel*>("messageLabel")->text().contains(
        "Tornquil 4.2 is now available - you have 4.0.0.10849 Would you like to download it now?"));
    EXPECT_TRUE(alert.findChild<QLabel*>("headerLabel")->text().contains("A new version of Tornquil is available!"));
    EXPECT_EQ(alert.windowTitle(), "Software Update");
    alert.show();
    QTest::mouseClick(alert.findChild<QPushButton*>("skipVersionButton"), Qt::LeftButton);
    EXPECT_EQ(alert.result(), QDialog::Rejected);
    // This flag sets a skip apart from other ways of closing, as the dialog's result is Rejected
    // here too.
    EXPECT_TRUE(alert.skipVersion());
    // The application name is global to the process and also decides the cache and settings paths,
    // so it is put back for the tests that follow.
    QCoreApplication::setApplicationName(QStringLiteral("UpdaterTests"));
}
