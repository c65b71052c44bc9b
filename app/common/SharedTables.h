#pragma once
// The program's further shared tables: the file-name extensions the media browsers, file
// dialogs and watch folders accept (lower case, no dot; a file's suffix is compared in lower
// case), the scene file extension, the names of the three kinds of studio scene and the names
// of the control-value types (the macro file stores a step's value type by this name). Like
// the shared constants header, every source file that includes it owns its own read-only copy,
// built by static initialisation.

#include <QString>
#include <QStringList>

static const QString VideoFileExtensions =
    "avi wmv wmp wm asf mpg mpeg mpe m1v m2v mpv2 mp2v dat ts tp tpr trp vob ifo ogm ogv mp4 m4v m4p m4b 3gp 3gpp 3g2 "
    "3gp2 mkv rm ram rmvb rpm flv f4v swf mov qt amr nsv dpg m2ts m2t mts dvr-ms k3g skm evo nsr divx webm amv h264";
static const QStringList VideoFileExtensionList = VideoFileExtensions.split(" ", Qt::SkipEmptyParts, Qt::CaseSensitive);
static const QString AudioFileExtensions = "wav wma mpa mp2 m1a m2a mp3 ogg m4a aac mka ra flac ape mpc mod ac3 dts tak";
static const QStringList AudioFileExtensionList = AudioFileExtensions.split(" ", Qt::SkipEmptyParts, Qt::CaseSensitive);
static const QString ImageFileExtensions = "bmp jpg jpeg png tga svg tiff gif webp";
static const QStringList ImageFileExtensionList = ImageFileExtensions.split(" ", Qt::SkipEmptyParts, Qt::CaseSensitive);
static const QString ProjectFileExtension = "ksprj";
static const QString MediaFileExtensions = VideoFileExtensions + " " + AudioFileExtensions + " " + ImageFileExtensions;
static const QStringList MediaFileExtensionList = MediaFileExtensions.split(" ", Qt::SkipEmptyParts, Qt::CaseSensitive);

static const QString StudioKindNames[3] = {"Title", "Pip", "VirtualStudio"};
static const QString ValueTypeNames[7] = {"NONE", "Integer", "Boolean", "Float", "Double", "String", "Mouse"};
