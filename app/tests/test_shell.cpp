// The program's shell services: the update feed address (encoded, HTTPS only, no machine
// identifiers), the translation chosen by the stored or the system language, the settings XML,
// the file-open event and the rectangle helper.
#include "app/shell/Translation.h"
#include "app/shell/Utility.h"
#include "app/shell/XmlSettings.h"
#include "app/tests/AppTestSupport.h"
#include "app/updater/UpdateFeed.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QSettings>
#include <QTranslator>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

// The sample values hold characters that a URL cannot carry raw. The `&` matters most: unencoded,
// it would end the meta item at "Intel "Core" i7 " and turn the rest into a query item of its own,
// so the JSON read back below would be cut short.
TEST(UpdateFeedTest, TheQueryIsEncodedAndCarriesNoMachineIdentifiers)
{
    const QJsonObject meta{{"osversion", "Debian GNU/Linux 12 (bookworm)"}, {"cpu", "Intel \"Core\" i7 & more"},
                           {"machine", "line1\nline2"}, {"version", "4.0.0.10849"}};
    const QString address = UpdateFeed::address("https://updates.example.org/feed", "Tornquil", meta);
    ASSERT_FALSE(address.isEmpty());
    // Strict parsing keeps QUrl from repairing stray characters; in its tolerant default an
    // address with raw blanks could still pass as valid.
    const QUrl url(address, QUrl::StrictMode);
    ASSERT_TRUE(url.isValid()) << qPrintable(address);
    EXPECT_FALSE(address.contains(' '));
    EXPECT_FALSE(address.contains('"'));
    EXPECT_FALSE(address.contains('\n'));
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(url.path(), "/feed/app.update");
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue("product", QUrl::FullyDecoded), "Tornquil");
    EXPECT_EQ(query.queryItemValue("platform"), "linux");
    // The value has to be fully decoded before parsing, since QUrlQuery by default leaves some
    // percent codes in place. Text that does not parse gives an empty object, so damage shows up
    // as an inequality here.
    const QJsonObject back = QJsonDocument::fromJson(query.queryItemValue("meta", QUrl::FullyDecoded).toUtf8()).object();
    EXPECT_EQ(back, meta) << "the description survives the round trip";
    const QJsonObject described = UpdateFeed::machineDescription();
    EXPECT_FALSE(described.contains("localip"));
    EXPECT_FALSE(described.contains("systemuuid"));

    // Refused in turn: no address, plain HTTP, another scheme, no scheme, and HTTPS without a
    // host. A refusal is an empty string, so callers have to test for that before they use the
    // address.
    const char* refused[] = {"", "http://updates.example.org", "ftp://x", "not a url", "https://"};
    for (const char* host : refused)
        EXPECT_TRUE(UpdateFeed::address(host, "Tornquil", meta).isEmpty()) << host;
    EXPECT_TRUE(UpdateFeed::configuredHost().isEmpty()) << "test builds check for nothing";
}

TEST(TranslationTest, AStoredLanguageNameChoosesItsFileAndEnglishNeedsNone)
{
    // Declared before the settings so that it outlives them: QSettings writes its unsaved values
    // when it is destroyed.
    apptest::TempHome home;
    QSettings settings;
    // The setting holds the language's own name for itself, not a code such as de_DE, so the test
    // asks QLocale for that name too.
    const QString german = QLocale(QStringLiteral("de_DE")).nativeLanguageName();
    settings.setValue("locale", german);
    QTranslator* translator = Translation::install(QCoreApplication::instance(), settings);
    ASSERT_NE(translator, nullptr);
    EXPECT_EQ(settings.value("locale").toString(), german);
    EXPECT_EQ(QCoreApplication::translate("ProjectDialog", "Open"), QString(QChar(0x00D6)) + "ffnen");
    // The German translator must be gone before the English half, or "Open" would still come back
    // in German there. The test both removes and deletes what install() returned.
    QCoreApplication::removeTranslator(translator);
    delete translator;

    // The source strings are English already, so null means that no translator is needed, not that
    // something failed.
    settings.setValue("locale", QLocale(QLocale::English).nativeLanguageName());
    EXPECT_EQ(Translation::install(QCoreApplication::instance(), settings), nullptr);
    EXPECT_EQ(QCoreApplication::translate("ProjectDialog", "Open"), "Open");
}

