// ExtractIcon: .ico files read within their size, the icons of a loaded
// library, files without icons, and copies of icons.
#include "platform/dialogs/dlgtest.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace dlgtest;

namespace {

// Checks ExtractIcon against icon files written into a temporary directory and against the loaded
// library VJDTEST.DLL. The file tests start from the bytes SquareIco reads, write them whole or
// damaged with Put, then ask for icons by path and index. A result counts as an icon only when it
// is above 1, since lower values mean that none was extracted. Extracted icons and copies belong
// to the test, which gives them back with DestroyIcon.
std::string SquareIco()
{
    std::ifstream f(std::string(VJ_TEST_DATA) + "/resources/square.ico", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the file is complete before ExtractIcon reads it.
void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

// Index 0xFFFFFFFF asks for the number of icons, which comes back in the handle type. A count of 1
// does not prove a usable icon: text.txt also gives 1.
int Count(const std::string& file) { return int(uintptr_t(ExtractIcon(0, file.c_str(), 0xFFFFFFFFu))); }

TEST_F(DialogTest, IconFilesGiveOneIconAndDamagedOnesNone)
{
    char dirTemplate[] = "/tmp/vjiconXXXXXX";
    std::string dir = mkdtemp(dirTemplate);
    std::string ico = SquareIco();
    // Keeps the bytes changed below, at 14 and 15, inside the string.
    ASSERT_GT(ico.size(), 40u);
    Put(dir + "/good.ico", ico);
    Put(dir + "/text.txt", "not an icon");
    std::string cut = ico.substr(0, ico.size() / 2);
    Put(dir + "/cut.ico", cut);
    std::string lying = ico;
    // These are the two low bytes of the entry's size field, so the size now reads as 65535 or
    // more.
    lying[6 + 8] = char(0xFF);  // the entry claims more bytes than the file holds
    lying[6 + 9] = char(0xFF);
    Put(dir + "/lying.ico", lying);
    struct Case {
        const char* file;
        int count;
        bool icon;
    } cases[] = {
        {"good.ico", 1, true}, {"text.txt", 1, false}, {"cut.ico", 1, false}, {"lying.ico", 1, false},
        {"missing.ico", 0, false},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.file;
        EXPECT_EQ(Count(path), c.count) << c.file;
        HICON icon = ExtractIcon(0, path.c_str(), 0);
        EXPECT_EQ(uintptr_t(icon) > 1, c.icon) << c.file;
        // Index 1 is past a file's single icon, so even good.ico gives none.
        EXPECT_EQ(uintptr_t(ExtractIcon(0, path.c_str(), 1)) > 1, false) << c.file;
        if (uintptr_t(icon) > 1) {
            HICON copy = CopyIcon(0, icon);
            ASSERT_NE(copy, 0);
            EXPECT_NE(copy, icon);
            EXPECT_TRUE(DestroyIcon(icon));
            // The copy outlives the original and draws.
            HDC dc = CreateCompatibleDC(0);
            HBITMAP bm = CreateBitmap(40, 40, 1, 32, nullptr);
            HGDIOBJ old = SelectObject(dc, bm);
            EXPECT_TRUE(DrawIcon(dc, 0, 0, copy));
            SelectObject(dc, old);
            DeleteObject(bm);
            DeleteDC(dc);
            EXPECT_TRUE(DestroyIcon(copy));
            EXPECT_FALSE(DrawIcon(CreateCompatibleDC(0), 0, 0, copy));
        }
    }
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST_F(DialogTest, ALoadedLibraryGivesItsIconsAndAnUnloadedOneIsNotLoaded)
{
    EXPECT_EQ(Count("VJDTEST.DLL"), 0);  // not loaded: not looked into, and not there as a file
    HINSTANCE lib = LoadLibrary("VJDTEST.DLL");
    ASSERT_GT(lib, 32);
    EXPECT_EQ(Count("VJDTEST.DLL"), 2);
    HICON first = ExtractIcon(0, "VJDTEST.DLL", 0);
    HICON second = ExtractIcon(0, "vjdtest.dll", 1);
    EXPECT_GT(uintptr_t(first), 1u);
    EXPECT_GT(uintptr_t(second), 1u);
    EXPECT_EQ(ExtractIcon(0, "VJDTEST.DLL", 2), 0);
    DestroyIcon(first);
    DestroyIcon(second);
    FreeLibrary(lib);
}

// Icons made and destroyed again and again never run out of handles.
TEST_F(DialogTest, DestroyedIconsGiveTheirHandlesBack)
{
    char dirTemplate[] = "/tmp/vjiconXXXXXX";
    std::string dir = mkdtemp(dirTemplate);
    Put(dir + "/good.ico", SquareIco());
    std::string path = dir + "/good.ico";
    // One icon is alive at a time, so handles that DestroyIcon failed to free would add up to
    // 5000.
    for (int i = 0; i < 5000; i++) {
        HICON icon = ExtractIcon(0, path.c_str(), 0);
        ASSERT_GT(uintptr_t(icon), 1u) << i;
        DestroyIcon(icon);
    }
    std::string cmd = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
