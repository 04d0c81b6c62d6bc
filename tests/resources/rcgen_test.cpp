// The resource generator: scripts compiled into tables that the platform's
// look-up finds, in the byte layouts the dialog manager and menus read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "win.h"
#include "platform/user/dialogtemplate.h"
#include "data/resources/testids.h"

namespace {

// Reads in binary mode so that no byte is translated. A file that cannot be opened gives an empty
// string, not an error, so a caller notices it only through its own comparison.
std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(Rcgen, StringsAreShiftJisAndCutOnCharacterBoundaries)
{
    char buf[64];
    // The count is in bytes without the terminator: five double-byte characters give 10.
    EXPECT_EQ(LoadString(0, IDS_HELLO, buf, sizeof buf), 10);
    EXPECT_STREQ(buf, "こんにちは");
    EXPECT_EQ(LoadString(0, IDS_QUOTE, buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "say \"hi\"\tnow");
    // Room for three bytes: the second double-byte character does not fit.
    EXPECT_EQ(LoadString(0, IDS_HELLO, buf, 4), 2);
    EXPECT_STREQ(buf, "こ");
    // The buffer still holds "こ" from the call before, so the empty string below shows that a
    // failed look-up clears it.
    EXPECT_EQ(LoadString(0, 999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST(Rcgen, DialogTemplateHasEveryControlWithItsDefaults)
{
    HRSRC r = FindResource(0, MAKEINTRESOURCE(IDD_ALL), RT_DIALOG);
    ASSERT_NE(r, 0);
    plat::DialogTemplate t;
    // The resource's size goes in with its pointer, which gives the parser the end of the data.
    // The checks below read t, so a failed parse must end the test here.
    ASSERT_TRUE(plat::ParseDialogTemplate(LockResource(LoadResource(0, r)), SizeofResource(0, r), &t));
    EXPECT_EQ(t.style, (DWORD)(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT));
    EXPECT_EQ(t.x, 10);
    EXPECT_EQ(t.cx, 220);
    EXPECT_EQ(t.cy, 150);
    EXPECT_EQ(t.caption, "全部の部品");
    EXPECT_EQ(t.pointSize, 9);
    EXPECT_EQ(t.faceName, "ＭＳ ゴシック");
    // Must stop the test on a mismatch: the loop and the checks after it index items up to 14.
    ASSERT_EQ(t.items.size(), 15u);

    struct Expect { WORD id; const char* cls; DWORD style; const char* text; };
    // The style bits common to every row but IDC_CUSTOM, which is expected without WS_VISIBLE.
    const DWORD cv = WS_CHILD | WS_VISIBLE;
    // In the order of the template's items, since the loop pairs the two by index.
    const Expect rows[] = {
        {IDC_LABEL, "STATIC", cv | SS_LEFT | WS_GROUP, "名前(&N):"},
        {IDC_NAME, "EDIT", cv | ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, ""},
        {IDC_GROUP, "BUTTON", cv | BS_GROUPBOX, "種類"},
        {IDC_RADIO1, "BUTTON", cv | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, "一(&1)"},
        {IDC_RADIO2, "BUTTON", cv | BS_AUTORADIOBUTTON, "二(&2)"},
        {IDC_CHECK, "BUTTON", cv | BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, "確認(&C)"},
        {IDC_STATE3, "BUTTON", cv | BS_3STATE | WS_TABSTOP, "三値"},
        {IDC_LIST, "LISTBOX", cv | LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_VSCROLL | WS_TABSTOP, ""},
        {IDC_COMBO, "COMBOBOX", cv | CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, ""},
        {IDC_SCROLL, "SCROLLBAR", cv | SBS_HORZ, ""},
        {IDC_PICTURE, "STATIC", cv | SS_ICON, ""},
        {IDC_FRAME, "STATIC", cv | SS_BLACKFRAME, ""},
        {IDC_CUSTOM, "VJTestClass", WS_CHILD | WS_BORDER, "カスタム"},
        {IDOK, "BUTTON", cv | BS_DEFPUSHBUTTON | WS_TABSTOP, "ＯＫ"},
        {IDCANCEL, "BUTTON", cv | BS_PUSHBUTTON | WS_TABSTOP, "ｷｬﾝｾﾙ"},
    };
    for (size_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.items[i].id, rows[i].id);
        EXPECT_EQ(t.items[i].className, rows[i].cls);
        EXPECT_EQ(t.items[i].style, rows[i].style);
        // An item whose text is a resource number has no string to compare; the picture, item 10,
        // is checked by its number after the loop.
        if (!t.items[i].textIsId) {
            EXPECT_EQ(t.items[i].text, rows[i].text);
        }
    }
    EXPECT_TRUE(t.items[10].textIsId);
    EXPECT_EQ(t.items[10].textId, IDI_SQUARE);
    EXPECT_EQ(t.items[0].x, 6);
    EXPECT_EQ(t.items[0].cx, 40);
    EXPECT_EQ(t.items[14].y, 130);

    // A template cut short is refused, not read past its end.
    EXPECT_FALSE(plat::ParseDialogTemplate(LockResource(LoadResource(0, r)), SizeofResource(0, r) - 3, &t));
}

TEST(Rcgen, NamesIgnoreCaseAndNumbersMayBeWrittenWithHash)
{
    EXPECT_NE(FindResource(0, "nested", RT_DIALOG), 0);
    EXPECT_NE(FindResource(0, "NESTED", RT_DIALOG), 0);
    // The type is part of the key: the dialog's name finds nothing among the menus.
    EXPECT_EQ(FindResource(0, "NESTED", RT_MENU), 0);
    EXPECT_EQ(FindResource(0, "#100", RT_DIALOG), FindResource(0, MAKEINTRESOURCE(IDD_ALL), RT_DIALOG));
    EXPECT_NE(FindResource(0, "cross", RT_CURSOR), 0);
}

TEST(Rcgen, MenuTemplateMarksPopupsSeparatorsAndLastItems)
{
    HRSRC r = FindResource(0, MAKEINTRESOURCE(IDM_MAIN), RT_MENU);
    ASSERT_NE(r, 0);
    const BYTE* p = (const BYTE*)LockResource(LoadResource(0, r));
    // Built with an explicit length because the template is full of zero bytes, at which a plain C
    // string would end.
    std::string bytes((const char*)p, SizeofResource(0, r));
    std::string expect;
    // Appends a 16-bit word, low byte first: 101 becomes 0x65 0x00.
    auto w = [&](unsigned v) { expect += (char)(v & 0xFF); expect += (char)(v >> 8); };
    auto s = [&](const char* t) { expect += t; expect += '\0'; };
    w(0); w(0);
    // A popup has flags and text but no id word; its items follow directly.
    w(MF_POPUP); s("ファイル(&F)");
    w(0); w(101); s("開く(&O)...\tCtrl+O");
    // A separator is an item with zero flags, zero id and empty text, five bytes in all.
    w(0); w(0); s("");
    // MF_END here closes the popup's list; the one on the next item closes the top level.
    w(MF_GRAYED | MF_END); w(102); s("終了(&X)");
    w(MF_CHECKED | MF_END); w(103); s("ヘルプ(&H)");
    EXPECT_EQ(bytes, expect);
}

TEST(Rcgen, FilesAreEmbeddedVerbatim)
{
    const std::string dir = VJ_TEST_DATA "/resources/";
    struct { LPCSTR name; LPCSTR type; const char* file; } rows[] = {
        {MAKEINTRESOURCE(IDI_SQUARE), RT_ICON, "square.ico"},
        {MAKEINTRESOURCE(IDB_CHECKER), RT_BITMAP, "checker.bmp"},
        {"Cross", RT_CURSOR, "cross.cur"},
    };
    for (auto& row : rows) {
        HRSRC r = FindResource(0, row.name, row.type);
        ASSERT_NE(r, 0) << row.file;
        std::string data((const char*)LockResource(LoadResource(0, r)), SizeofResource(0, r));
        EXPECT_EQ(data, ReadAll(dir + row.file)) << row.file;
    }
}

// Runs rcgen on a script text; returns its exit status and error output.
int RunRcgen(const std::string& script, std::string* errors)
{
    // A writable array, because mkdtemp puts the real name in place of the X's.
    char dir[] = "/tmp/rcgenXXXXXX";
    if (!mkdtemp(dir)) return -1;
    std::string d = dir;
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the command reads it.
    std::ofstream(d + "/bad.rc") << script;
    std::string cmd = std::string(VJ_RCGEN) + " -o " + d + "/out.cpp -m bad -H " + VJ_SOURCE_INCLUDE +
                      "/win/user.h -H " + VJ_SOURCE_INCLUDE + "/win/dialog.h " + d + "/bad.rc 2>" + d + "/err";
    int status = std::system(cmd.c_str());
    *errors = ReadAll(d + "/err");
    // Only after the error file has been read, since it lies in this directory.
    std::system(("rm -rf " + d).c_str());
    return status;
}

TEST(Rcgen, BadScriptsAreReportedWithTheirLine)
{
    struct { const char* script; const char* message; } rows[] = {
        {"1 DIALOG 0,0,10,10\nBEGIN\n  PUSHBUTTON \"x\", NOSUCH, 1,1,1,1\nEND\n", "bad.rc:3: unknown symbol NOSUCH"},
        {"1 DIALOG 0,0,10,10\nBEGIN\n  BUTTONX \"x\", 1, 1,1,1,1\nEND\n", "bad.rc:3: unknown control statement BUTTONX"},
        {"STRINGTABLE\nBEGIN\n 1, \"a\"\n 1, \"b\"\nEND\n", "bad.rc:4: string 1 defined twice"},
        {"1 ICON \"missing.ico\"\n", "bad.rc:1: cannot read missing.ico"},
        {"1 MENU\nBEGIN\n MENUITEM \"open\n", "bad.rc:3: unterminated string"},
        {"1 WIDGET 3\n", "bad.rc:1: unknown resource type WIDGET"},
    };
    for (auto& row : rows) {
        std::string err;
        EXPECT_NE(RunRcgen(row.script, &err), 0) << row.script;
        // Searched for within the output, not compared whole, so a directory path before "bad.rc"
        // does not matter.
        EXPECT_NE(err.find(row.message), std::string::npos) << err;
    }
}

}  // namespace
