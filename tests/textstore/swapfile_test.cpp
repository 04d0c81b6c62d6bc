// The swap file: its name and place, block numbers, transfer errors and
// the free-space watch.
#include "storefixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "search/services.h"
#include "textstore/filepath.h"

using SwapFileTest = TextStoreTest;

static bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST_F(SwapFileTest, NamedInTheSwapDirectoryAndDeletedAtExit)
{
    std::string path = SwapFilePath();
    EXPECT_EQ(path, dir + "/~~VJW000.$$$");
    EXPECT_TRUE(Exists(path));
    CloseSwapFile();
    EXPECT_FALSE(Exists(path));
}

TEST_F(SwapFileTest, SecondFileTakesTheNextName)
{
    std::string first = SwapFilePath();
    // Keep the first file on disk while a second one is made.
    std::string keep = dir + "/keep";
    ASSERT_EQ(std::rename(first.c_str(), keep.c_str()), 0);
    ASSERT_EQ(std::rename(keep.c_str(), first.c_str()), 0);
    char buf[PATH_SIZE];
    std::snprintf(buf, sizeof buf, "%s/", dir.c_str());
    ASSERT_EQ(AppendTempFileName(buf), 1);
    EXPECT_EQ(std::string(buf), dir + "/~~VJW001.$$$");
}

TEST_F(SwapFileTest, BlockNumbersAreReusedLowestFirst)
{
    TextBlock block{};
    for (int n = 0; n < 3; n++) {
        block.Stamp = uint32_t(n);
        EXPECT_EQ(WriteSwapBlock(&block), n);
    }
    TextBlock back{};
    ASSERT_EQ(ReadSwapBlock(&back, 1), 1);
    EXPECT_EQ(back.Stamp, 1u);
    block.Stamp = 99;
    EXPECT_EQ(WriteSwapBlock(&block), 1);
    EXPECT_EQ(SwapBlockCount(), 3);
    EXPECT_EQ(ReadSwapBlock(&back, 3), 0);  // at or above the count: logged, refused
    EXPECT_EQ(ReadSwapBlock(&back, BLOCK_NUMBER_NONE), 0);
    EXPECT_TRUE(answers.shown.empty());
}

// Several blocks go in one transfer only to numbers that follow each
// other; each comes back as it went.
TEST_F(SwapFileTest, RunsTakeFollowingFreeNumbersOnly)
{
    TextBlock block{};
    for (int n = 0; n < 4; n++) ASSERT_EQ(WriteSwapBlock(&block), n);
    TextBlock back{};
    ASSERT_EQ(ReadSwapBlock(&back, 1), 1);  // a hole of one below the end
    TextBlock run[3]{};
    const TextBlock* blocks[3];
    for (int i = 0; i < 3; i++) {
        run[i].Stamp = uint32_t(100 + i);
        run[i].Used = uint16_t(i);
        blocks[i] = &run[i];
    }
    EXPECT_EQ(WriteSwapRun(blocks, 3), -1);
    EXPECT_EQ(SwapBlockCount(), 4);
    EXPECT_EQ(WriteSwapBlock(&block), 1);  // the hole is still free
    EXPECT_EQ(WriteSwapRun(blocks, 3), 4);
    EXPECT_EQ(SwapBlockCount(), 7);
    EXPECT_EQ(WriteSwapBlock(&block), 7);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(ReadSwapBlock(&back, 4 + i), 1);
        EXPECT_EQ(back.Stamp, uint32_t(100 + i));
        EXPECT_EQ(back.Used, i);
    }
    EXPECT_EQ(WriteSwapRun(blocks, 3), 4);  // freed by the reads
    EXPECT_EQ(WriteSwapRun(blocks, SWAP_RUN_BLOCKS + 1), -1);
    EXPECT_TRUE(answers.shown.empty());
}

// The file holds as many blocks as its disk: numbers go on past what 14
// bits could name and past the 2 GB a 32-bit offset reaches, with no
// question asked.  (The numbers below are marked used without their
// blocks, so the file stays sparse.)
TEST_F(SwapFileTest, NumbersGoOnPastSixteenThousandAndTwoGigabytes)
{
    const int past = int((int64_t(1) << 31) / SWAP_BLOCK_SIZE) + 3;
    for (int n = 0; n < past; n++) {
        int got = AllocSwapBlock();
        ASSERT_EQ(got, n);
        UseSwapBlock(got);
    }
    TextBlock block{};
    block.Stamp = 0x12345678;
    block.Used = 77;
    EXPECT_EQ(WriteSwapBlock(&block), past);
    const TextBlock* run[2] = {&block, &block};
    EXPECT_EQ(WriteSwapRun(run, 2), past + 1);
    EXPECT_EQ(SwapBlockCount(), past + 3);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_EQ(SwapErrorPending, 0);
    TextBlock back{};
    ASSERT_EQ(ReadSwapBlock(&back, past + 2), 1);
    EXPECT_EQ(back.Stamp, 0x12345678u);
    ASSERT_EQ(ReadSwapBlock(&back, past), 1);
    EXPECT_EQ(back.Used, 77);
    FreeSwapBlock(7);
    EXPECT_EQ(AllocSwapBlock(), 7);
    UseSwapBlock(7);
    EXPECT_EQ(AllocSwapBlock(), past);  // the one read back
}

