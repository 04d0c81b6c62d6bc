// Pictures of the engine's boxes and of a macro's dialog for a person to
// look at (written when VJ_LOOK_DIR names a directory), and the editor's
// status-bar control inside a macro's dialog.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/macroengine/testhost.h"

namespace {

HWND FindTitled(const std::string& title) {
    for (const auto& w : plat::HeadlessListWindows())
        if (w.title == title && w.visible) return w.hwnd;
    return 0;
}

void Picture(HWND hwnd, const char* name) {
    const char* dir = std::getenv("VJ_LOOK_DIR");
    if (dir && hwnd) plat::HeadlessWritePng(hwnd, (std::string(dir) + "/" + name).c_str());
}

TEST(MacroLook, DialogWithTheStatusBarControl) {
    testhost::OwnerWindow owner;
    // The editor registers the class; this host gives a plain one of that name.
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "VJDlgStatusBar";
    RegisterClass(&wc);
    std::string cls, text;
    bool drawn = false;
    plat::HeadlessSetModalCallback([&] {
        HWND d = FindTitled("設定");
        HWND bar = GetDlgItem(d, 500);
        char buffer[64] = "";
        GetClassName(bar, buffer, sizeof buffer);
        cls = buffer;
        GetWindowText(bar, buffer, sizeof buffer);
        text = buffer;
        Picture(d, "macrodialog.png");
        drawn = true;
        plat::HeadlessClick(GetDlgItem(d, 1), 5, 5);
    });
    EXPECT_EQ(testhost::RunSource("dim n\nsub main\ndialog \"設定\", 10, 10, 160, 90, 0, \"ＭＳ ゴシック\", 100\n"
                                  "control \"名前\", 10, \"static\", 0, 5, 5, 40, 10\n"
                                  "control \"\", 11, \"edit\", WS_BORDER, 50, 4, 100, 12\n"
                                  "control \"大きく\", 12, \"button\", BS_AUTOCHECKBOX, 5, 22, 60, 12\n"
                                  "control \"\", 13, \"combobox\", 3 or WS_VSCROLL, 70, 22, 80, 50\n"
                                  "control \"実行\", 1, \"button\", BS_DEFPUSHBUTTON, 50, 50, 44, 14\n"
                                  "control \"説明の行\", 500, \"statusbar\", 0, 0, 70, 160, 12\n"
                                  "print str$(dialog(1))\nend sub\n"),
              " 1\n");
    EXPECT_TRUE(drawn);
    EXPECT_EQ(cls, "VJDlgStatusBar");
    EXPECT_EQ(text, "説明の行");
    UnregisterClass("VJDlgStatusBar", 0);
}

TEST(MacroLook, Boxes) {
    testhost::OwnerWindow owner;
    plat::HeadlessSetModalCallback([&] {
        for (const char* title : {"入力", "選択", "色を選ぶ"}) {
            if (HWND box = FindTitled(title)) {
                std::string t = title;
                Picture(box, t == "入力" ? "inputbox.png" : t == "選択" ? "listbox.png" : "colour.png");
                PostMessage(box, WM_COMMAND, IDOK, 0);
            }
        }
    });
    EXPECT_EQ(testhost::RunSource("dim a$[3]\nsub main\nprint inputbox$(\"お名前を入れてください\", \"入力\", \"既定\")\n"
                                  "a$[1] = \"一つ目\"\na$[2] = \"二つ目\"\n"
                                  "print str$(listbox(a$, \"どれにしますか\", \"選択\"))\n"
                                  "print hex$(getcolor(&HFF, \"色を選ぶ\"))\nend sub\n"),
              "既定\n 1\nFF\n");
}

}  // namespace
