// The browser's rules that need no page: Chromium switches, the local scheme's decoding,
// folder check and MIME types, the cookie words, the page-bridge messages, the style link and
// the input mapping.

#include "libwebview/browser/BrowserApp.h"
#include "libwebview/cookies/BrowserCookie.h"
#include "libwebview/input/InputMapping.h"
#include "libwebview/scheme/LocalSchemePath.h"
#include "libwebview/scripting/PageScripts.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <gtest/gtest.h>

// With the GPU disabled, the two GPU switches are expected only when the command line carries
// neither "--enable-gpu" nor a "--type=" switch; an unrelated switch or a file name changes
// nothing. The autoplay switch is expected in every row.
TEST(BrowserSwitches, GpuAndAutoplaySwitchTable)
{
    const QStringList gpuOff = {"--disable-gpu", "--disable-gpu-compositing",
                                "--autoplay-policy=no-user-gesture-required"};
    const QStringList autoplayOnly = {"--autoplay-policy=no-user-gesture-required"};
    struct Case {
        bool enableGpu;
        QStringList commandLine;
        QStringList expected;
    } cases[] = {
        {false, {}, gpuOff},
        {false, {"--enable-gpu"}, autoplayOnly},
        {false, {"--type=renderer"}, autoplayOnly},
        {false, {"--other", "file.tqp"}, gpuOff},
        {true, {}, autoplayOnly},
        {true, {"--enable-gpu"}, autoplayOnly},
    };
    for (const Case& c : cases) {
        // The trace names the row by its command line, with " gpu" added because the same command
        // line occurs with both settings.
        SCOPED_TRACE(c.commandLine.join(' ').toStdString() + (c.enableGpu ? " gpu" : ""));
        EXPECT_EQ(BrowserApp(c.enableGpu).commandLineSwitches(c.commandLine), c.expected);
    }
    // Flags already present stay in front and the switches follow, joined by single spaces. A text
    // of blanks counts as empty, so the result has no leading space.
    EXPECT_EQ(BrowserApp::chromiumFlags("--foo", {"--a", "--b"}), "--foo --a --b");
    EXPECT_EQ(BrowserApp::chromiumFlags("  ", {"--a"}), "--a");
}

