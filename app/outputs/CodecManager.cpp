/*
 * Keeps codec presets as JSON files in one folder and turns preset values into the display names
 * that also name those files. Reading fills two parallel lists, the presets and the paths they
 * came from. Writing goes from the display name through safeFileName() and filePath() to an atomic
 * save, while removal looks up files by stored values as well as by name. Neither touches the
 * lists, so reloadPresets() has to follow before the change can be seen in them.
 */
#include "app/outputs/CodecManager.h"

#include "libcommon/constants/SharedConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// The longest file name most Linux file systems accept, in bytes, less ".json".
constexpr int MaxBaseBytes = 255 - 5;

// Cuts from the end until the UTF-8 form fits, because file systems count bytes and not
// characters: 200 letters of two bytes each, 400 bytes, shrink to 125 letters for a limit of 250.
// A surrogate pair goes as a whole, since half of one is not valid text.
QString truncateToBytes(QString text, int maxBytes)
{
    while (!text.isEmpty() && text.toUtf8().size() > maxBytes)
        text.chop(text.size() > 1 && text.at(text.size() - 1).isLowSurrogate() ? 2 : 1);
    return text;
}

// Divides by 1000 until the number is below 1000 or the units run out, and shows one decimal only
// when the result is not whole: 800 gives "800kbps", 6000 "6Mbps", 4500 "4.5Mbps" and 2500000
// "2.5Gbps".
QString bitRateText(int kbps)
{
    static const char* const units[] = {"Mbps", "Gbps"};
    double v = kbps;
    QString unit = QStringLiteral("kbps");
    if (kbps >= 1000) {
        for (const char* next : units) {
            unit = QLatin1String(next);
            v /= 1000.0;
            if (v < 1000.0)
                break;
        }
    }
    const QString number = std::floor(v) == v ? QString::number(static_cast<qint64>(v)) : QString::number(v, 'f', 1);
    return number + unit;
}

} // namespace

// The folder settings are copied, so later changes to the caller's object do not reach the store.
CodecManager::CodecManager(const ContentsSettings& folders) : m_folders(folders)
{
    reloadPresets();
}

CodecManager::~CodecManager() = default;

const ContentsSettings& CodecManager::folders() const
{
    return m_folders;
}

QString CodecManager::codecProfilesPath() const
{
    return m_folders.codecProfilesPath;
}

void CodecManager::reloadPresets()
{
    m_presets.clear();
    m_files.clear();
    QDir dir(codecProfilesPath());
    // The empty path needs its own test, because QDir takes an empty path as the current
    // directory, which does exist.
    if (codecProfilesPath().isEmpty() || !dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.%1").arg(QStringLiteral("json"))},
                                                    QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& info : entries) {
        if (info.isSymLink() || !info.isFile())
            continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        // A parse error, a root that is not an object and a plain {} all end up as an empty object
        // here.
        if (object.isEmpty())
            continue;
        // Both lists grow together, so index i means the same preset in each; remove() relies on
        // this.
        m_presets.append(codecPresetFromJson(object));
        m_files.append(info.absoluteFilePath());
    }
}

const QList<CodecPreset>& CodecManager::codecPresets() const
{
    return m_presets;
}

QList<CodecPreset> CodecManager::codecPresetFromName(const QString& codec) const
{
    QList<CodecPreset> out;
    for (const CodecPreset& preset : m_presets)
        if (preset.videoCodec()->codec == codec)
            out.append(preset);
    return out;
}

