/*
 * Fills the combo boxes of the codec controls and answers questions about codec codes. Many lists
 * pair the shown text with a value in item data; in the others the text itself is the value. Frame
 * rates are compared by the text they show, and an entry is told from a separator by the rate
 * stored in it. The frame-rate fillers start a list anew, while keepFrameRate works on one already
 * filled. The functions keep no state of their own.
 */
#include "app/outputs/CodecOptions.h"

#include "app/outputs/CodecManager.h"
#include "app/outputs/StreamingManager.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// A value the list lacks leaves the selection as it was, so a caller can ask for it without
// checking first.
void selectData(QComboBox* list, const QVariant& value)
{
    const int index = list->findData(value);
    if (index >= 0)
        list->setCurrentIndex(index);
}

void selectText(QComboBox* list, const QString& text)
{
    const int index = list->findText(text);
    if (index >= 0)
        list->setCurrentIndex(index);
}

void fillNumbers(QComboBox* list, std::initializer_list<int> values, const QString& selected)
{
    list->clear();
    for (int v : values)
        list->addItem(QString::number(v));
    selectText(list, selected);
}

// Rate and scan are stored beside the text because 60000/1001 shows as 59.94, and reading the text
// back would lose the exact rate.
void insertRate(QComboBox* list, int index, double rate, bool interlaced)
{
    list->insertItem(index, CodecOptions::rateEntryText(rate, interlaced));
    list->setItemData(index, rate, CodecOptions::RateRole);
    list->setItemData(index, interlaced, CodecOptions::InterlacedRole);
}

// A separator has no value under RateRole. Without this test rateAt and interlacedAt would report
// it as a progressive rate of 0.
bool isRateEntry(const QComboBox* list, int index)
{
    return list->itemData(index, CodecOptions::RateRole).isValid();
}

bool interlacedAt(const QComboBox* list, int index)
{
    return list->itemData(index, CodecOptions::InterlacedRole).toBool();
}

double rateAt(const QComboBox* list, int index)
{
    return list->itemData(index, CodecOptions::RateRole).toDouble();
}

// Rates the lists show alike are one rate (59.94 and 60000/1001).
bool sameRate(double a, double b)
{
    return CodecOptions::rateText(a) == CodecOptions::rateText(b);
}

// The rate of a list equal to rate, else rate itself.
double listedRate(const QList<double>& rates, double rate)
{
    // The first match wins and its own value is returned: asked for 59.94 with 60000/1001 in the
    // list, the result is 60000/1001, so the entry stores the rate as the size defines it.
    for (double r : rates)
        if (sameRate(r, rate))
            return r;
    return rate;
}

bool listsRate(const QList<double>& rates, double rate)
{
    return std::any_of(rates.cbegin(), rates.cend(), [rate](double r) { return sameRate(r, rate); });
}

} // namespace

bool CodecOptions::isNvenc(int code)
{
    return code == NvencH264 || code == NvencSingleProfile;
}

bool CodecOptions::isAmf(int code)
{
    return code == AmfH264 || code == AmfSingleProfile;
}

bool CodecOptions::isX264(int code)
{
    return code == X264 || code == X264Options;
}

bool CodecOptions::isIntraOnly(int code)
{
    return code == Mjpeg || code == ProRes;
}

bool CodecOptions::followsProjectRate(const QString& codec)
{
    // The bracket is part of the test: "H264(" at the start matches, a plain "H264" does not. An
    // empty name, as from a list with nothing selected, counts as following the project.
    return !codec.startsWith(QLatin1String("H264(")) && !codec.startsWith(QLatin1String("HEVC("));
}

QString CodecOptions::rateText(double rate)
{
    return SizeDefinition::rateText(rate);
}

QString CodecOptions::rateEntryText(double rate, bool interlaced)
{
    return QStringLiteral("%1%2").arg(rateText(rate), interlaced ? QStringLiteral("i") : QStringLiteral("p"));
}

void CodecOptions::fillFrameSizes(QComboBox* list, const QSize& customSize)
{
    list->clear();
    for (const SizeDefinition& row : StreamingManager::frameSizeTable()) {
        if (row.name.isEmpty()) {
            list->insertSeparator(list->count());
        } else if (row.name == QLatin1String("CUSTOM")) {
            // Copied because the table row is read-only; just the list's copy takes customSize.
            // The entry shows the bare name, since the dialog finds it by the exact text CUSTOM.
            SizeDefinition custom = row;
            custom.size = customSize;
            list->addItem(row.name, QVariant::fromValue(custom));
        } else {
            const QString text = QStringLiteral("%1 (%2x%3)").arg(row.name).arg(row.size.width()).arg(row.size.height());
            qDebug().noquote() << text;
            list->addItem(text, QVariant::fromValue(row));
        }
    }
}

