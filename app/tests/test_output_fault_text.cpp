// The words the operator reads when a running recording entry stops: what its file holds, as the
// encoder closed it (its length and name), nothing recorded where no picture is kept, and what
// was recorded kept where the length is not known (a file cut back to its whole fragments); one the
// operator stopped says the same without a cause.

#include "app/outputs/OutputFaultText.h"

#include <gtest/gtest.h>

TEST(OutputFaultText, ARecordingThatStoppedSaysWhatItsFileHolds)
{
    struct Case {
        OutputFaultKind kind;
        bool nothing;
        long long recordedMs;
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {OutputFaultKind::EncoderFailed, false, 130, "/rec/Show 1.mp4",
         "Its encoder stopped working: recording Show stopped at 00:00:04; what was recorded is kept: 00:00:00.1 in "
         "Show 1.mp4."},
        {OutputFaultKind::EncoderFailed, false, 3949, "/rec/Show 1.mp4",
         "Its encoder stopped working: recording Show stopped at 00:00:04; what was recorded is kept: 00:00:03.9 in "
         "Show 1.mp4."},
        {OutputFaultKind::EncoderFailed, false, 3661960, "/rec/Show 2.mkv",
         "Its encoder stopped working: recording Show stopped at 00:00:04; what was recorded is kept: 01:01:02.0 in "
         "Show 2.mkv."},
        {OutputFaultKind::EncoderFailed, false, -1, "", "Its encoder stopped working: recording Show stopped at 00:00:04; what was recorded is kept."},
        {OutputFaultKind::EncoderFailed, true, -1, "",
         "Its encoder stopped working: recording Show stopped at 00:00:04; nothing was recorded."},
        // stopped by the operator: no cause
        {OutputFaultKind::None, false, 3949, "/rec/Show 1.mp4",
         "Recording Show stopped at 00:00:04; what was recorded is kept: 00:00:03.9 in Show 1.mp4."},
        {OutputFaultKind::None, false, -1, "", "Recording Show stopped at 00:00:04; what was recorded is kept."},
        {OutputFaultKind::None, true, -1, "", "Recording Show stopped at 00:00:04; nothing was recorded."},
    };
    for (const Case& c : cases) {
        OutputFault fault;
        fault.kind = c.kind;
        fault.entry = "Show";
        fault.target = "/rec";
        fault.running = true;
        fault.atMs = 4200;
        fault.nothingRecorded = c.nothing;
        fault.recordedMs = c.recordedMs;
        fault.file = c.file;
        EXPECT_EQ(OutputFaultText::stopped(fault).toStdString(), c.text);
    }
}
