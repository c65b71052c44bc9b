// An audio-mixer strip on a monitor fed with real 16-bit blocks: the IEC deflection of known
// levels, the bar's fall-off, the held peak and its decay, the gain and pan bindings to their
// control values (a double click resets the gain to 0 dB), the tooltips and the dB scale, whose
// marks never overlap.
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/tests/AppTestSupport.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// One block of stereo 16-bit frames of a constant sample value through the monitor.
void feed(AudioMonitor& monitor, short sample, int blocks = 4)
{
    std::vector<short> frames(2 * 256, sample);
    for (int i = 0; i < blocks; ++i) {
        std::vector<short> block = frames;
        monitor.processing(reinterpret_cast<unsigned char*>(block.data()), unsigned(block.size() * sizeof(short)));
    }
}

class AudioStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        strip = std::make_unique<AudioMixerWidget>(LayoutType::Preview, 0);
        strip->setAudioMonitor("PREVIEW", &monitor);
        strip->resize(85, 351);
        strip->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        ASSERT_GT(strip->scale(), 100.0f);
        meter = strip->audioLevelMeter(0);
        ASSERT_NE(meter, nullptr);
    }

    AudioMonitor monitor{2, 1.0f, 0.0f};
    std::unique_ptr<AudioMixerWidget> strip;
    AudioLevelMeterWidget* meter = nullptr;
};

} // namespace

TEST_F(AudioStripTest, KnownLevelsGiveTheirDeflection)
{
    const float scale = strip->scale();
    struct Case {
        short sample;
        float gain;
        int expected;
    };
    const Case cases[] = {
        {0, 1.0f, 0},                              // silence: nothing, at once
        {3, 1.0f, int(scale * 0.025f)},            // -80 dB shows as -60 dB
        {32767, 1.0f, int(scale)},                 // full scale: the 0 dB mark
        {32767, 2.0f, int(scale * 1.15f)},         // +6 dB at most, above the 0 dB line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sample);
        strip->valueReset();
        strip->peakReset();
        monitor.setGain(c.gain);
        monitor.update();
        feed(monitor, c.sample);
        strip->renderVolumeMeter();
        EXPECT_EQ(meter->value(), c.expected);
        EXPECT_EQ(meter->peak(), c.expected);
    }
    EXPECT_EQ(meter->peakColor(), 0) << "over the 0 dB mark";
    EXPECT_EQ(strip->audioLevelMeter(2), nullptr);
    EXPECT_EQ(strip->iec_level(1), int(scale));
}

TEST_F(AudioStripTest, TheBarFallsOffAndThePeakHoldsThenDecays)
{
    feed(monitor, 32767);
    strip->renderVolumeMeter();
    const int top = meter->value();
    ASSERT_EQ(top, int(strip->scale()));
    // A small non-zero level from now on.
    feed(monitor, 3);
    int bar = top;
    float decay = 0.99f;
    for (int i = 0; i < 3; ++i) {
        strip->renderVolumeMeter();
        bar = int(float(bar) * decay);
        decay *= decay;
        EXPECT_EQ(meter->value(), bar) << "refresh " << i;
    }
    for (int i = 3; i < 32; ++i)
        strip->renderVolumeMeter();
    EXPECT_EQ(meter->peak(), top) << "held for 32 refreshes";
    strip->renderVolumeMeter();
    const int first = int(float(top) * 0.999999f);
    EXPECT_EQ(meter->peak(), first);
    strip->renderVolumeMeter();
    EXPECT_EQ(meter->peak(), int(float(first) * (0.999999f * 0.999999f)));
    // Rising again resets the bar's decay factor.
    feed(monitor, 32767);
    strip->renderVolumeMeter();
    EXPECT_FLOAT_EQ(meter->valueDecay(), 0.99f);
}

TEST(AudioStripBinding, ControlsWriteTheirValuesAndTheValuesComeBack)
{
    apptest::TempHome home;
    ModelManager model(nullptr);
    AudioMonitor monitor(2, 1.0f, 0.0f);
    AudioMixerWidget strip(LayoutType::Cam, 0);
    strip.setAudioMonitor("CAM 1", &monitor);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    Variant* volume = model.variant(CommandType::AudioVolume, LayoutType::Cam, 0);
    Variant* pan = model.variant(CommandType::AudioPanning, LayoutType::Cam, 0);
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(pan, nullptr);
    Ui_AudioMixerWidget* ui = strip.form();

    // The value's change moves the slider; the slider writes the value.
    volume->setValue(QString("5000"), false);
    EXPECT_EQ(ui->gainSlider->value(), 5000);
    ui->panSlider->setValue(-40);
    EXPECT_EQ(pan->strValue, "-40");
    // The dispatcher's side: the strip applies a value to its monitor.
    strip.gainChanged(0);
    EXPECT_NEAR(monitor.gain(), std::pow(10.0, -3.5), 1e-6) << "-70 dB, not silence";
    EXPECT_EQ(ui->gainSlider->toolTip(), "Gain: -70 dB");
    strip.panningChanged(-40);
    EXPECT_FLOAT_EQ(monitor.panning(), -0.4f);
    EXPECT_EQ(ui->panSlider->toolTip(), "Pan: -0.4");

    // A double click on the gain slider is 0 dB through the control value.
    QTest::mouseDClick(ui->gainSlider, Qt::LeftButton, Qt::NoModifier, ui->gainSlider->rect().center());
    EXPECT_EQ(volume->strValue, "10000");
    EXPECT_EQ(ui->mixerOutput->toolTip(), "Mixer Output");
    EXPECT_FALSE(ui->mixerOutput->focusPolicy() & Qt::TabFocus);
}

TEST_F(AudioStripTest, TheScaleMarksNeverOverlapAtAnyHeightAndStartAtZero)
{
    AudioLevelMeterLabel* scale = strip->meterScale();
    ASSERT_NE(scale, nullptr);
    for (int height : {160, 200, 260, 351, 500, 800}) {
        strip->resize(85, height);
        QCoreApplication::processEvents();
        scale->repaint();
        const QList<QPair<QString, QRect>>& marks = scale->drawnMarks();
        ASSERT_FALSE(marks.isEmpty()) << height;
        EXPECT_EQ(marks.first().first, "0") << height;
        for (int i = 0; i < marks.size(); ++i) {
            EXPECT_TRUE(scale->rect().contains(marks[i].second)) << height << " " << qPrintable(marks[i].first);
            if (i > 0) {
                EXPECT_GT(marks[i].second.top(), marks[i - 1].second.bottom())
                    << height << ": " << qPrintable(marks[i].first) << " touches " << qPrintable(marks[i - 1].first);
            }
        }
    }
    strip->resize(85, 800);
    QCoreApplication::processEvents();
    scale->repaint();
    EXPECT_EQ(scale->drawnMarks().size(), 8) << "tall enough for every mark";
}