void CodecOptions::fillFrameRates(QComboBox* list, const SizeDefinition& size, double rate, bool interlaced)
{
    // Keeps the passing selections of clearing and refilling from reaching listeners. The final
    // selection is silent too, so a caller that depends on it must act itself.
    const QSignalBlocker block(list);
    list->clear();
    for (double r : size.interlaced)
        insertRate(list, list->count(), r, true);
    if (list->count() > 0)
        list->insertSeparator(list->count());
    for (double r : size.progressive)
        insertRate(list, list->count(), r, false);
    const int index = list->findText(rateEntryText(rate, interlaced));
    // A size without rates leaves the list empty: index 0 does not exist, nothing is selected and
    // the rate reads back as 0.
    list->setCurrentIndex(index >= 0 ? index : 0);
}

void CodecOptions::fillProjectFrameRates(QComboBox* list, const SizeDefinition& size, double pictureRate, double rate,
                                         bool interlaced)
{
    const QSignalBlocker block(list);
    list->clear();
    // For a picture rate of 25 the interlaced rate sought is 50. If the size lists it, the result
    // is 50i, separator, 25p at indices 0, 1 and 2; otherwise 25p stands alone at 0. Either way
    // the progressive entry is last, which the fallback below relies on.
    if (listsRate(size.interlaced, pictureRate * 2.0)) {
        insertRate(list, 0, listedRate(size.interlaced, pictureRate * 2.0), true);
        list->insertSeparator(1);
    }
    insertRate(list, list->count(), listedRate(size.progressive, pictureRate), false);
    const int index = list->findText(rateEntryText(rate, interlaced));
    list->setCurrentIndex(index >= 0 ? index : list->count() - 1);
}

void CodecOptions::keepFrameRate(QComboBox* list, double rate, bool interlaced)
{
    // Written as a negation so that NaN is turned away along with 0 and negative rates.
    if (!(rate > 0))
        return;
    const QSignalBlocker block(list);
    const int listed = list->findText(rateEntryText(rate, interlaced));
    if (listed >= 0) {
        list->setCurrentIndex(listed);
        return;
    }
    // Interlaced entries come first, then a separator, then the progressive ones.
    int firstOfScan = -1;
    int afterScan = -1;
    for (int i = 0; i < list->count(); ++i) {
        if (!isRateEntry(list, i) || interlacedAt(list, i) != interlaced)
            continue;
        if (firstOfScan < 0)
            firstOfScan = i;
        afterScan = i + 1;
    }
    int index = afterScan;
    if (firstOfScan < 0 && interlaced) {
        // The separator goes in first; the rate then inserted at 0 pushes it to 1, above the
        // progressive entries.
        index = 0;
        if (list->count() > 0)
            list->insertSeparator(0);
    } else if (firstOfScan < 0) {
        index = list->count();
        // A list ending in a separator, as fillFrameRates leaves it for a size with interlaced
        // rates alone, needs no second one. Otherwise the separator takes the old end and index
        // moves past it.
        if (index > 0 && isRateEntry(list, index - 1))
            list->insertSeparator(index++);
    } else {
        // Stops at the first lower rate. With 50i, separator, 30p, 25p and a wanted 28p, the
        // search covers indices 2 and 3, finds 25 below 28 at 3, and 28p goes between 30p and 25p.
        // A wanted 24p finds nothing lower and goes in at afterScan, 4.
        for (int i = firstOfScan; i < afterScan; ++i) {
            if (isRateEntry(list, i) && rateAt(list, i) < rate) {
                index = i;
                break;
            }
        }
    }
    insertRate(list, index, rate, interlaced);
    list->setCurrentIndex(index);
}

void CodecOptions::fillKeyFrames(QComboBox* list)
{
    list->clear();
    for (int s = 1; s <= 10; ++s)
        list->addItem(QStringLiteral("%1 sec").arg(s), s);
    selectData(list, 2);
}

void CodecOptions::fillNvencPresets(QComboBox* list)
{
    list->clear();
    // The second string is what a preset stores and is looked up by, so a label can be reworded
    // freely but its data cannot. The x264 presets and tunes have no data: there the label itself
    // is stored.
    list->addItem(QStringLiteral("Default"), QStringLiteral("default"));
    list->addItem(QStringLiteral("High Quality "), QStringLiteral("hq"));
    list->addItem(QStringLiteral("High Performance"), QStringLiteral("hp"));
    list->addItem(QStringLiteral("Low-Latency High Quality"), QStringLiteral("lowLatencyHQ"));
    list->addItem(QStringLiteral("Low-Latency High Performance"), QStringLiteral("lowLatencyHP"));
    list->setCurrentIndex(0);
}

