#pragma once
// Zip archives of folder trees, keeping directories, symbolic links and permissions, over Qt's
// zip reader and writer. Stored modes are masked with 0755 or 0644. Unpacking keeps everything
// inside the destination folder: absolute entries, entries that climb out of it ("../"), links
// whose target lies outside it and entries that would be written through a link are refused
// (the unpacking stops there and gives false).
//
// Stateless; both operations block and run on the caller's thread.

#include <QFileDevice>
#include <QObject>
#include <QString>

class Zip : public QObject {
    Q_OBJECT
public:
    explicit Zip(QObject* parent = nullptr);

    // Writes zipFile from the tree under sourceDir (entry names start with sourceDir's own
    // name); every entry gets permissions. False only when the archive cannot be created.
    static bool compressDir(const QString& sourceDir, const QString& zipFile,
                            QFlags<QFileDevice::Permission> permissions);
    // Extracts zipFile into destDir: directories, then links, then files. True when every
    // entry was extracted (also for a missing or unreadable archive, which has none); false at
    // the first entry that fails or is refused.
    static bool unCompress(const QString& zipFile, const QString& destDir);
};
