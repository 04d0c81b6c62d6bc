// Japanese folder and file names in the macro's open-file dialog: the disk's
// names (UTF-8) are listed in Shift-JIS, a Japanese start folder is taken, a
// Japanese folder is entered, and the name handed back opens again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/macroengine/testhost.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Items(HWND list) {
    std::vector<std::string> out;
    int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        char text[256] = "";
        SendMessage(list, LB_GETTEXT, (WPARAM)i, (LPARAM)text);
        out.push_back(text);
    }
    return out;
}

std::string Contains(const std::vector<std::string>& items, const std::string& item) {
    for (const auto& i : items)
        if (i == item) return item;
    std::string all;
    for (const auto& i : items) all += "[" + i + "]";
    return all;
}

TEST(MacroFileNames, JapaneseFoldersAndFilesInTheOpenDialog) {
    testhost::OwnerWindow owner;
    fs::path dir = testhost::Scratch() / "jpnames";
    fs::remove_all(dir);
    // The dialog makes the folder of the chosen file current: the test's
    // own is restored at the end.
    fs::path cwd = fs::current_path();
    // 資料/メモ.txt, spelled on disk in UTF-8.
    fs::path folder = dir / fs::path(u8"資料");
    fs::create_directories(folder);
    std::ofstream(folder / fs::path(u8"メモ.txt")) << "abcd";
    const std::string want = dir.string() + "/資料/メモ.txt";
    const std::string body = "s$ = getfilename$(d$)\nprint s$\nprint str$(filelen(s$))";
    auto run = [&](const std::string& start) {
        return testhost::RunSource("dim d$, s$\nsub main\nd$ = \"" + start + "\"\n" + body + "\nend sub\n");
    };
    // Started in the Japanese folder: its file is listed as it reads.
    std::vector<std::string> files;
    std::string shown;
    int step = 0;
    plat::HeadlessSetModalCallback([&] {
        HWND d = GetActiveWindow();
        if (step++ != 0) return;
        files = Items(GetDlgItem(d, lst1));
        char text[300] = "";
        GetDlgItemText(d, stc1, text, sizeof text);
        shown = text;
        plat::HeadlessType("メモ.txt");
        plat::HeadlessKey(VK_RETURN);
    });
    EXPECT_EQ(run(dir.string() + "/資料"), want + "\n 4\n");
    EXPECT_EQ(Contains(files, "メモ.txt"), "メモ.txt");
    // The folder's label: the path, or "..." and the end of it that fits,
    // ending with the Japanese folder's name.
    const std::string path = dir.string() + "/資料";
    const std::string tail = shown.compare(0, 3, "...") == 0 ? shown.substr(3) : shown;
    EXPECT_TRUE(tail == path || (tail.size() < path.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
                                 tail.compare(0, 1, "/") == 0))
        << shown;
    EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), std::string("/資料").size())), "/資料");
    // Started above it: the folder is listed and entered, and its file chosen.
    std::vector<std::string> dirs;
    step = 0;
    plat::HeadlessSetModalCallback([&] {
        HWND d = GetActiveWindow();
        if (step == 0) {
            dirs = Items(GetDlgItem(d, lst2));
            plat::HeadlessType("資料");
            plat::HeadlessKey(VK_RETURN);
        } else if (step == 1) {
            files = Items(GetDlgItem(d, lst1));
            // The pattern stands in the name field again: it is cleared first.
            SetDlgItemText(d, edt1, "");
            plat::HeadlessType("メモ.txt");
            plat::HeadlessKey(VK_RETURN);
        }
        step++;
    });
    files.clear();
    EXPECT_EQ(run(dir.string()), want + "\n 4\n");
    EXPECT_EQ(Contains(dirs, "[資料]"), "[資料]");
    EXPECT_EQ(Contains(files, "メモ.txt"), "メモ.txt");
    plat::HeadlessSetModalCallback(nullptr);
    fs::current_path(cwd);
}

}  // namespace