void CodecOptions::fillAmfPresets(QComboBox* list)
{
    list->clear();
    list->addItem(QStringLiteral("Balanced"), QStringLiteral("Balanced"));
    list->addItem(QStringLiteral("Speed"), QStringLiteral("Speed"));
    list->addItem(QStringLiteral("Quality "), QStringLiteral("Quality"));
    list->setCurrentIndex(0);
}

void CodecOptions::fillX264Presets(QComboBox* list)
{
    list->clear();
    list->addItems({"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow",
                    "placebo"});
    selectText(list, QStringLiteral("veryfast"));
}

void CodecOptions::fillH264Profiles(QComboBox* list)
{
    list->clear();
    list->addItem(QStringLiteral("baseline"), 66);
    list->addItem(QStringLiteral("main"), 77);
    list->addItem(QStringLiteral("high"), 100);
    selectData(list, 77);
}

void CodecOptions::fillX264Tunes(QComboBox* list)
{
    list->clear();
    list->addItems({"none", "film", "animation", "grain", "stillimage", "psnr", "ssim", "fastdecode", "zerolatency"});
    list->setCurrentIndex(0);
}

void CodecOptions::fillChannels(QComboBox* list)
{
    list->clear();
    list->addItem(QStringLiteral("Stereo"), 2);
    list->addItem(QStringLiteral("Mono"), 1);
    list->setCurrentIndex(0);
}

void CodecOptions::fillSampleRates(QComboBox* list, PresetMode mode)
{
    list->clear();
    for (int hz : {48000, 44100, 32000, 24000, 22050, 16000})
        list->addItem(QStringLiteral("%1 kHz").arg(CodecManager::sampleRateTokHz(hz)), hz);
    selectData(list, mode != PresetMode::Streaming ? 48000 : 44100);
}

void CodecOptions::fillAudioBitrates(QComboBox* list, PresetMode mode)
{
    list->clear();
    for (int kbps : {320, 256, 224, 192, 160, 128, 112, 96, 80, 64, 56, 48, 40, 32})
        list->addItem(QStringLiteral("%1 kbps").arg(kbps), kbps);
    selectData(list, mode != PresetMode::Streaming ? 192 : 128);
}

void CodecOptions::fillBframes(QComboBox* list, int videoCode)
{
    if (videoCode == NvencH264)
        fillNumbers(list, {0, 1, 2, 3, 4}, QStringLiteral("0"));
    else
        fillNumbers(list, {0}, QStringLiteral("0"));
}

void CodecOptions::rebuildVideoBitrate(QComboBox* field, QLabel* label, int videoCode, PresetMode mode)
{
    const char* const context = "CodecPresetDialog";
    // Read first, since setEditable(false) removes the line edit and validator() then returns
    // null. The validators are children of field, not of its line edit, so without the delete at
    // the end they would pile up with each change of codec.
    const QValidator* old = field->validator();
    field->clear();
    if (videoCode == ProRes) {
        label->setText(QCoreApplication::translate(context, "Quality:"));
        field->setEditable(false);
        field->setValidator(nullptr);
        for (int q = 0; q < 4; ++q)
            field->addItem(QStringList{"PROXY", "LT", "STANDARD", "HQ"}.at(q), q);
        selectData(field, 1);
    } else if (videoCode == Mjpeg) {
        label->setText(QCoreApplication::translate(context, "Bitrate(kbps):"));
        field->setEditable(true);
        field->setValidator(new QIntValidator(1000, 999999, field));
        fillNumbers(field, {25000, 50000, 75000, 100000, 125000, 150000}, QStringLiteral("75000"));
    } else {
        label->setText(QCoreApplication::translate(context, "Bitrate(kbps):"));
        field->setEditable(true);
        field->setValidator(new QIntValidator(100, 99999, field));
        for (int kbps : {1000, 1500, 2000, 2500, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 12000, 15000, 20000, 30000})
            field->addItem(QString::number(kbps));
        if (mode == PresetMode::Recording) {
            field->addItem(QStringLiteral("100000"));
            field->addItem(QStringLiteral("200000"));
        }
        selectText(field, QStringLiteral("4000"));
    }
    if (old && old != field->validator())
        delete old;
}
