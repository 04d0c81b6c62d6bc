// The engine's boxes, the macro's own dialogs and its popup menus on the
// headless backend, answered as a person would from the modal callback:
// results, cancels, the stop switch of the input box, the masks per control
// kind, Ctrl+Break, and the previous dialog destroyed once.
#include <gtest/gtest.h>

#include "plat/beep.h"
#include "tests/macroengine/testhost.h"

namespace {

namespace fs = std::filesystem;

// The text a run yields when the macro stops with a runtime error. The line is that of the macro
// source, so Box(3, 19) means error 19 on the first line of a body given to Main.
std::string Box(int line, int code) {
    return "[ＶＪ：マクロエラー] t.mac " + std::to_string(line) + "行\n" + RuntimeErrorText(code) + "\n";
}

// Gives 0 when no visible window has the title. The steps call it while the box is open, since the
// window does not exist before the macro runs.
HWND FindTitled(const std::string& title) {
    for (const auto& w : plat::HeadlessListWindows())
        if (w.title == title && w.visible) return w.hwnd;
    return 0;
}

// Clicks the middle of a window.
void ClickOn(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    plat::HeadlessClick(hwnd, r.right / 2, r.bottom / 2);
}

// Runs each step once, in order, as the modal loops wait.
void Answer(std::vector<std::function<void()>> steps) {
    // The callback outlives this call, so it shares ownership of the steps and the position. The
    // position moves on before a step runs, so a step that leads to another callback gets the next
    // step and not itself again. After the last step the callback does nothing.
    auto shared = std::make_shared<std::vector<std::function<void()>>>(std::move(steps));
    auto next = std::make_shared<size_t>(0);
    plat::HeadlessSetModalCallback([shared, next] {
        if (*next < shared->size()) (*shared)[(*next)++]();
    });
}

std::string Main(const std::string& body) {
    return testhost::RunSource("dim n, s$, a$[6]\nsub main\n" + body + "\nend sub\n");
}

TEST(MacroBoxes, MessageBoxAnswers) {
    testhost::OwnerWindow owner;
    // The answer is posted, not sent, so the box handles it in its own loop after the step has
    // returned. IDNO is 7, and str$ puts a blank before a positive number, but none before 0 or a
    // negative one.
    Answer({[] { PostMessage(FindTitled("問い"), WM_COMMAND, IDNO, 0); }});
    EXPECT_EQ(Main("print str$(msgbox(\"続けますか\", MB_YESNO, \"問い\"))"), " 7\n");
    Answer({[] { plat::HeadlessKey(VK_RETURN); }});
    EXPECT_EQ(Main("print str$(msgbox(\"x\"))"), " 1\n");
    EXPECT_EQ(Main("print str$(msgbox())"), Box(3, 19));
    EXPECT_EQ(Main("print str$(msgbox(\"a\", \"b\"))"), Box(3, 9));
}

TEST(MacroBoxes, InputBoxes) {
    testhost::OwnerWindow owner;
    auto type = [](const char* text) {
        return [text] {
            HWND box = FindTitled("入力");
            SetDlgItemText(box, 3002, text);
            plat::HeadlessKey(VK_RETURN);
        };
    };
    auto cancel = [] { plat::HeadlessKey(VK_ESCAPE); };
    Answer({type("-42")});
    EXPECT_EQ(Main("print str$(inputbox(\"数は\", \"入力\", 5))"), "-42\n");
    // Without a default, an empty answer reads as 0.
    Answer({type("")});
    EXPECT_EQ(Main("print str$(inputbox(\"数は\", \"入力\"))"), "0\n");
    // A cancelled numeric box gives the lowest 32-bit integer, which keeps a cancel apart from a
    // typed 0.
    Answer({cancel});
    EXPECT_EQ(Main("print hex$(inputbox(\"数は\", \"入力\"))"), "80000000\n");
    // A letter in the numeric box: a beep, and the box stays for the next answer.
    unsigned beeps = plat::BeepCount();
    // The first step's Return is refused and leaves the box open, so the second step types into
    // the same box. One beep in all shows that "4" was accepted at once.
    Answer({type("4a"), type("4")});
    EXPECT_EQ(Main("print str$(inputbox(\"数は\", \"入力\"))"), " 4\n");
    EXPECT_EQ(plat::BeepCount(), beeps + 1);
    Answer({type("文字")});
    EXPECT_EQ(Main("print inputbox$(\"名前\", \"入力\", \"既定\")"), "文字\n");
    // A cancelled text box returns the single character 27, not an empty string, so the macro can
    // tell it from an empty answer.
    Answer({cancel});
    EXPECT_EQ(Main("print str$(asc(inputbox$(\"名前\", \"入力\")))"), " 27\n");
    // With stopinputbox on a cancel stops the macro silently...
    Answer({cancel});
    EXPECT_EQ(Main("stopinputbox 1\nn = inputbox(\"数は\", \"入力\")\nprint \"not reached\""), "");
    Answer({cancel});
    EXPECT_EQ(Main("stopinputbox 1\ns$ = inputbox$(\"名前\", \"入力\")\nprint \"not reached\""), "");
    // ...unless the macro gave a cancel text of its own, which comes back whole.
    Answer({cancel});
    EXPECT_EQ(Main("stopinputbox 1\nprint str$(len(inputbox$(\"名前\", \"入力\", \"\", string$(300, 65))))"),
              " 300\n");
    EXPECT_EQ(Main("print inputbox$()"), Box(3, 19));
    EXPECT_EQ(Main("print str$(inputbox(\"a\", \"b\", \"c\"))"), Box(3, 9));
}

TEST(MacroBoxes, ListBox) {
    testhost::OwnerWindow owner;
    std::vector<std::string> items;
    // The items are read while the box is open. a$[3] is empty and ends the list, so "four" is not
    // shown, and the tab in the second item appears as a blank. The list box counts from 0 and the
    // macro from 1: selecting index 1 gives 2.
    Answer({[&] {
        HWND list = GetDlgItem(FindTitled("選択"), 3011);
        int n = (int)SendMessage(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            char text[256] = "";
            SendMessage(list, LB_GETTEXT, i, (LPARAM)text);
            items.push_back(text);
        }
        SendMessage(list, LB_SETCURSEL, 1, 0);
        plat::HeadlessKey(VK_RETURN);
    }});
    EXPECT_EQ(Main("a$[1] = \"one\"\na$[2] = \"t\" & chr$(9) & \"wo\"\na$[4] = \"four\"\n"
                   "print str$(listbox(a$, \"どれ\", \"選択\"))"),
              " 2\n");
    EXPECT_EQ(items, (std::vector<std::string>{"one", "t wo"}));
    Answer({[] { plat::HeadlessKey(VK_ESCAPE); }});
    // The caption argument is left out between its commas. A cancel gives 0 even though the last
    // argument names an element.
    EXPECT_EQ(Main("a$[1] = \"one\"\nprint str$(listbox(a$,, \"選択\", 1))"), "0\n");
    EXPECT_EQ(Main("print str$(listbox(a$))"), "0\n");  // no first element: nothing shown
    EXPECT_EQ(Main("print str$(listbox(s$))"), Box(3, 19));
}

TEST(MacroBoxes, OpenFileAndColourDialogs) {
    testhost::OwnerWindow owner;
    fs::path dir = testhost::Scratch() / "open";
    fs::create_directories(dir);
    std::ofstream(dir / "a.txt") << "a";
    std::vector<std::string> filters;
    DWORD index = 0;
    // The filters are collected before the name is typed, as Return closes the dialog. The macro's
    // own "*.*" comes last of the five, at index 4, and is the one selected.
    Answer({[&] {
        HWND d = GetActiveWindow();
        HWND combo = GetDlgItem(d, cmb1);
        int n = (int)SendMessage(combo, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            char text[256] = "";
            SendMessage(combo, CB_GETLBTEXT, i, (LPARAM)text);
            filters.push_back(text);
        }
        index = (DWORD)SendMessage(combo, CB_GETCURSEL, 0, 0);
        plat::HeadlessType("a.txt");
        plat::HeadlessKey(VK_RETURN);
    }});
    std::string out = Main("print getfilename$(\"" + dir.string() + "\", \"*.*\", \"開く\")");
    // This must be an assertion that ends the test, because the next line reads element 4.
    ASSERT_EQ(filters.size(), 5u);
    EXPECT_EQ(filters[4], "*.*");
    EXPECT_EQ(index, 4u);
    EXPECT_EQ(out, dir.string() + "/a.txt\n");
    Answer({[] { plat::HeadlessKey(VK_ESCAPE); }});
    // The bar makes an empty result visible in the output.
    EXPECT_EQ(Main("print getfilename$ & \"|\""), "|\n");
    EXPECT_EQ(Main("print getfilename$(string$(256, 65))"), Box(3, 18));
    EXPECT_EQ(Main("print getfilename$(\"\", string$(300, 65))"), Box(3, 18));
    std::string caption;
    Answer({[&] {
        char text[64] = "";
        GetWindowText(GetActiveWindow(), text, sizeof text);
        caption = text;
        PostMessage(GetActiveWindow(), WM_COMMAND, IDOK, 0);
    }});
    // OK without a choice returns the colour passed in. A cancel gives -1 below, since 0 is itself
    // a colour, black.
    EXPECT_EQ(Main("print hex$(getcolor(&H123456, \"色\"))"), "123456\n");
    EXPECT_EQ(caption, "色");
    Answer({[] { plat::HeadlessKey(VK_ESCAPE); }});
    EXPECT_EQ(Main("print str$(getcolor(0))"), "-1\n");
}

// A macro dialog with a push button 10, an auto check box 11, a list 12, an
// edit 13 and a static 14.
const char* kDialog =
    "dialog \"設定\", 10, 10, 200, 120, 0\n"
    "control \"実行\", 10, \"button\", 0, 5, 5, 50, 14\n"
    "control \"印\", 11, \"button\", 3, 5, 25, 50, 14\n"
    "control \"\", 12, \"listbox\", 0, 60, 5, 60, 60\n"
    "control \"text\", 13, \"edit\", 0, 5, 45, 50, 12\n"
    "control \"ラベル\", 14, \"static\", 0, 5, 65, 50, 10\n"
    "a$[1] = \"x\"\na$[2] = \"y\"\na$[3] = \"z\"\ndlglistboxarray 12, a$\n";

// Looked up anew for each use, because every run of the macro makes its own dialog.
HWND Control(int id) { return GetDlgItem(FindTitled("設定"), id); }

TEST(MacroDialogs, WaitsEndByMaskAndControlKind) {
    testhost::OwnerWindow owner;
    // A push button ends the wait whatever the mask; the check box only when
    // DLGN_CLICKED is asked for.
    Answer({[] { ClickOn(Control(11)); }, [] { ClickOn(Control(10)); }});
    // The click on 11 sets the check box but does not end the wait, so dialog returns 10 and
    // dlgvalue(11) is 1. The notification 256 is the same number that the static shows as hex 100
    // below.
    EXPECT_EQ(Main(std::string(kDialog) + "n = dialog(1)\nprint str$(n) & str$(dlgvalue(11)) & str$(dlgnotify)"),
              " 10 1 256\n");
    Answer({[] { ClickOn(Control(11)); }});
    EXPECT_EQ(Main(std::string(kDialog) + "print str$(dialog(1 or DLGN_CLICKED))"), " 11\n");
    Answer({[] {
        // LB_SETCURSEL does not notify the parent, so the step sends LBN_SELCHANGE itself.
        // dlgvalue counts a list from 0, unlike the listbox function: the third item, "z", gives
        // 2.
        SendMessage(Control(12), LB_SETCURSEL, 2, 0);
        SendMessage(FindTitled("設定"), WM_COMMAND, 12, MAKELPARAM(Control(12), LBN_SELCHANGE));
    }});
    EXPECT_EQ(Main(std::string(kDialog) + "print str$(dialog(1 or DLGN_SELCHANGE)) & dlgtext$(12) & str$(dlgvalue(12))"),
              " 12z 2\n");
    Answer({[] { SetWindowText(Control(13), "changed"); }});
    EXPECT_EQ(Main(std::string(kDialog) + "print str$(dialog(1 or DLGN_CHANGE)) & dlgtext$(13)"), " 13changed\n");
    Answer({[] { ClickOn(Control(14)); }});
    EXPECT_EQ(Main(std::string(kDialog) + "print str$(dialog(1 or DLGN_STATICCLICKED)) & hex$(dlgnotify)"),
              " 14100\n");
    Answer({[] { plat::HeadlessKey(VK_CANCEL, plat::ModCtrl); }});
    EXPECT_EQ(Main(std::string(kDialog) + "n = dialog(1)\nprint \"not reached\""), Box(13, 43));
}

TEST(MacroDialogs, ReadAndSetControls) {
    testhost::OwnerWindow owner;
    std::string read = "dim b$[5]\n";
    // This source declares b$ with two elements, so it cannot go through Main. dlglistboxarray
    // still reports 3, the items in the list, while only "x" and "y" are read from b$. Hiding
    // control 13 makes dlgenable answer 0 for it too; true is printed as -1. The closing dialog(0)
    // returns 0 without any answer being prepared.
    EXPECT_EQ(testhost::RunSource("dim n, s$, a$[6], b$[2]\nsub main\n" + std::string(kDialog) +
                                  "dlgvalue 12, 1\ndlgvalue 11, 1\ndlgtext$ 13, \"new\"\ndlgtext$ 0, \"題\"\n"
                                  "print dlgtext$(12) & str$(dlgvalue(11)) & dlgtext$(13) & dlgtext$(0)\n"
                                  "print str$(dlglistboxarray(12, b$)) & b$[1] & b$[2]\n"
                                  "dlgvisible 13, 0\nprint str$(dlgenable(13)) & str$(dlgvisible(13)) & "
                                  "str$(dlgenable(10))\ndlgenable 10, 0\nprint str$(dlgenable(10))\n"
                                  "print str$(dlghwnd(99)) & str$(dlghwnd(0) <> 0) & str$(dlghwnd(10) <> 0)\n"
                                  "print str$(dlgitemcmd(13, 12, 0, \"by message\")) & dlgtext$(13)\n"
                                  "dlgcolor 0, -1, &HFFFFFF\ndlgcolor 13, 255, 0\n"
                                  "print str$(dialog(0))\nend sub\n"),
              "y 1new題\n 3xy\n00-1\n0\n0-1-1\n 1by message\n0\n");
    // Error 47 is for a control of the wrong kind, 46 for a number no control has, and 16 for the
    // mask 2.
    const struct {
        const char* line;
        int code;
    } errors[] = {
        {"print str$(dlgvalue(13))", 47},
        {"print str$(dlgvalue(99))", 46},
        {"dlgvalue 13, 1", 47},
        {"dlgcolor 99, 1, 2", 46},
        {"print str$(dialog(2))", 16},
        {"print str$(dlglistboxarray(13, a$))", 47},
    };
    for (const auto& e : errors)
        EXPECT_EQ(Main(std::string(kDialog) + e.line), Box(13, e.code)) << e.line;
    // Without a dialog: 45, and 46 from dlgenable and dlgvisible.
    EXPECT_EQ(Main("print str$(dlgvalue(1))"), Box(3, 45));
    EXPECT_EQ(Main("control \"a\", 1, \"button\", 0, 0, 0, 1, 1"), Box(3, 45));
    EXPECT_EQ(Main("print str$(dlgenable(1))"), Box(3, 46));
}

TEST(MacroDialogs, PreviousDialogGoesOnceWhenTheNextIsShown) {
    testhost::OwnerWindow owner;
    std::vector<std::string> seen;
    Answer({[&] {
        // Hidden windows count here too, so finding only the second title means the first dialog
        // is destroyed and not merely hidden.
        for (const auto& w : plat::HeadlessListWindows())
            if (w.title == "一" || w.title == "二") seen.push_back(w.title);
        plat::HeadlessKey(VK_CANCEL, plat::ModCtrl);
    }});
    // The run is driven by hand instead of through Main, because the context must be looked at
    // between the end of the macro and its release.
    testhost::Start();
    std::string path = (testhost::Scratch() / "two.mac").string();
    std::ofstream(path, std::ios::binary) << "dim n\nsub main\ndialog \"一\", 0, 0, 50, 50, 0\n"
                                             "dialog \"二\", 0, 0, 50, 50, 0\nn = dialog(1)\nend sub\n";
    testhost::BoxDirectory() = testhost::Scratch().string() + "/";
    MacroCompile(2);
    MacroContext ctx{};
    ASSERT_EQ(toicmain(path.c_str(), "main", &ctx), 1);
    MacroExec(1, &ctx);
    while (ctx.Pc != MACRO_PC_DONE) ExecMacro1(&ctx.Pc, 0);
    MacroExec(2, &ctx);
    EXPECT_EQ(seen, std::vector<std::string>{"二"});
    EXPECT_EQ(ctx.PrevDialog, 0);
    // The handle is kept because the context is released next. The last dialog outlives
    // MacroExec(2) and goes with MacroExec(4).
    HWND second = ctx.Dialog;
    EXPECT_TRUE(IsWindow(second));
    MacroExec(4, &ctx);
    EXPECT_FALSE(IsWindow(second));
}

TEST(MacroMenus, ArrayAndFileMenus) {
    testhost::OwnerWindow owner;
    // >Sub, A, <, B: the submenu holds A; B follows it (chosen by their
    // mnemonics).
    Answer({[] { plat::HeadlessType("sa"); }});
    std::string items = "a$[1] = \">&Sub\"\na$[2] = \"&A\"\na$[3] = \"<\"\na$[4] = \"&B\"\n";
    // The result is the index in the array, with the markers counted: "&A" is element 2 and "&B"
    // element 4. The submenu and the menu around it make the two calls checked below.
    EXPECT_EQ(Main(items + "print str$(popupmenu(a$))"), " 2\n");
    // The editor hears of every menu before it shows.
    EXPECT_EQ(testhost::Host().calls, (std::vector<std::string>{"-1 op0", "-2 op0"}));
    Answer({[] { plat::HeadlessType("b"); }});
    EXPECT_EQ(Main(items + "print str$(popupmenu(a$, 10, 20))"), " 4\n");
    Answer({[] { plat::HeadlessKey(VK_ESCAPE); }});
    EXPECT_EQ(Main(items + "print str$(popupmenu(a$))"), "0\n");
    EXPECT_EQ(Main("print str$(popupmenu(a$))"), "0\n");
    EXPECT_EQ(Main("print str$(popupmenu(s$))"), Box(3, 19));

    fs::path file = testhost::Scratch() / "menu.txt";
    std::ofstream(file, std::ios::binary) << "\x01Grey\r\n-\r\n\r\nCopy\tCtrl+C\r\n";
    // Two presses of Down reach "Copy", the fourth line of the file. The result leaves out the tab
    // and the shortcut after it.
    Answer({[] {
        plat::HeadlessKey(VK_DOWN);
        plat::HeadlessKey(VK_DOWN);
        plat::HeadlessKey(VK_RETURN);
    }});
    EXPECT_EQ(Main("print popupmenuf$(\"" + file.string() + "\") & \"|\""), "Copy|\n");
    Answer({[] { plat::HeadlessKey(VK_ESCAPE); }});
    EXPECT_EQ(Main("print popupmenuf$(\"" + file.string() + "\") & \"|\""), "|\n");
    // A missing file gives the same empty string as a cancel, whereas a name of 280 characters
    // raises error 18.
    EXPECT_EQ(Main("print popupmenuf$(\"nothere.txt\") & \"|\""), "|\n");
    EXPECT_EQ(Main("print popupmenuf$(string$(280, 65))"), Box(3, 18));
}

}  // namespace