// A missing number reads as 0 and a missing text as empty. The keys must stay spelled exactly as
// in jsonFromCodecPreset(), including "Bframes" and "BitPerSamples", or the value is lost between
// writing and reading. The video part's enabled flag is not stored and keeps the value a new
// CodecPreset has.
CodecPreset CodecManager::codecPresetFromJson(const QJsonObject& object)
{
    CodecPreset preset;
    const QJsonObject video = object.value(QStringLiteral("VideoCodec")).toObject();
    CodecModel::VideoCodec& v = *preset.videoCodec();
    v.codec = video.value(QStringLiteral("Codec")).toString();
    v.width = video.value(QStringLiteral("Width")).toInt();
    v.height = video.value(QStringLiteral("Height")).toInt();
    v.frameRate = video.value(QStringLiteral("FrameRate")).toDouble();
    v.field = video.value(QStringLiteral("Field")).toInt();
    v.keyFrame = video.value(QStringLiteral("KeyFrame")).toInt();
    v.bitRate = video.value(QStringLiteral("BitRate")).toInt();
    v.quality = video.value(QStringLiteral("Quality")).toInt();
    v.preset = video.value(QStringLiteral("Preset")).toString();
    v.tune = video.value(QStringLiteral("Tune")).toString();
    v.profile = video.value(QStringLiteral("Profile")).toInt();
    v.bFrames = video.value(QStringLiteral("Bframes")).toInt();

    const QJsonObject audio = object.value(QStringLiteral("AudioCodec")).toObject();
    CodecModel::AudioCodec& a = *preset.audioCodec();
    // A file without this key counts as having audio switched on.
    a.enabled = audio.value(QStringLiteral("Enabled")).toBool(true);
    a.codec = audio.value(QStringLiteral("Codec")).toString();
    a.channels = audio.value(QStringLiteral("Channels")).toInt();
    a.sampleRate = audio.value(QStringLiteral("SampleRate")).toInt();
    a.bitRate = audio.value(QStringLiteral("BitRate")).toInt();
    a.bitsPerSample = audio.value(QStringLiteral("BitPerSamples")).toInt();
    return preset;
}

// This is also the measure of equality in remove(): two presets are the same when these objects
// are equal, so a field added here changes which files a removal finds.
QJsonObject CodecManager::jsonFromCodecPreset(const CodecPreset& preset)
{
    const CodecModel::VideoCodec& v = *preset.videoCodec();
    const CodecModel::AudioCodec& a = *preset.audioCodec();
    const QJsonObject video{
        {QStringLiteral("Codec"), v.codec},       {QStringLiteral("Width"), v.width},
        {QStringLiteral("Height"), v.height},     {QStringLiteral("FrameRate"), v.frameRate},
        {QStringLiteral("Field"), v.field},       {QStringLiteral("KeyFrame"), v.keyFrame},
        {QStringLiteral("BitRate"), v.bitRate},   {QStringLiteral("Quality"), v.quality},
        {QStringLiteral("Preset"), v.preset},     {QStringLiteral("Tune"), v.tune},
        {QStringLiteral("Profile"), v.profile},   {QStringLiteral("Bframes"), v.bFrames},
    };
    const QJsonObject audio{
        {QStringLiteral("Enabled"), a.enabled},      {QStringLiteral("Codec"), a.codec},
        {QStringLiteral("Channels"), a.channels},    {QStringLiteral("SampleRate"), a.sampleRate},
        {QStringLiteral("BitRate"), a.bitRate},      {QStringLiteral("BitPerSamples"), a.bitsPerSample},
    };
    return QJsonObject{{QStringLiteral("VideoCodec"), video}, {QStringLiteral("AudioCodec"), audio}};
}

// Replaces characters one for one and shortens the result last, leaving room for the ".json" that
// filePath() adds. "a/b:c" becomes "a_b_c".
QString CodecManager::safeFileName(const QString& displayName)
{
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString name;
    name.reserve(displayName.size());
    for (const QChar c : displayName) {
        const ushort u = c.unicode();
        // Covers the ASCII and Latin-1 control ranges, delete, and the Unicode line and paragraph
        // separators.
        const bool control = u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029;
        name += (control || forbidden.contains(c)) ? QChar(QLatin1Char('_')) : c;
    }
    // Only the leading run of dots changes, so "..x" becomes "__x", which is neither hidden nor a
    // parent path, while "H.264" keeps its dot.
    for (int i = 0; i < name.size() && name.at(i) == QLatin1Char('.'); ++i)
        name[i] = QLatin1Char('_');
    return truncateToBytes(name, MaxBaseBytes);
}

// Compares the parent directory as cleaned text, so only direct children of the folder pass: with
// the folder /a/p, /a/p/x.json is accepted, /a/p/s/x.json and /a/x.json are not. Links are not
// resolved here, which is why write() and remove() test for them separately.
bool CodecManager::isInsideFolder(const QString& path) const
{
    const QString folder = QDir::cleanPath(QDir(codecProfilesPath()).absolutePath());
    const QFileInfo info(path);
    return !codecProfilesPath().isEmpty() && QDir::cleanPath(info.absolutePath()) == folder &&
           info.fileName() != QLatin1String(".") && info.fileName() != QLatin1String("..");
}

QString CodecManager::filePath(const CodecPreset& preset) const
{
    const QString base = safeFileName(namingFromPreset(&preset));
    if (codecProfilesPath().isEmpty())
        return QString();
    const QString path = QDir(codecProfilesPath()).absoluteFilePath(base + QStringLiteral(".json"));
    return isInsideFolder(path) ? path : QString();
}