// Besides plain escapes, the rows hold the cases that must pass through unchanged: an escaped
// slash in either letter case, digits that are not hexadecimal ("%zz") and an escape cut off by
// the end. "%C3%A9" shows that bytes are gathered first and read as UTF-8 afterwards, two escapes
// making one character.
TEST(LocalScheme, DecodingTable)
{
    struct Case {
        const char* encoded;
        const char* decoded;
    } cases[] = {
        {"/pages/a%20b.html", "/pages/a b.html"}, {"/pages/a%2Fb.html", "/pages/a%2Fb.html"},
        {"/pages/a%2fb.html", "/pages/a%2fb.html"}, {"/caf%C3%A9.html", "/caf\xC3\xA9.html"},
        {"/100%25.html", "/100%.html"},            {"/bad%zz.html", "/bad%zz.html"},
        {"/end%2", "/end%2"},                       {"/q%3Fx%23y", "/q?x#y"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalSchemePath::decode(c.encoded), QString::fromUtf8(c.decoded)) << c.encoded;
}

// The served folder is a subfolder of the temporary one, so "secret.txt" exists but lies outside
// the root. An empty result for it therefore comes from the folder check and not from a missing
// file.
TEST(LocalScheme, OnlyFilesBelowTheServedFolder)
{
    QTemporaryDir dir;
    const QString root = dir.filePath("served");
    ASSERT_TRUE(QDir().mkpath(root + "/site.old"));
    auto touch = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
    };
    ASSERT_TRUE(touch(root + "/a b.html"));
    ASSERT_TRUE(touch(root + "/site.old/index"));
    // The file's name really contains the three characters "%2F", matching what decode() leaves in
    // a path; resolve() must not take them for a separator.
    ASSERT_TRUE(touch(root + "/a%2Fb.html"));
    ASSERT_TRUE(touch(dir.filePath("secret.txt")));
    // Two links tell the rule apart: this one sits in the served folder but leads out and is
    // refused, while the next one leads to a file inside and is accepted.
    ASSERT_TRUE(QFile::link(dir.filePath("secret.txt"), root + "/inside-link.txt"));
    ASSERT_TRUE(QFile::link(root + "/a b.html", root + "/good-link.html"));
    // Expected paths start from the canonical root because resolve() returns canonical paths, and
    // the temporary folder may itself be reached through a link.
    const QString base = QFileInfo(root).canonicalFilePath();
    // "/good-link.html" yields the path of its target, "a b.html", not of the link. A folder
    // ("/site.old", "/") is refused like a missing file, since only regular files count.
    struct Case {
        const char* path;
        QString expected;
    } cases[] = {
        {"/a b.html", base + "/a b.html"},
        {"/site.old/index", base + "/site.old/index"},
        {"/a%2Fb.html", base + "/a%2Fb.html"},
        {"/good-link.html", base + "/a b.html"},
        {"/../secret.txt", QString()},
        {"/site.old/../../secret.txt", QString()},
        {"/inside-link.txt", QString()},
        {"/missing.html", QString()},
        {"/site.old", QString()},
        {"", QString()},
        {"/", QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LocalSchemePath::resolve(root, c.path), c.expected) << c.path;
    // A root that does not exist has an empty canonical path, so nothing can be resolved below it.
    EXPECT_EQ(LocalSchemePath::resolve(dir.filePath("none"), "/a b.html"), QString());
}

// "/site.old/index" shows that the last dot of the whole path counts, even one in a folder name:
// the extension is "old/index", and the slash in it leaves the MIME type empty. The same happens
// to "/noext", where the whole path is the extension.
TEST(LocalScheme, ExtensionAndMimeTable)
{
    const QMimeDatabase db;
    // The expected names are asked of the same database rather than written out, so the table
    // holds with whatever MIME data is installed. Matching by extension alone means that no "x."
    // file has to exist.
    auto type = [&](const char* name) { return db.mimeTypeForFile(QString("x.") + name, QMimeDatabase::MatchExtension).name(); };
    struct Case {
        const char* path;
        const char* extension;
        QString mime;
    } cases[] = {
        {"/f/font.woff2", "woff", type("woff")},
        {"/f/font.WOFF2", "woff2", type("woff2")},
        {"/p/INDEX.HTML", "html", type("html")},
        {"/p/style.css", "css", type("css")},
        {"/p/app.js", "js", type("js")},
        {"/p/pic.PNG", "png", type("png")},
        {"/site.old/index", "old/index", QString()},
        {"/noext", "/noext", QString()},
        {"/p/data.unknownext", "unknownext", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LocalSchemePath::extension(c.path), c.extension);
        EXPECT_EQ(LocalSchemePath::mimeType(c.path), c.mime);
    }
    // Guards the first two rows: if both extensions had one MIME type, those rows could not show
    // that only the lower-case "woff2" is read as "woff".
    EXPECT_NE(type("woff"), type("woff2"));
}

// A word matches anywhere in the domain, and one matching word out of several is enough, as with
// "news" and "shop". The result of visit() is compared with whether the cookie is to be deleted.
TEST(BrowserCookieWords, WordTable)
{
    struct Case {
        QList<QString> words;
        const char* domain;
        bool deleted;
    } cases[] = {
        {{"shop"}, ".shop.localhost", true},
        {{"shop"}, "www.shop.localhost", true},
        {{"shop"}, "workshops.localhost", true}, // part of a longer label
        {{"shop"}, "news.localhost", false},
        {{"SHOP"}, ".shop.localhost", true},     // lower-cased word
        {{"shop"}, ".SHOP.localhost", false},    // the domain is not lower-cased
        {{"news", "shop"}, ".shop.localhost", true},
        {{""}, "anything.localhost", true},      // an empty word matches all
        {{}, "anything.localhost", false},       // an empty list none
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserCookie(c.words).visit(c.domain), c.deleted) << c.domain << " " << c.words.join(',').toStdString();

    // Matching a domain to a host is stricter than the word search above: it keeps to whole
    // labels, so "shop.localhost" does not cover "workshop.localhost". A leading dot in the domain
    // makes no difference to the match.
    EXPECT_TRUE(BrowserCookie::domainMatchesHost(".shop.localhost", "www.shop.localhost"));
    EXPECT_TRUE(BrowserCookie::domainMatchesHost("shop.localhost", "shop.localhost"));
    EXPECT_FALSE(BrowserCookie::domainMatchesHost("shop.localhost", "workshop.localhost"));
}

// Names differing only in letter case are not claimed. "DispatchJSEvent" is the one row that is
// claimed and still has no script, so the two results are checked separately.
TEST(PageBridge, MessageTable)
{
    struct Case {
        const char* name;
        QVariantList arguments;
        bool claimed;
        const char* scriptHas;
    } cases[] = {
        {"Visibility", {true}, true, "obsstudio.onVisibilityChange(true)"},
        {"Visibility", {false}, true, "obsstudio.onVisibilityChange(false)"},
        {"Active", {true}, true, "obsstudio.onActiveChange(true)"},
        {"DispatchJSEvent", {"x", "{}"}, true, ""},
        {"executeCallback", {2, "scene 'a'"}, true, "m[2]"},
        {"visibility", {true}, false, ""},
        {"ACTIVE", {true}, false, ""},
        {"getCurrentScene", {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PageScripts::Message m = PageScripts::message(c.name, c.arguments);
        EXPECT_EQ(m.claimed, c.claimed);
        // Every string contains the empty one, so a row without expected text needs its own check
        // that the script is empty.
        if (*c.scriptHas)
            EXPECT_TRUE(m.script.contains(c.scriptHas)) << m.script.toStdString();
        else
            EXPECT_TRUE(m.script.isEmpty()) << m.script.toStdString();
    }
    // An empty style text still gives a complete address, which simply ends after the comma, and a
    // complete script around it.
    EXPECT_EQ(PageScripts::styleAddress(QString()), "data:text/css;charset=utf-8;base64,");
    EXPECT_EQ(PageScripts::styleLinkScript(QString()),
              "var link = document.createElement('link');link.setAttribute('rel', 'stylesheet');"
              "link.setAttribute('type', 'text/css');link.setAttribute('href', "
              "'data:text/css;charset=utf-8;base64,');document.getElementsByTagName('head')[0].appendChild(link);");
}

// Checks the translation from Qt input to browser input: buttons, key flags, positions, wheel
// steps and the events passed on to a page.
TEST(BrowserInput, MappingTable)
{
    // The held buttons decide, not the button that caused the event: middle pressed with right
    // held gives right. With nothing held the answer is left.
    struct Button {
        Qt::MouseButton button;
        Qt::MouseButtons held;
        MouseButtonType type;
    } buttons[] = {
        {Qt::LeftButton, Qt::LeftButton, MBT_LEFT},      {Qt::RightButton, Qt::RightButton, MBT_RIGHT},
        {Qt::MiddleButton, Qt::MiddleButton, MBT_MIDDLE}, {Qt::NoButton, Qt::MiddleButton, MBT_MIDDLE},
        {Qt::MiddleButton, Qt::RightButton, MBT_RIGHT},   {Qt::NoButton, Qt::NoButton, MBT_LEFT},
    };
    for (const Button& b : buttons) {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(1, 1), b.button, b.held, Qt::NoModifier);
        EXPECT_EQ(getMouseButtons(&event), b.type) << int(b.button) << " " << int(b.held);
    }
    // The flag follows the event's own key: Control without any modifier sets its flag, while A
    // with Shift held sets none.
    struct Key {
        int key;
        Qt::KeyboardModifiers held;
        int flags;
    } keys[] = {{Qt::Key_Shift, Qt::ShiftModifier, EVENTFLAG_SHIFT_DOWN},
                {Qt::Key_Control, Qt::NoModifier, EVENTFLAG_CONTROL_DOWN},
                {Qt::Key_Alt, Qt::NoModifier, EVENTFLAG_ALT_DOWN},
                {Qt::Key_Meta, Qt::NoModifier, 0},
                {Qt::Key_A, Qt::ShiftModifier, 0}}; // the keyboard state is not consulted
    for (const Key& k : keys) {
        QKeyEvent event(QEvent::KeyPress, k.key, k.held);
        EXPECT_EQ(getKeyModifiers(&event), k.flags) << k.key;
    }
    // A click position is rounded, a wheel position truncated: 10.5 becomes 11 here and 10 below.
    // A negative half goes up, -2.5 to -2.
    EXPECT_EQ(clickPosition({10.5, 20.4}), QPoint(11, 20));
    EXPECT_EQ(wheelPosition({10.5, 20.4}), QPoint(10, 20));
    EXPECT_EQ(clickPosition({-2.5, 0}), QPoint(-2, 0));
    // Half the wheel delta in whole pixels: 120 gives 60, and 1 gives 0, so the smallest step is
    // lost.
    EXPECT_EQ(wheelPixels(120), 60);
    EXPECT_EQ(wheelPixels(60), 30);
    EXPECT_EQ(wheelPixels(-120), -60);
    EXPECT_EQ(wheelPixels(1), 0);
    EXPECT_EQ(heldButtonFlags(Qt::LeftButton | Qt::RightButton), EVENTFLAG_LEFT_MOUSE_BUTTON | EVENTFLAG_RIGHT_MOUSE_BUTTON);
    // A right-button click sends nothing, a right-button drag still moves.
    EXPECT_EQ(pageMouseEvent({MouseAction::Press, {1, 1}, Qt::RightButton, Qt::RightButton}), nullptr);
    EXPECT_EQ(pageMouseEvent({MouseAction::DoubleClick, {1, 1}, Qt::RightButton, Qt::RightButton}), nullptr);
    // A move has no button of its own; the held right button has to survive in buttons(), or the
    // page would see a plain move instead of a drag.
    auto drag = pageMouseEvent({MouseAction::Move, {1, 1}, Qt::NoButton, Qt::RightButton});
    ASSERT_NE(drag, nullptr);
    EXPECT_EQ(static_cast<QMouseEvent*>(drag.get())->buttons(), Qt::RightButton);
    // The counterpart to the refused right double click: the left one must arrive as a double
    // click and not as a second press.
    auto dbl = pageMouseEvent({MouseAction::DoubleClick, {1, 1}, Qt::LeftButton, Qt::LeftButton});
    ASSERT_NE(dbl, nullptr);
    EXPECT_EQ(dbl->type(), QEvent::MouseButtonDblClick);
}
