/*
 * Keeps the extensions as blank-separated words without dots; list() splits such groups and
 * patterns() adds the wildcards.
 */
#include "libwidgets/widgets/files/MediaExtensions.h"

namespace MediaExtensions {

QString video()
{
    // Each piece but the last ends in a blank; without it m4b and 3gp would fuse into one word.
    return QStringLiteral(
        "avi wmv wmp wm asf mpg mpeg mpe m1v m2v mpv2 mp2v dat ts tp tpr trp vob ifo ogm ogv mp4 m4v m4p m4b "
        "3gp 3gpp 3g2 3gp2 mkv rm ram rmvb rpm flv f4v swf mov qt amr nsv dpg m2ts m2t mts dvr-ms k3g skm evo "
        "nsr divx webm amv");
}

QString audio()
{
    return QStringLiteral("wav wma mpa mp2 m1a m2a mp3 ogg m4a aac mka ra flac ape mpc mod ac3 dts tak");
}

QString image()
{
    return QStringLiteral("bmp jpg png tga svg tiff");
}

QStringList list(const QStringList& groups)
{
    // "bmp jpg" and "wav" become bmp, jpg, wav; empty groups add nothing.
    return groups.join(QLatin1Char(' ')).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString patterns(const QStringList& extensions)
{
    return QStringLiteral("*.") + extensions.join(QStringLiteral(" *."));
}

} // namespace MediaExtensions
