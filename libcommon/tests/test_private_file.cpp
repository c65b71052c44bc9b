/*
 * Checks that PrivateFile leaves files readable and writable by their owner alone, both when it
 * writes new content and when it narrows an existing file, and that impossible requests return
 * false.
 */
#include "libcommon/presets/PrivateFile.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

// Keeps just the nine permission bits. A failed stat gives -1, which equals no real mode, so a
// missing file cannot pass a mode check.
int modeOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// An unreadable file and an empty one both give an empty result.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(PrivateFile, WritesOwnerOnlyFiles)
{
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(dir && dir->isValid());
    const QString path = QDir(dir->path()).absoluteFilePath("profile.json");

    ASSERT_TRUE(PrivateFile::write(path, "{\"Key\":\"k1\"}"));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(readAll(path), "{\"Key\":\"k1\"}");

    // An old file with wider permissions is replaced and narrowed.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_EQ(modeOf(path), 0644);
    ASSERT_TRUE(PrivateFile::write(path, "{\"Key\":\"k2\"}"));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(readAll(path), "{\"Key\":\"k2\"}");
}

TEST(PrivateFile, FailuresKeepTheOldFile)
{
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(dir && dir->isValid());
    // The folders in between do not exist, and write() must fail rather than create them.
    EXPECT_FALSE(PrivateFile::write(QDir(dir->path()).absoluteFilePath("missing/sub/x.json"), "x"));
    EXPECT_FALSE(PrivateFile::restrict(QDir(dir->path()).absoluteFilePath("none")));

    const QString path = QDir(dir->path()).absoluteFilePath("old.json");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Others may read the file at first (0604); restrict() must bring it to 0600 without touching
    // the content.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    EXPECT_TRUE(PrivateFile::restrict(path));
    EXPECT_EQ(modeOf(path), 0600);
    EXPECT_EQ(readAll(path), "old");
}
