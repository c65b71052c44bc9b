#pragma once
// Candidate names of external subtitle files beside a media file, in the order in which
// they are tried. Builds names only; touches no file system.

#include <QString>
#include <QStringList>

class subtitlefilenamegenerator {
public:
    // The subtitle extensions, lower case, in the order they are tried.
    static const QStringList& extensions();

    // Appends every candidate (without folder) for the media path to *out.
    void getFileNames(const QString& path, QStringList* out) const;
    // Appends base + ext (ext carries its dot).
    void getFileNameByExt(const QString& base, const QString& ext, QStringList* out) const;
    // Appends the successively longer leading pieces of base split at sep, each + ext.
    void getFileNameBySimilar(const QString& base, const QString& ext, const QString& sep,
                              QStringList* out) const;
};
