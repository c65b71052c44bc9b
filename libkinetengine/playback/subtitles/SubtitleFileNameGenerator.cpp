/*
 * Builds possible subtitle names from a media file's base name, extension by extension: first the
 * exact name, then shortened forms cut at each separator.
 */
#include "libkinetengine/playback/subtitles/SubtitleFileNameGenerator.h"

#include <QFileInfo>

const QStringList& subtitlefilenamegenerator::extensions()
{
    static const QStringList list =
        QStringLiteral("smi sami ass srt ssa").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return list;
}

void subtitlefilenamegenerator::getFileNames(const QString& path, QStringList* out) const
{
    if (!out)
        return;
    // Only the last suffix goes: "a.b.mkv" gives "a.b".
    const QString base = QFileInfo(path).completeBaseName();
    static const QStringList separators = {QStringLiteral(" "), QStringLiteral("_"),
                                           QStringLiteral("-"), QStringLiteral(".")};
    for (const QString& e : extensions()) {
        const QString ext = QLatin1Char('.') + e;
        QStringList names;
        getFileNameByExt(base, ext, &names);
        for (const QString& sep : separators)
            getFileNameBySimilar(base, ext, sep, &names);
        // The list may hold duplicates, since a separator that does not occur in the base yields
        // the whole base again.
        out->append(names);
    }
}

void subtitlefilenamegenerator::getFileNameByExt(const QString& base, const QString& ext,
                                                 QStringList* out) const
{
    if (out)
        out->append(base + ext);
}

void subtitlefilenamegenerator::getFileNameBySimilar(const QString& base, const QString& ext,
                                                     const QString& sep, QStringList* out) const
{
    if (!out)
        return;
    const QStringList parts = base.split(sep, Qt::SkipEmptyParts, Qt::CaseSensitive);
    QString prefix;
    for (int k = 0; k < parts.size(); ++k) {
        // "My_Show_01" split at "_" gives "My", "My_Show" and "My_Show_01", each with the
        // extension. Empty parts are skipped, so leading or doubled separators vanish from these
        // names.
        prefix = k == 0 ? parts[0] : prefix + sep + parts[k];
        out->append(prefix + ext);
    }
}