TEST_F(SwapFileTest, FailedReadIsOfferedForRetry)
{
    TextBlock block{};
    block.Used = 1234;
    ASSERT_EQ(WriteSwapBlock(&block), 0);
    plat::InjectFileFault({plat::FaultOp::Read, "", 1, 30});
    answers.Queue(IDYES);
    TextBlock back{};
    EXPECT_EQ(ReadSwapBlock(&back, 0), 1);
    EXPECT_EQ(back.Used, 1234);
    EXPECT_EQ(answers.shown.size(), 1u);
    // A refused retry fails the read and leaves the problem pending.
    ASSERT_EQ(WriteSwapBlock(&block), 0);
    plat::InjectFileFault({plat::FaultOp::Read, "", 1, 30});
    answers.Queue(IDNO);
    EXPECT_EQ(ReadSwapBlock(&back, 0), 0);
    EXPECT_EQ(SwapErrorPending, 1);
    EXPECT_EQ(IsEscapePressed(), 1);
}

TEST_F(SwapFileTest, LowSpaceWarnings)
{
    const char* warning =
        "一時ファイル用のディスクがいっぱいです\n\n編集を続行するのは危険です !!\n"
        "ドライブ C: の空き容量を増やしてください\nまたは、ただちにＶＪを終了してください";
    // 900 KB free: a warning, then four new blocks without a check.
    plat::SetDiskFreeOverride(900 * 1024);
    ResetSwapSpaceCheck();
    CheckSwapSpace();
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0].text, warning);
    EXPECT_EQ(SwapCheckCountdown(), 4);
    EXPECT_EQ(SwapSpaceWarning, 0);
    for (int i = 0; i < 4; i++) CheckSwapSpace();
    EXPECT_EQ(answers.shown.size(), 1u);
    CheckSwapSpace();
    EXPECT_EQ(answers.shown.size(), 2u);
    // 400 KB free: the warning each time, no countdown.
    plat::SetDiskFreeOverride(400 * 1024);
    ResetSwapSpaceCheck();
    CheckSwapSpace();
    EXPECT_EQ(answers.shown.size(), 3u);
    EXPECT_EQ(SwapCheckCountdown(), 0);
    // Plenty of space, also beyond 2 GiB: no warning, a long countdown.
    plat::SetDiskFreeOverride(uint64_t(3) << 30);
    CheckSwapSpace();
    EXPECT_EQ(answers.shown.size(), 3u);
    EXPECT_EQ(SwapCheckCountdown(), int((uint64_t(3) << 30) / 8192 / 2));
    EXPECT_EQ(SwapFreeBytes(), int64_t(3) << 30);
}

TEST_F(SwapFileTest, UnusableSwapDirFallsBackToTheTemporaryDirectory)
{
    CloseSwapFile();
    std::snprintf(CommonSettings.SwapDir, sizeof CommonSettings.SwapDir, "%s/missing/dir", dir.c_str());
    ASSERT_EQ(CreateSwapFile(), 1);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_TRUE(answers.shown[0].dialog);
    EXPECT_EQ(answers.shown[0].caption, "ＶＪ : 初期化");
    EXPECT_NE(answers.shown[0].text.find("一時ファイルを作成できません"), std::string::npos);
    EXPECT_NE(std::string(SwapFilePath()).find("~~VJW"), std::string::npos);
}

TEST_F(SwapFileTest, NameTakenAtCreationTriesTheNext)
{
    CloseSwapFile();
    // Another instance taking the same name at the same moment.
    plat::InjectFileFault({plat::FaultOp::Open, "", 1, DOSERR_FILE_EXISTS});
    ASSERT_EQ(CreateSwapFile(), 1);
    EXPECT_TRUE(answers.shown.empty());
    EXPECT_TRUE(Exists(SwapFilePath()));
}

// Swap files that editors which ended without closing them left behind are
// deleted at start; a running editor's, another user's or one being made
// stays.
TEST_F(SwapFileTest, AbandonedSwapFilesAreDeletedAtStart)
{
    CloseSwapFile();
    auto Plant = [&](const char* name, mode_t mode, bool old) {
        std::string p = dir + "/" + name;
        int fd = open(p.c_str(), O_CREAT | O_WRONLY, mode);
        if (fd >= 0 && write(fd, "text", 4) == 4) {}
        if (fd >= 0) close(fd);
        chmod(p.c_str(), mode);
        if (old) {
            timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
            utimensat(AT_FDCWD, p.c_str(), times, 0);
        }
        return p;
    };
    std::string left = Plant("~~VJW003.$$$", 0600, true);
    std::string held = Plant("~~VJW004.$$$", 0600, true);
    std::string young = Plant("~~VJW005.$$$", 0600, false);
    std::string shared = Plant("~~VJW006.$$$", 0644, true);
    HFILE running = _lopen(held.c_str(), OF_READWRITE | OF_SHARE_EXCLUSIVE);
    ASSERT_NE(running, HFILE_ERROR);
    ASSERT_EQ(CreateSwapFile(), 1);
    EXPECT_FALSE(Exists(left));
    EXPECT_TRUE(Exists(held));
    EXPECT_TRUE(Exists(young));
    EXPECT_TRUE(Exists(shared));
    _lclose(running);
}
