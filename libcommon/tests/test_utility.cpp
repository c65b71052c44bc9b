#include "libcommon/constants/SharedConstants.h"
#include "libcommon/util/Utility.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

} // namespace

// --- fitting -----------------------------------------------------------------------------------

TEST(UtilityFit, CalculateDimensionsTable)
{
    struct Case {
        QRect target;
        QSize source;
        QRect expected;
    };
    const std::vector<Case> cases = {
        {QRect(0, 0, 1920, 1080), QSize(720, 576), QRect(285, 0, 1350, 1080)},   // pillarbox
        {QRect(0, 0, 1280, 720), QSize(1920, 800), QRect(0, 93, 1280, 534)},     // letterbox, odd raised
        {QRect(0, 0, 1279, 720), QSize(1920, 1080), QRect(0, 0, 1280, 720)},     // overshoots by one
        {QRect(10, 20, 640, 360), QSize(1080, 1920), QRect(229, 20, 202, 360)},  // offset target
        {QRect(0, 0, 1920, 1080), QSize(1280, 720), QRect(0, 0, 1920, 1080)},    // same ratio
        {QRect(100, 50, 640, 360), QSize(1920, 1080), QRect(100, 50, 640, 360)}, // same ratio, offset
        {QRect(0, 0, 1, 1), QSize(1, 1), QRect(0, 0, 2, 2)},                     // tiny, raised to even
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utility::calculateDimensions(c.target, c.source), c.expected)
            << "target " << c.target.width() << "x" << c.target.height() << " source "
            << c.source.width() << "x" << c.source.height();
}

TEST(UtilityFit, EmptySourceOrTargetGivesEmptyRectangle)
{
    struct Case {
        QRect target;
        QSize source;
    };
    const std::vector<Case> cases = {
        {QRect(0, 0, 1920, 1080), QSize(0, 0)},  {QRect(0, 0, 1920, 1080), QSize(0, 1080)},
        {QRect(0, 0, 1920, 1080), QSize(1920, 0)}, {QRect(0, 0, 1920, 1080), QSize(-4, 3)},
        {QRect(0, 0, 1920, 1080), QSize()},      {QRect(), QSize(1920, 1080)},
        {QRect(5, 5, 0, 100), QSize(1920, 1080)},
    };
    for (const Case& c : cases) {
        const QRect r = Utility::calculateDimensions(c.target, c.source);
        EXPECT_TRUE(r.isEmpty()) << c.source.width() << "x" << c.source.height();
        EXPECT_EQ(r.width() * r.height(), 0);
    }
}

