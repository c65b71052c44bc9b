#pragma once
// The recording file name of a codec preset, built from its file-name pattern (local().fileTag)
// by the setup dialogs and by the muxer.
//
// Placeholders: %Y %M %D (date), %h %m %s (time), %C video codec, %B bit rate, %R frame
// size, %P preset name, %S picture source. Any other text, an unknown "%X" included, stays.
//
// Everything that comes from outside (the pattern, the preset and codec names, the container)
// is made safe for a file name: path separators and control characters become "_", and a
// name starting with "." gets "_" instead, so the result is always one plain file name.

#include <QDateTime>
#include <QString>

class CodecPreset;

namespace RecordingFileName {

// The expanded pattern; "Untitled" (translated) for an empty pattern. With withExtension a
// point and the container name are appended.
QString expand(const CodecPreset& preset, const QDateTime& now, bool withExtension);

// The bit-rate text of %B: "%dKbps"; 28770 Kbps for "DV25"; "%dMbps" of bitRate / 1000 for
// "MJPEG"; the ProRes profile name for "Apple ProRes".
QString bitRateText(const CodecPreset& preset);
// The size text of %R: "%dx%d"; "720x480" for "DV25".
QString sizeText(const CodecPreset& preset);
// The picture source of %S: "PROGRAM", "CLEAN PROGRAM", "PREVIEW", "CLEAN PREVIEW" (translated),
// empty for any other value.
QString sourceText(int videoSource);

// Replaces path separators and control characters by "_" and a leading "." by "_".
QString sanitize(const QString& text);

// A path for fileName inside folder that does not exist yet: folder/fileName, else
// "<base><n><.ext>" with numberFormat (" (%1)" gives " (2)", " (3)" ...) up to maxNumber.
// The name is sanitised first; an empty result, or none free, gives an empty string (and a
// log line). The result always lies directly inside folder. Open it with QIODevice::NewOnly
// so that a file made in between is not overwritten either.
QString uniquePath(const QString& folder, const QString& fileName, const QString& numberFormat = QStringLiteral(" (%1)"),
                   int maxNumber = 9999);

// True when path, made absolute and clean, lies inside folder (at any depth).
bool isInside(const QString& folder, const QString& path);

// uniquePath() for the preset's own folder (local().path) and its expanded name with extension.
QString recordingPath(const CodecPreset& preset, const QDateTime& now);

} // namespace RecordingFileName
