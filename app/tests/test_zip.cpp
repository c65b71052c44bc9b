// Zip archives: a folder tree with a link and permissions packs and unpacks to the same tree,
// and crafted archives (entries or links that leave the destination, absolute links, writing
// through a link) write nothing outside the destination folder.

#include "app/system/Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtGui/private/qzipreader_p.h>
#include <QtGui/private/qzipwriter_p.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Packs a small folder tree and compares the unpacked copy with it, then builds archives entry by
// entry with Qt's own zip writer and checks that unpacking refuses them. The helpers write files
// with their parent folders, read them back and list a tree without following links. Everything
// happens in temporary folders, and the second test keeps its archive apart from the folder it
// inspects, so whatever lies beside the destination there must have come from unpacking.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker text, so it is not mistaken for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every path below root (links not followed), relative, sorted.
QStringList treeOf(const QString& root)
{
    QStringList out;
    // The System filter makes broken links show up on Unix; without it a stray link could go
    // unnoticed.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

TEST(Zip, TreeRoundTripWithLinkAndPermissions)
{
    QTemporaryDir dir;
    const QString src = dir.path() + "/a/src";
    writeFile(src + "/x.txt", "first file\n");
    QByteArray binary;
    // The values run through 0 to 250, so the data has zero bytes and bytes above 127, and it is
    // longer than 64 KiB.
    for (int i = 0; i < 70000; ++i)
        binary.append(char(i * 7 % 251));
    writeFile(src + "/sub/y.bin", binary);
    QDir().mkpath(src + "/empty");
    ASSERT_TRUE(QFile::link(src + "/x.txt", src + "/l"));
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                       QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    // The folders out and deep do not exist yet, so packing has to create them.
    const QString archive = dir.path() + "/out/deep/src.zip";
    ASSERT_TRUE(Zip::compressDir(src, archive, perms));

    QZipReader reader(archive);
    QStringList names;
    for (const QZipReader::FileInfo& e : reader.fileInfoList())
        names << e.filePath;
    names.sort();
    // Entries start with the name of the packed folder, which is why the tree unpacks to dest/src.
    EXPECT_EQ(names, QStringList({"src", "src/empty", "src/l", "src/sub", "src/sub/y.bin", "src/x.txt"}));
    reader.close();

    const QString dest = dir.path() + "/dest";
    QDir().mkpath(dest);
    // Longer than the new content, so writing over it without truncating would leave a tail
    // behind.
    writeFile(dest + "/src/x.txt", "old contents that are longer than the new ones\n");
    ASSERT_TRUE(Zip::unCompress(archive, dest));
    EXPECT_EQ(contentOf(dest + "/src/x.txt"), "first file\n") << "an existing file is replaced";
    EXPECT_EQ(contentOf(dest + "/src/sub/y.bin"), binary);
    EXPECT_TRUE(QFileInfo(dest + "/src/empty").isDir());
    // The link was made with an absolute path into the source, yet it must now point into the
    // unpacked tree.
    EXPECT_EQ(QFileInfo(dest + "/src/l").symLinkTarget(), dest + "/src/x.txt");
    EXPECT_EQ(QFile::symLinkTarget(dest + "/src/l"), dest + "/src/x.txt");
    // The mask covers read and write for owner, group and others; the execute bits and Qt's
    // separate User flags are not compared.
    EXPECT_EQ(QFile::permissions(dest + "/src/sub/y.bin") & 0x6066, perms & 0x6066);

    EXPECT_TRUE(Zip::unCompress(dir.path() + "/missing.zip", dir.path() + "/nothing"));
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/nothing"));
}

TEST(Zip, CraftedArchivesWriteNothingOutsideTheDestination)
{
    struct Case {
        const char* what;
        std::function<void(QZipWriter&)> entries;
    };
    // The paths are chosen to land just outside: from dest, a/../../up.txt goes up past a and past
    // dest, into the base folder.
    const Case cases[] = {
        {"climbing file entry", [](QZipWriter& w) { w.addFile("a/../../up.txt", "x"); }},
        {"climbing directory entry", [](QZipWriter& w) { w.addDirectory("a/../../updir"); }},
        {"absolute link", [](QZipWriter& w) { w.addSymLink("pw", "/etc/passwd"); }},
        {"link out of the folder", [](QZipWriter& w) { w.addSymLink("d", "../.."); }},
        {"link to the folder, then out through it",
         [](QZipWriter& w) {
             w.addSymLink("here", ".");
             // Read as text, here/.. is the destination itself; followed through the link to the
             // folder, it is the parent.
             w.addSymLink("up", "here/..");
         }},
        {"file written through a link",
         [](QZipWriter& w) {
             w.addDirectory("sub");
             w.addSymLink("inner", "sub");
             w.addFile("inner/x.txt", "x");
         }},
        {"broken link", [](QZipWriter& w) { w.addSymLink("empty", ""); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept apart from base, or the archive itself would be listed as a stray file.
        QTemporaryDir archives;
        QTemporaryDir base;
        const QString archive = archives.path() + "/crafted.zip";
        {
            QZipWriter w(archive);
            c.entries(w);
            w.close();
        }
        const QString dest = base.path() + "/dest";
        QDir().mkpath(dest);
        EXPECT_FALSE(Zip::unCompress(archive, dest));
        // Keeps the paths other than dest and those below it; a sibling such as dest2 would still
        // be caught.
        const QStringList outside = treeOf(base.path()).filter(QRegularExpression("^(?!dest(/|$))"));
        EXPECT_TRUE(outside.isEmpty()) << outside.join(", ").toStdString();
        for (const QString& entry : treeOf(dest)) {
            const QFileInfo info(dest + "/" + entry);
            if (info.isSymLink()) {
                // Links made before the refusal may remain, but their targets have to lie within
                // the destination. Its canonical path is used because the temporary folder may
                // itself be reached through a link.
                const QString target = info.symLinkTarget();
                EXPECT_TRUE(target.startsWith(QFileInfo(dest).canonicalFilePath())) << target.toStdString();
            }
        }
    }
}