TEST(UtilityFit, CalculateSizeNeverEnlarges)
{
    struct Case {
        QSize bounds, source, expected;
    };
    const std::vector<Case> cases = {
        {{1920, 1080}, {1280, 720}, {1280, 720}},
        {{1280, 720}, {1920, 1080}, {1280, 720}},
        {{1000, 1000}, {1920, 1080}, {1000, 562}},
        {{1280, 720}, {1280, 720}, {1280, 720}},  // exact fit unchanged
        {{1280, 720}, {1281, 720}, {1280, 720}},  // one pixel too wide: fitted
        {{100, 100}, {50, 200}, {26, 100}},       // too high: 50 * 0.5 = 25 -> even 26
        {{100, 100}, {0, 0}, {0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utility::calculateSize(c.bounds, c.source), c.expected)
            << c.bounds.width() << "x" << c.bounds.height() << " / " << c.source.width() << "x"
            << c.source.height();
}

TEST(UtilityFit, AspectRatio)
{
    EXPECT_DOUBLE_EQ(Utility::aspectRatio(QSize(1920, 1080)), 1920.0 / 1080.0);
    EXPECT_DOUBLE_EQ(Utility::aspectRatio(QSize(720, 576)), 1.25);
    EXPECT_DOUBLE_EQ(Utility::aspectRatio(QSize(0, 576)), 0.0);
    EXPECT_DOUBLE_EQ(Utility::aspectRatio(QSize(1920, 0)), 0.0);
}

// --- frame sizes -------------------------------------------------------------------------------

TEST(UtilityBufferSize, EveryPixelFormat)
{
    const int w = 1920, h = 1080;
    std::vector<int> expected(EnumType::ColorSpaceCount, 0);
    for (int f : {1, 6, 7})
        expected[f] = w * h * 3 / 2;
    for (int f : {3, 11, 12})
        expected[f] = w * h * 2;
    for (int f : {13, 17})
        expected[f] = w * h * 3;
    for (int f = 18; f <= 23; ++f)
        expected[f] = w * h * 4;
    for (int f = 0; f < EnumType::ColorSpaceCount; ++f)
        EXPECT_EQ(Utility::calculateBufferSize(w, h, f), expected[f])
            << PixelFormatNames[f].toStdString();

    EXPECT_EQ(Utility::calculateBufferSize(1920, 1080, EnumType::NV12), 3110400);
    EXPECT_EQ(Utility::calculateBufferSize(1920, 1080, EnumType::BGR24), 0);
    EXPECT_EQ(Utility::calculateBufferSize(1920, 1080, EnumType::RGB24), 1920 * 1080 * 3);
}

TEST(UtilityBufferSize, OddSizesUnknownFormatsAndOverflow)
{
    struct Case {
        int w, h, format, expected;
    };
    const std::vector<Case> cases = {
        {641, 1, EnumType::YUV420P, 961}, // truncating division
        {641, 361, EnumType::YV12, 641 * 361 * 3 / 2},
        {0, 1080, EnumType::RGBA, 0},
        {1920, 1080, -1, 0},
        {1920, 1080, 28, 0},
        {-1920, 1080, EnumType::RGBA, 0},
        {100000, 100000, EnumType::RGBA, 0}, // beyond the int range
        {23170, 23170, EnumType::RGBA, 23170 * 23170 * 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utility::calculateBufferSize(c.w, c.h, c.format), c.expected)
            << c.w << "x" << c.h << " format " << c.format;
}

// --- text --------------------------------------------------------------------------------------

TEST(UtilityText, MaxTextLength)
{
    QFont font;
    font.setPixelSize(14);
    const QFontMetrics metrics(font);
    EXPECT_EQ(Utility::maxTextLength(font, {}), 0);
    const QStringList texts = {"a", "a much longer text", "mid text"};
    const int longest = metrics.horizontalAdvance("a much longer text");
    EXPECT_GT(longest, metrics.horizontalAdvance("mid text"));
    EXPECT_EQ(Utility::maxTextLength(font, texts), longest);
    EXPECT_EQ(Utility::maxTextLength(font, {"", ""}), 0);
}

TEST(UtilityText, CompareScoreString)
{
    struct Case {
        const char* text;
        const char* words;
        double expected;
    };
    const std::vector<Case> cases = {
        {"red green blue", "green yellow", 50.0},
        {"red green blue", "green green", 0.0},
        {"red green blue", "yellow", 100.0},
        {"red green blue", "Green", 100.0},                // case-sensitive
        {"  red\tgreen\n blue ", " blue  red  ", 0.0},      // runs of white space
        {"red green blue", "red x y", (1.0 - 1.0 / 3.0) * 100.0},
        {"", "red", 100.0},
        {"red", "", 100.0},                                 // no words to find
        {"red", "  \t ", 100.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(Utility::compareScoreString(c.text, c.words), c.expected)
            << "'" << c.text << "' / '" << c.words << "'";
}

// --- recursive copy ----------------------------------------------------------------------------

TEST(UtilityCopy, CopiesTreeWithHiddenEntries)
{
    auto dir = tqtest::scratchDir();
    const QString src = dir->path() + "/src";
    ASSERT_TRUE(QDir().mkpath(src + "/sub/deeper"));
    ASSERT_TRUE(QDir().mkpath(src + "/.hidden"));
    ASSERT_TRUE(writeFile(src + "/a.txt", "alpha"));
    ASSERT_TRUE(writeFile(src + "/.dot", "dot"));
    ASSERT_TRUE(writeFile(src + "/sub/b.bin", QByteArray("\0\1\2", 3)));
    ASSERT_TRUE(writeFile(src + "/sub/deeper/c.txt", "gamma"));
    ASSERT_TRUE(writeFile(src + "/.hidden/h.txt", "h"));

    const QString dst = dir->path() + "/dst";
    ASSERT_TRUE(Utility::copyRecursively(src, dst));
    const std::vector<std::pair<QString, QByteArray>> files = {
        {"a.txt", "alpha"}, {".dot", "dot"}, {"sub/b.bin", QByteArray("\0\1\2", 3)},
        {"sub/deeper/c.txt", "gamma"}, {".hidden/h.txt", "h"}};
    for (const auto& f : files)
        EXPECT_EQ(readAll(dst + "/" + f.first), f.second) << f.first.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dst + "/a.txt.part"));

    // Copying again over the existing tree replaces the files.
    ASSERT_TRUE(writeFile(src + "/a.txt", "alpha 2"));
    ASSERT_TRUE(Utility::copyRecursively(src, dst));
    EXPECT_EQ(readAll(dst + "/a.txt"), "alpha 2");
    EXPECT_FALSE(QFileInfo::exists(dst + "/a.txt.part"));
}

TEST(UtilityCopy, FailedCopyKeepsTheOldFile)
{
    auto dir = tqtest::scratchDir();
    const QString src = dir->path() + "/new.txt";
    const QString dst = dir->path() + "/old.txt";
    ASSERT_TRUE(writeFile(src, "new contents"));
    ASSERT_TRUE(writeFile(dst, "old contents"));
    // A folder in the way of the temporary copy makes the copy fail (also when run as root).
    ASSERT_TRUE(QDir().mkpath(dst + ".part/blocker"));

    tqtest::LogCapture log;
    EXPECT_FALSE(Utility::copyRecursively(src, dst));
    EXPECT_EQ(readAll(dst), "old contents");
    EXPECT_TRUE(log.has(QtDebugMsg, "QFile::copy = false"));

    // The same inside a folder copy: the folder copy fails and the old file stays.
    const QString srcDir = dir->path() + "/tree";
    const QString dstDir = dir->path() + "/treecopy";
    ASSERT_TRUE(QDir().mkpath(srcDir));
    ASSERT_TRUE(QDir().mkpath(dstDir + "/f.txt.part/blocker"));
    ASSERT_TRUE(writeFile(srcDir + "/f.txt", "new"));
    ASSERT_TRUE(writeFile(dstDir + "/f.txt", "old"));
    EXPECT_FALSE(Utility::copyRecursively(srcDir, dstDir));
    EXPECT_EQ(readAll(dstDir + "/f.txt"), "old");
    EXPECT_TRUE(log.has(QtDebugMsg, "faild copyRecursively..."));
}

TEST(UtilityCopy, DestinationInsideSourceIsRefused)
{
    auto dir = tqtest::scratchDir();
    const QString src = dir->path() + "/src";
    ASSERT_TRUE(QDir().mkpath(src + "/sub"));
    ASSERT_TRUE(writeFile(src + "/a.txt", "a"));
    ASSERT_TRUE(QFile::link(src, dir->path() + "/alias"));

    const std::vector<QString> destinations = {
        src,                                 // the source itself
        src + "/copy",                       // a new folder inside
        src + "/sub/deeper/copy",            // deeper, parents missing
        src + "/sub/../copy2",               // inside after cleaning
        dir->path() + "/alias/copy",         // through a symbolic link
    };
    for (const QString& dst : destinations) {
        tqtest::LogCapture log;
        EXPECT_FALSE(Utility::copyRecursively(src, dst)) << dst.toStdString();
        EXPECT_TRUE(log.has(QtCriticalMsg, "inside")) << dst.toStdString();
    }
    const QStringList entries = QDir(src).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(entries, (QStringList{"a.txt", "sub"}));
    EXPECT_TRUE(QDir(src + "/sub").isEmpty());

    // A sibling whose name merely starts with the source's name is not inside it.
    EXPECT_TRUE(Utility::copyRecursively(src, src + "-copy"));
    EXPECT_EQ(readAll(src + "-copy/a.txt"), "a");
}

TEST(UtilityCopy, FailedFolderCreationStopsTheCopy)
{
    auto dir = tqtest::scratchDir();
    const QString src = dir->path() + "/src";
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(writeFile(src + "/a.txt", "a"));

    // The destination's parent is missing, or the destination is a file.
    ASSERT_TRUE(writeFile(dir->path() + "/plain", "file"));
    const std::vector<QString> destinations = {dir->path() + "/missing/parent/out",
                                               dir->path() + "/plain"};
    for (const QString& dst : destinations) {
        tqtest::LogCapture log;
        EXPECT_FALSE(Utility::copyRecursively(src, dst)) << dst.toStdString();
        EXPECT_TRUE(log.has(QtCriticalMsg, "cannot create the folder"));
    }
    EXPECT_FALSE(QFileInfo::exists(dir->path() + "/missing"));
    EXPECT_EQ(readAll(dir->path() + "/plain"), "file");
}

TEST(UtilityCopy, MissingSourceAndSymbolicLinks)
{
    auto dir = tqtest::scratchDir();
    {
        tqtest::LogCapture log;
        EXPECT_TRUE(Utility::copyRecursively(dir->path() + "/nothing", dir->path() + "/out"));
        EXPECT_FALSE(QFileInfo::exists(dir->path() + "/out"));
        EXPECT_TRUE(log.has(QtCriticalMsg, "does not exist"));
        EXPECT_TRUE(log.has(QtDebugMsg, "src"));
        EXPECT_TRUE(log.has(QtDebugMsg, "dst"));
    }
    ASSERT_TRUE(writeFile(dir->path() + "/target.txt", "t"));
    ASSERT_TRUE(QFile::link(dir->path() + "/target.txt", dir->path() + "/link.txt"));
    EXPECT_TRUE(Utility::copyRecursively(dir->path() + "/link.txt", dir->path() + "/linkcopy"));
    EXPECT_FALSE(QFileInfo::exists(dir->path() + "/linkcopy"));

    // Links inside a copied folder are left out too.
    const QString src = dir->path() + "/tree";
    ASSERT_TRUE(QDir().mkpath(src));
    ASSERT_TRUE(writeFile(src + "/real.txt", "r"));
    ASSERT_TRUE(QFile::link(src + "/real.txt", src + "/alias.txt"));
    ASSERT_TRUE(Utility::copyRecursively(src, dir->path() + "/treecopy"));
    EXPECT_EQ(readAll(dir->path() + "/treecopy/real.txt"), "r");
    EXPECT_FALSE(QFileInfo(dir->path() + "/treecopy/alias.txt").exists());
    EXPECT_FALSE(QFileInfo(dir->path() + "/treecopy/alias.txt").isSymLink());
}

// --- kernel source to C string -----------------------------------------------------------------

namespace {

// Concatenates the C string literals of a generated declaration, undoing the escapes.
bool decodeLiterals(const QByteArray& source, QByteArray* decoded)
{
    decoded->clear();
    const int eq = source.indexOf('=');
    if (eq < 0)
        return false;
    bool inString = false;
    for (int i = eq + 1; i < source.size(); ++i) {
        const char c = source[i];
        if (!inString) {
            if (c == '"')
                inString = true;
            else if (c == ';')
                return true;
            else if (c != ' ' && c != '\\' && c != '\n')
                return false;
            continue;
        }
        if (c == '"') {
            inString = false;
        } else if (c == '\\') {
            if (++i >= source.size())
                return false;
            const char e = source[i];
            if (e == 'n')
                decoded->append('\n');
            else if (e == '"' || e == '\\')
                decoded->append(e);
            else
                return false;
        } else if (c == '\n') {
            return false; // a raw line feed inside a literal does not compile
        } else {
            decoded->append(c);
        }
    }
    return false;
}

bool convert(const QString& name, const QString& out, const QString& in)
{
    return Utility::ConvertCLFileToArray(name.toLocal8Bit().constData(), out.toLocal8Bit().constData(),
                                         in.toLocal8Bit().constData());
}

} // namespace

TEST(UtilityKernelText, WritesTheDocumentedLines)
{
    auto dir = tqtest::scratchDir();
    const QString in = dir->path() + "/k.cl", out = dir->path() + "/k.h";
    struct Case {
        QByteArray input;
        QByteArray expected;
    };
    const QByteArray header = "static const char *kernel = \"\\n\" \\\n";
    const std::vector<Case> cases = {
        {"a\n\nb\n", header + "\"a \\n\" \\\n\" \\n\" \\\n\"b\\n\";\n"},
        {"a\n\nb", header + "\"a \\n\" \\\n\" \\n\" \\\n\"b\\n\";\n"},     // no final line feed
        {"a\r\nb\r\n", header + "\"a \\n\" \\\n\"b\\n\";\n"},              // carriage returns dropped
        {"", header},                                                     // header only
        {"only", header + "\"only\\n\";\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeFile(in, c.input));
        ASSERT_TRUE(convert("kernel", out, in));
        EXPECT_EQ(readAll(out), c.expected) << c.input.toStdString();
    }
}

TEST(UtilityKernelText, QuotesAndBackslashesAreEscaped)
{
    auto dir = tqtest::scratchDir();
    const QString in = dir->path() + "/k.cl", out = dir->path() + "/k.h";
    const QList<QByteArray> lines = {
        "#define MUL(a, b) \\",
        "    ((a) * (b))",
        "",
        "// say \"hi\" to C:\\path\\ and \\\\",
        "__kernel void f(__global float* x) { x[0] = MUL(2.0f, x[0]); }",
        "\"\\\"",
    };
    ASSERT_TRUE(writeFile(in, lines.join('\n') + '\n'));
    ASSERT_TRUE(convert("cl_source", out, in));

    // Expected text of the constant: a leading line feed, every line but the last followed by
    // " \n", the last by "\n".
    QByteArray expected = "\n";
    for (int i = 0; i < lines.size(); ++i)
        expected += lines[i] + (i + 1 < lines.size() ? " \n" : "\n");

    const QByteArray generated = readAll(out);
    QByteArray decoded;
    ASSERT_TRUE(decodeLiterals(generated, &decoded)) << generated.toStdString();
    EXPECT_EQ(decoded, expected);

    // And the real compiler agrees, where one is installed.
    const QString compiler = QStandardPaths::findExecutable("c++");
    if (compiler.isEmpty())
        GTEST_SKIP() << "no C++ compiler to compile the generated text";
    const QString program = dir->path() + "/check.cpp";
    ASSERT_TRUE(writeFile(program, "#include <cstdio>\n#include <cstring>\n#include \"k.h\"\n"
                                   "int main(int, char** argv) {\n"
                                   "  FILE* f = std::fopen(argv[1], \"wb\");\n"
                                   "  std::fwrite(cl_source, 1, std::strlen(cl_source), f);\n"
                                   "  return std::fclose(f);\n}\n"));
    QString diagnostics;
    ASSERT_TRUE(tqtest::runTool(compiler, {"-o", dir->path() + "/check", program}, 120000, &diagnostics))
        << diagnostics.toStdString();
    ASSERT_TRUE(tqtest::runTool(dir->path() + "/check", {dir->path() + "/printed"}, 30000));
    EXPECT_EQ(readAll(dir->path() + "/printed"), expected);
}

TEST(UtilityKernelText, LongLinesArriveInPiecesAndThreadsDoNotShareABuffer)
{
    auto dir = tqtest::scratchDir();
    // The first piece holds 1 MiB - 1 bytes and ends in a backslash, the rest follows.
    const int piece = 1024 * 1024 - 1;
    QByteArray first(piece - 1, 'x');
    first += '\\';
    const QByteArray rest = "\"tail\"";
    const QByteArray expectedLong = "\n" + first + " \n" + rest + "\n";

    struct Job {
        QString in, out;
        QByteArray expected;
        bool ok = false;
    };
    std::vector<Job> jobs(4);
    for (size_t i = 0; i < jobs.size(); ++i) {
        jobs[i].in = dir->path() + QString("/in%1.cl").arg(i);
        jobs[i].out = dir->path() + QString("/out%1.h").arg(i);
        if (i == 0) {
            ASSERT_TRUE(writeFile(jobs[i].in, first + rest + "\n"));
            jobs[i].expected = expectedLong;
        } else {
            QByteArray text;
            for (int l = 0; l < 2000; ++l)
                text += QByteArray("line \"") + QByteArray::number(int(i)) + "\" " + QByteArray::number(l) + "\n";
            ASSERT_TRUE(writeFile(jobs[i].in, text));
            QByteArray expected = "\n";
            const QList<QByteArray> lines = text.left(text.size() - 1).split('\n');
            for (int l = 0; l < lines.size(); ++l)
                expected += lines[l] + (l + 1 < lines.size() ? " \n" : "\n");
            jobs[i].expected = expected;
        }
    }
    std::vector<std::unique_ptr<QThread>> threads;
    for (Job& job : jobs) {
        threads.emplace_back(QThread::create([&job] { job.ok = convert("k", job.out, job.in); }));
        threads.back()->start();
    }
    for (auto& t : threads)
        ASSERT_TRUE(t->wait(60000));
    for (const Job& job : jobs) {
        ASSERT_TRUE(job.ok) << job.in.toStdString();
        QByteArray decoded;
        ASSERT_TRUE(decodeLiterals(readAll(job.out), &decoded)) << job.out.toStdString();
        EXPECT_EQ(decoded, job.expected) << job.out.toStdString();
    }
}

TEST(UtilityKernelText, UnopenableFilesFail)
{
    auto dir = tqtest::scratchDir();
    const QString in = dir->path() + "/k.cl";
    ASSERT_TRUE(writeFile(in, "x\n"));
    EXPECT_FALSE(convert("k", dir->path() + "/out.h", dir->path() + "/missing.cl"));
    EXPECT_FALSE(QFileInfo::exists(dir->path() + "/out.h"));
    EXPECT_FALSE(convert("k", dir->path() + "/no/such/folder/out.h", in));
    EXPECT_FALSE(Utility::ConvertCLFileToArray(nullptr, "out.h", "in.cl"));
    EXPECT_FALSE(Utility::ConvertCLFileToArray("k", nullptr, "in.cl"));
}
