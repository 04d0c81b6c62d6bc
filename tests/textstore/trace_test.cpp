// The debug trace: levels, the line breaking of the debugger output, the
// stack report's threshold.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

#include "plat/beep.h"
#include "textstore/trace.h"

namespace {

// Sends the trace to stderr and captures it from construction until Take. Googletest allows one
// stderr capture at a time, so an object has to be ended with Take before the next is made.
struct DebuggerOutput {
    DebuggerOutput() { setenv("VJ_DEBUG_OUTPUT", "1", 1); testing::internal::CaptureStderr(); }
    std::string Take()
    {
        std::string s = testing::internal::GetCapturedStderr();
        unsetenv("VJ_DEBUG_OUTPUT");
        return s;
    }
};

}  // namespace

TEST(Trace, LevelTwoBreaksLongRunsWithoutLineFeeds)
{
    SetDebugLevel(2);
    DebugPrintf("\n");   // ends a run an earlier test left open
    DebuggerOutput out;
    std::string thirty(30, 'x');
    DebugPrintf("%s", thirty.c_str());
    DebugPrintf("%s", thirty.c_str());
    DebugPrintf("%s", thirty.c_str());
    DebugPrintf("end\n");
    DebugPrintf("%s", thirty.c_str());
    SetDebugLevel(0);
    // The break comes between whole calls: none after 60 characters, one once 90 have passed
    // without a line feed. "end\n" starts the count again, so the last thirty stay open.
    EXPECT_EQ(out.Take(), thirty + thirty + thirty + "\n" + "end\n" + thirty);
}

TEST(Trace, LevelOneWithoutMonitorWritesOnlyForcedLines)
{
    SetDebugLevel(1);
    DebuggerOutput out;
    EXPECT_EQ(AttachDebugMonitor(), 0);
    DebugPrintf("dropped\n");
    TracePrintfForced("forced\n");
    // Level 0 drops forced lines as well, so the line forced at level 1 is the only text captured.
    SetDebugLevel(0);
    DebugPrintf("off\n");
    TracePrintfForced("off\n");
    EXPECT_EQ(out.Take(), "forced\n");
}

TEST(Trace, LinesAreBoundedToTheirBuffer)
{
    SetDebugLevel(2);
    DebuggerOutput out;
    std::string big(5000, 'y');
    // The line feed stands behind the 5,000 characters and is cut off with them, so the break in
    // the output is one the trace adds.
    DebugPrintf("%s\n", big.c_str());
    SetDebugLevel(0);
    EXPECT_EQ(out.Take().size(), size_t(TRACE_LINE_SIZE - 1) + 1);  // the cut line and the break
}

TEST(Trace, StackReportBeepsTwiceAboveTheLimit)
{
    unsigned before = plat::BeepCount();
    ReportStackUse(8800);
    EXPECT_EQ(plat::BeepCount(), before);
    ReportStackUse(8801);
    EXPECT_EQ(plat::BeepCount(), before + 2);
    DebugStackCheck(1);
    DebugStackCheck(2);
}

TEST(Ctl3d, MissingLibraryLeavesThePlainLook)
{
    EXPECT_EQ(EnableCtl3d(0), 0);
    DisableCtl3d(0);
    EXPECT_EQ(Ctl3dInUse, 0);
}

#include "answers.h"

TEST(DebugHeapCheck, ListsBlocksLeftBehind)
{
    SetDebugLevel(2);
    // The call with 1 comes before the allocation; the later call with 0 lists what is still held,
    // here the 10,000 bytes of kept.
    DebugHeapCheck(1);
    HGLOBAL kept = GlobalAlloc(GMEM_MOVEABLE, 10000);
    ASSERT_NE(kept, 0);
    MessageAnswers answers;
    DebuggerOutput out;
    DebugHeapCheck(0);
    std::string lines = out.Take();
    SetDebugLevel(0);
    GlobalFree(kept);
    EXPECT_NE(lines.find(" 10000B "), std::string::npos) << lines;
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, "メモリ");
    EXPECT_EQ(answers.shown[0].caption, "残り");
}