bool CodecManager::write(const CodecPreset& preset)
{
    const QString path = filePath(preset);
    if (path.isEmpty()) {
        qWarning("Couldn't open save file.");
        return false;
    }
    // The first save may come before the folder exists.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QFileInfo existing(path);
    // A link is refused because QSaveFile would follow it and replace its target, and a directory
    // cannot be replaced by a file.
    if (existing.isSymLink() || (existing.exists() && !existing.isFile())) {
        qWarning("Couldn't open save file.");
        return false;
    }
    // Unbuffered: a short write (a full disk) shows in write()'s count, where a buffered one
    // can still be committed, cut short, in place of the old file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        qWarning("Couldn't open save file.");
        return false;
    }
    const QByteArray text = QJsonDocument(jsonFromCodecPreset(preset)).toJson(QJsonDocument::Indented);
    // The old file is replaced only in commit(), so every return before that leaves it as it was.
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        qWarning("Couldn't open save file.");
        return false;
    }
    if (!file.commit()) {
        qWarning("Couldn't open save file.");
        return false;
    }
    return true;
}

bool CodecManager::remove(const CodecPreset& preset, const QString& keepPath)
{
    QStringList paths;
    const QJsonObject stored = jsonFromCodecPreset(preset);
    // Matching by value finds files whose names differ from the current display name; if several
    // listed presets hold the same values, all their files are collected.
    for (int i = 0; i < m_presets.size(); ++i)
        if (jsonFromCodecPreset(m_presets.at(i)) == stored)
            paths << m_files.at(i);
    // Often the same path as one found above; the second pass then finds no file there and skips
    // it.
    paths << filePath(preset);
    // Made absolute because the comparison below is between plain strings.
    const QString keep = keepPath.isEmpty() ? QString() : QFileInfo(keepPath).absoluteFilePath();
    for (const QString& path : paths) {
        if (path.isEmpty() || path == keep || !isInsideFolder(path))
            continue;
        const QFileInfo info(path);
        if (info.isFile() && !info.isSymLink())
            QFile::remove(path);
    }
    return true;
}

// Parts that are zero are left out. H.264 at 1080 lines, field 0, 59.94 frames, key frame 2 and
// 6000 kbps gives "H.264 1080p59.94 2s 6Mbps" before the audio part. Because filePath() builds on
// this text, changing the format changes where existing presets are written.
QString CodecManager::namingFromPreset(const CodecPreset* preset)
{
    QString name;
    const CodecModel::VideoCodec& v = *preset->videoCodec();
    if (v.enabled) {
        name += v.codec;
        name += QStringLiteral(" %1%2").arg(v.height).arg(v.field != 0 ? QStringLiteral("i") : QStringLiteral("p"));
        // Six significant digits turn 30000/1001 into "29.97".
        name += QString::number(v.frameRate, 'g', 6);
        if (v.keyFrame > 0)
            name += QStringLiteral(" %1s").arg(v.keyFrame);
        if (v.bitRate > 0)
            name += QLatin1Char(' ') + bitRateText(v.bitRate);
        // The clamp keeps a quality from a hand-edited file within the name table, so 9 reads as
        // entry 5.
        if (v.codec == QLatin1String("Apple ProRes"))
            name += QLatin1Char(' ') + QualityNames[std::clamp(v.quality, 0, 5)];
    }
    const CodecModel::AudioCodec& a = *preset->audioCodec();
    if (a.enabled) {
        name += QStringLiteral(", %1 ").arg(a.codec);
        name += a.channels == 2 ? QStringLiteral("Stereo") : QStringLiteral("Mono");
        name += QStringLiteral(" %1kHz").arg(sampleRateTokHz(a.sampleRate));
        if (a.bitRate > 0)
            name += QStringLiteral(" %1kbps").arg(a.bitRate);
    }
    return name;
}

QString CodecManager::sampleRateTokHz(int sampleRateHz)
{
    const double k = sampleRateHz / 1000.0;
    const double f = k - std::floor(k);
    // A second decimal is used only where one would lose the digit: 22050 has the fraction 0.05
    // and gives "22.05", while 44100 with 0.1 falls through to "44.1".
    if (f >= 0.05 && f < 0.1)
        return QString::number(k, 'f', 2);
    if (f > 0)
        return QString::number(k, 'f', 1);
    return QString::number(k, 'g', 12);
}