TEST(XmlSettingsTest, NestedKeysRoundTripAndBrokenXmlFails)
{
    // A slash in a key is a level of nesting: a/b and a/c become one <a> element holding <b> and
    // <c>, while d stands directly under the root.
    const QMap<QString, QVariant> map{{"a/b", "1"}, {"a/c", "two"}, {"d", "3"}, {"e/f/g", "deep"}};
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(writeXmlFile(buffer, map));
    const QByteArray xml = buffer.data();
    EXPECT_TRUE(xml.contains("<Settings>"));
    EXPECT_TRUE(xml.contains("<b>1</b>"));
    EXPECT_EQ(xml.count("<a>"), 1) << "shared leading parts are written once";
    // Writing leaves the buffer's position at its end; without going back the reader would find
    // nothing.
    buffer.seek(0);
    QMap<QString, QVariant> read;
    ASSERT_TRUE(readXmlFile(buffer, read));
    EXPECT_EQ(read, map);

    QBuffer broken;
    // The closing tag does not match the open <a>. The data is set before open() because QBuffer
    // ignores setData() while it is open.
    broken.setData("<Settings><a>1</b></Settings>");
    broken.open(QIODevice::ReadOnly);
    QMap<QString, QVariant> none;
    EXPECT_FALSE(readXmlFile(broken, none));
}

TEST(UtilityTest, RectangleCornersAndFlip)
{
    // The array takes four corners as x, y pairs, clockwise from the top left. The rectangle is x
    // 1, y 2, width 3, height 4, so its right side is 4 and its bottom 6.
    float out[8];
    Utility::addRectToArray(QRectF(1, 2, 3, 4), out, false);
    const float straight[8] = {1, 2, 4, 2, 4, 6, 1, 6};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], straight[i]) << i;
    // Flipping swaps top and bottom (2 and 6) and leaves the x values in their order, so the first
    // corner goes from (1, 2) to (1, 6).
    Utility::addRectToArray(QRectF(1, 2, 3, 4), out, true);
    const float flipped[8] = {1, 6, 4, 6, 4, 2, 1, 2};
    for (int i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], flipped[i]) << i;
    EXPECT_TRUE(Utility::styleSheet().contains("QScrollBar:horizontal"));
}

#include "app/common/SharedTables.h"

TEST(SharedTablesTest, ExtensionListsSplitAtBlanksOnly)
{
    EXPECT_EQ(VideoFileExtensionList.size(), 54);
    EXPECT_EQ(AudioFileExtensionList.size(), 19);
    EXPECT_EQ(ImageFileExtensionList.size(), 9);
    // 54 + 19 + 9 = 82: the joined list keeps every entry of the three, so a change to one list
    // changes this count too.
    EXPECT_EQ(MediaFileExtensionList.size(), 82);
    EXPECT_FALSE(MediaFileExtensionList.contains(QString()));
    // The hyphen belongs to the extension; splitting at anything but blanks would break this entry
    // in two.
    EXPECT_TRUE(VideoFileExtensionList.contains("dvr-ms"));
    EXPECT_TRUE(VideoFileExtensionList.contains("3gp") && VideoFileExtensionList.contains("3gpp"));
    const QString suffix = QString("MP2").toLower();
    EXPECT_TRUE(AudioFileExtensionList.contains(suffix));
    EXPECT_FALSE(VideoFileExtensionList.contains(suffix)) << "mp2v is the video one";
    EXPECT_EQ(MediaFileExtensionList.first(), "avi");
    EXPECT_EQ(MediaFileExtensionList.last(), "webp");
    // These names are found by position, so an entry put in earlier in a table shifts the ones
    // after it.
    EXPECT_EQ(StudioKindNames[2], "VirtualStudio");
    EXPECT_EQ(ValueTypeNames[6], "Mouse");
}

#include "app/shell/Application.h"

#include <QFileOpenEvent>

TEST(ApplicationTest, TheLatestFileOpenEventGivesThePath)
{
    QString path;
    QFileOpenEvent first(QStringLiteral("/shows/a.tqprj"));
    QFileOpenEvent second(QStringLiteral("/shows/b.tqprj"));
    QEvent other(QEvent::Show);
    EXPECT_TRUE(Application::takeFileOpen(&first, path));
    EXPECT_TRUE(Application::takeFileOpen(&second, path));
    // An event of another kind is turned down and must leave path as it was, so the second file's
    // path is still there afterwards.
    EXPECT_FALSE(Application::takeFileOpen(&other, path));
    EXPECT_EQ(path, "/shows/b.tqprj");
}
