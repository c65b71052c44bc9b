#pragma once
// The licence texts of the libraries the program is built with, as the about box shows them:
// for each library, in a fixed order, a line with its name, then the copyright file of its
// Debian package (<doc folder>/<package>/copyright) and the texts of the common licences it is
// distributed under (<common-licenses folder>/<name>), each after a line naming its file and
// separated by an empty line. The texts are read from the installed system, never kept in the
// program; a file that cannot be read is named in its place as missing.
//
// Thread: any; text() reads the files each time it is called, installedText() once per process.

#include <QString>
#include <QStringList>
#include <QVector>

class LicenceNotices {
public:
    struct Library {
        QString name;           // the heading line, such as "FFmpeg"
        QString package;        // the Debian package whose copyright file is shown
        QStringList licences;   // the common licences (file names in the common-licenses folder)
    };

    // The folders Debian installs the texts into.
    static const QString systemCommonLicences; // "/usr/share/common-licenses"
    static const QString systemDocs;           // "/usr/share/doc"

    explicit LicenceNotices(const QString& commonLicencesFolder = systemCommonLicences,
                            const QString& docFolder = systemDocs);

    // The libraries in the order the box lists them.
    static const QVector<Library>& libraries();

    // The files shown for one library, in the order shown: its copyright file, then its licences.
    QStringList files(const Library& library) const;

    // The whole text, read now.
    QString text() const;

    // The line that stands in for a file that cannot be read.
    static QString missingLine(const QString& path);

    // The text of the system's folders, read on the first call and kept for the process.
    static const QString& installedText();

private:
    QString commonLicences;
    QString docs;
};
