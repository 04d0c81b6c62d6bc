// Icons and bitmaps from the test resources, the system icons, and the
// 3-D control library that reports the plain look.
#include "platform/dialogs/dlgtest.h"

#include <cstring>
#include <string>
#include <unistd.h>

using namespace dlgtest;

namespace {

TEST_F(DialogTest, BitmapResourceBecomesABitmapOfItsSize)
{
    HBITMAP b = LoadBitmap(0, MAKEINTRESOURCE(IDB_CHECKER));
    ASSERT_NE(b, 0);
    BITMAP bm{};
    ASSERT_GT(GetObject(b, sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 8);
    EXPECT_EQ(bm.bmHeight, 8);
    // Drawn into a memory DC, the checker alternates black and white.
    HDC dc = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(dc, b);
    EXPECT_NE(GetPixel(dc, 0, 0) & 0xFFFFFF, GetPixel(dc, 1, 0) & 0xFFFFFF);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(b);
    EXPECT_EQ(LoadBitmap(0, "NOSUCH"), 0);
}

TEST_F(DialogTest, IconsOfResourcesAndOfTheSystemAreSharedAndDrawn)
{
    HICON square = LoadIcon(0, MAKEINTRESOURCE(IDI_SQUARE));
    ASSERT_NE(square, 0);
    EXPECT_EQ(LoadIcon(0, "#300"), square);
    HICON hand = LoadIcon(0, IDI_HAND);
    ASSERT_NE(hand, 0);
    EXPECT_EQ(LoadIcon(0, IDI_HAND), hand);
    EXPECT_NE(LoadIcon(0, IDI_QUESTION), hand);
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(4321)), 0);
    EXPECT_TRUE(DestroyIcon(hand));
    EXPECT_EQ(LoadIcon(0, IDI_HAND), hand);   // shared: still there
    // The hand is a red disk: its centre is drawn red, its corner leaves the paper.
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(32, 32, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    RECT r{0, 0, 32, 32};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    ASSERT_TRUE(DrawIcon(dc, 0, 0, hand));
    EXPECT_EQ(GetPixel(dc, 0, 0) & 0xFFFFFF, RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 4, 16) & 0xFFFFFF, RGB(255, 0, 0));
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

// The signs of the system icons stand in the middle of their disks: the
// dot of "!" and "?" under the stroke, the stem of "i" under its dot.
TEST_F(DialogTest, SystemIconSignsStandInTheMiddle)
{
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bm = CreateBitmap(32, 32, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    for (LPCSTR id : {IDI_EXCLAMATION, IDI_QUESTION, IDI_ASTERISK}) {
        RECT r{0, 0, 32, 32};
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        ASSERT_TRUE(DrawIcon(dc, 0, 0, LoadIcon(0, id)));
        const COLORREF disk = GetPixel(dc, 4, 16) & 0xFFFFFF;
        // The sign's ink in its bottom row (the dot or the foot) and in the
        // rows above it, by column.
        auto inked = [&](int x, int y) { return (GetPixel(dc, x, y) & 0xFFFFFF) != disk; };
        for (int y = 24; y < 27; y++) {
            for (int x = 8; x < 24; x++) {
                bool middle = x >= 14 && x < 17;
                if (id != IDI_ASTERISK) EXPECT_EQ(inked(x, y), middle) << (uintptr_t)id << " at " << x << "," << y;
                else if (middle) EXPECT_TRUE(inked(x, y)) << x << "," << y;
            }
        }
        if (id == IDI_ASTERISK)
            for (int y = 15; y < 24; y++)
                for (int x = 8; x < 24; x++) EXPECT_EQ(inked(x, y), x >= 14 && x < 17) << x << "," << y;
    }
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

TEST_F(DialogTest, Ctl3dLibraryReportsThreeDimensionalControlsOff)
{
    HINSTANCE lib = LoadLibrary("CTL3DV2.DLL");
    ASSERT_GT(lib, 32);
    typedef BOOL (*Call)(HINSTANCE);
    auto reg = reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(lib, "Ctl3dRegister")));
    ASSERT_NE(reg, nullptr);
    EXPECT_FALSE(reg(0));
    FreeLibrary(lib);
}

TEST_F(DialogTest, DlgDirListEntersTheDirectoryAndSelectReportsDirectories)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    char before[512];
    ASSERT_TRUE(getcwd(before, sizeof before));
    char spec[256];
    std::snprintf(spec, sizeof spec, "%s/commdlg/*.c", VJ_TEST_DATA);
    ASSERT_TRUE(DlgDirList(d, spec, IDC_LIST, IDC_LABEL, DDL_READWRITE | DDL_DIRECTORY));
    EXPECT_STREQ(spec, "*.c");
    char label[512];
    GetDlgItemText(d, IDC_LABEL, label, sizeof label);
    EXPECT_NE(std::string(label).find("/commdlg"), std::string::npos);
    HWND list = GetDlgItem(d, IDC_LIST);
    LRESULT prog = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "prog.c");
    LRESULT sub = SendMessage(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "[sub]");
    ASSERT_GE(prog, 0);
    ASSERT_GE(sub, 0);
    char chosen[128];
    SendMessage(list, LB_SETCURSEL, (WPARAM)prog, 0);
    EXPECT_FALSE(DlgDirSelect(d, chosen, IDC_LIST));
    EXPECT_STREQ(chosen, "prog.c");
    SendMessage(list, LB_SETCURSEL, (WPARAM)sub, 0);
    EXPECT_TRUE(DlgDirSelect(d, chosen, IDC_LIST));
    EXPECT_STREQ(chosen, "sub/");
    ASSERT_EQ(chdir(before), 0);
}

TEST_F(DialogTest, ImeStringArrivesWholeInTheFocusedField)
{
    HWND d = Modeless(MAKEINTRESOURCE(IDD_ALL));
    ASSERT_NE(d, 0);
    HWND edit = GetDlgItem(d, IDC_NAME);
    SetFocus(edit);
    SetWindowText(edit, "");
    plat::HeadlessImeString("漢字");
    Pump(d);
    char text[32];
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "漢字");
    // Undone as one change.
    SendMessage(edit, EM_UNDO, 0, 0);
    GetWindowText(edit, text, sizeof text);
    EXPECT_STREQ(text, "");
}

}  // namespace

namespace {

TEST(ModuleResources, ALibraryFindsItsOwnResourcesFirst)
{
    HINSTANCE lib = LoadLibrary("VJDTEST.DLL");
    ASSERT_GT(lib, 32);
    char buf[64];
    EXPECT_GT(LoadString(lib, 1, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "library string");
    EXPECT_GT(LoadString(0, IDS_HELLO, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "こんにちは");
    // Numbers the library lacks come from the program's tables.
    EXPECT_GT(LoadString(lib, IDS_QUOTE, buf, sizeof buf), 0);
    FreeLibrary(lib);
}

}  // namespace
