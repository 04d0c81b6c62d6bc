// Started programs: WinExec's results, the task list, and the exit notice
// delivered in the context of the task that ended.
#include "win.h"
#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

struct Notice { WORD id; DWORD data; HTASK task; };
std::vector<Notice> notices;

BOOL Record(WORD id, DWORD data) {
    notices.push_back({id, data, GetCurrentTask()});
    return FALSE;
}

// Waits (for the child, not for a time) until n notices have arrived.
void AwaitNotices(size_t n) {
    for (int i = 0; i < 3000 && notices.size() < n; i++) {
        plat::PollTaskExits();
        if (notices.size() < n) usleep(10000);
    }
}

HTASK TaskOfInstance(HINSTANCE instance) {
    TASKENTRY e {};
    e.dwSize = sizeof e;
    for (BOOL ok = TaskFirst(&e); ok; ok = TaskNext(&e))
        if (e.hInst == instance) return e.hTask;
    return 0;
}

TEST(Tasks, ExitNoticeCarriesTheEndingTaskAndItsCode) {
    notices.clear();
    HTASK self = GetCurrentTask();
    ASSERT_TRUE(NotifyRegister(0, Record, NF_NORMAL));
    UINT instance = WinExec("/bin/sh -c \"exit 3\"", 1);
    ASSERT_GE(instance, 32u);
    HTASK task = TaskOfInstance((HINSTANCE)instance);
    ASSERT_NE(task, 0);
    TASKENTRY e {};
    e.dwSize = sizeof e;
    ASSERT_EQ(TaskFindHandle(&e, task), task);
    EXPECT_STREQ(e.szModule, "SH");

    AwaitNotices(1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].id, NFY_EXITTASK);
    EXPECT_EQ(notices[0].data & 0xFF, 3u);
    EXPECT_EQ(notices[0].task, task);
    EXPECT_EQ(GetCurrentTask(), self);
    EXPECT_EQ(TaskFindHandle(&e, task), 0);   // gone from the list

    // The DOS shell's "/c" runs the line with the system's shell.
    instance = WinExec("COMMAND.COM /c exit 4", 1);
    ASSERT_GE(instance, 32u);
    AwaitNotices(2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].data & 0xFF, 4u);
    EXPECT_TRUE(NotifyUnRegister(0));
    EXPECT_FALSE(NotifyUnRegister(0));
}

TEST(Tasks, MissingProgramAnswersFileNotFound) {
    EXPECT_EQ(WinExec("no-such-program-vj --x", 1), 2u);
    EXPECT_EQ(WinExec("/no/such/dir/prog", 1), 2u);
    EXPECT_EQ(WinExec("", 1), 2u);
}

}  // namespace
