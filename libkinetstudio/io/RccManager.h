#pragma once
// Project packages: Qt's binary resource format 1 with the scene file and the media of a
// document, uncompressed, under the folder "project", and their registration with Qt's resource
// system so that their files read as ":/project/NAME".
//
// Packages from elsewhere are checked before Qt maps them: a cut, oversized or crafted file is
// refused with a reason rather than handed to the resource system, which trusts every offset.
//
// Static functions only. Thread: any; registration affects the whole process.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace KStudio {

class RccManager {
public:
    // One file of a package: its name under "project" and its bytes, given in memory or as the
    // path of a file (a ":/" resource path included) that is read while the package is written.
    struct Entry {
        QString name;
        QByteArray bytes;
        QString sourcePath;
    };

    // One file found in a package.
    struct Item {
        QString path; // below the resource root, "project/project.scene"
        qint64 offset = 0; // of the bytes in the package file
        qint64 size = 0;
    };

    // Compiles the files into a package at target, each named after its file name. True on
    // success; the target is replaced only by a complete package.
    static bool createProject(const QString& target, const QStringList& files);
    // Writes the entries as a package at target through a file beside it that replaces target
    // only when complete. False with *error set when a source cannot be read in full, a name is
    // not a plain file name or appears twice, or writing fails (a full disk).
    static bool createPackage(const QString& target, const QList<Entry>& entries, QString* error = nullptr);

    // The resource collection text (the resource compiler's input) for the files, each aliased to
    // its file name, text and attributes escaped.
    static QByteArray resourceList(const QStringList& files);

    // Reads the package's index; false with *error set when the file is not a package of format
    // 1 to 3 or any offset, size, name or node of it falls outside the file.
    static bool readIndex(const QString& path, QList<Item>& items, QString* error = nullptr);
    // True when path is a package whose index holds together.
    static bool isPackage(const QString& path);
    // The bytes of one file of the package ("project/project.scene"); false when absent.
    static bool readEntry(const QString& path, const QString& entry, QByteArray& bytes, QString* error = nullptr);

    // Qt's registration of a checked package at the resource root; false for anything that is not
    // a sound package.
    static bool registerResource(const QString& path);
    static bool unregisterResource(const QString& path);

    // The largest package index accepted: entries and nesting.
    static constexpr int MaxEntries = 100000;
    static constexpr int MaxDepth = 16;
};

} // namespace KStudio
