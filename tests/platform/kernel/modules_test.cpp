// Modules: a test library loaded by its "DLL" name, its entries by name and
// ordinal, a missing entry and a missing library, counts and WEP.
#include "win.h"
#include "plat/kernel.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Modules, LoadsALibraryByItsDllName) {
    HINSTANCE lib = LoadLibrary("VJKTEST.DLL");
    ASSERT_GE(lib, 32);
    EXPECT_EQ(GetModuleHandle("vjktest"), lib);
    EXPECT_EQ(LoadLibrary("vjktest.dll"), lib);   // the same module, counted
    EXPECT_EQ(GetModuleUsage(lib), 2);

    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(lib, "KernelTestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    auto byOrdinal = reinterpret_cast<int (*)()>(GetProcAddress(lib, MAKEINTRESOURCE(90)));
    ASSERT_NE(byOrdinal, nullptr);
    EXPECT_EQ(byOrdinal(), 90);
    EXPECT_EQ(GetProcAddress(lib, "NoSuchEntry"), nullptr);
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCE(91)), nullptr);

    char path[256];
    int n = GetModuleFileName(lib, path, sizeof path);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(path), std::string(plat::ProgramDirectory()) + "libvjktest.so");

    int wep = 0;
    auto watch = reinterpret_cast<void (*)(int*)>(reinterpret_cast<void*>(GetProcAddress(lib, "KernelTestWatchWep")));
    ASSERT_NE(watch, nullptr);
    watch(&wep);
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(wep, 0);            // still loaded once
    EXPECT_TRUE(FreeLibrary(lib));
    EXPECT_EQ(wep, 1);            // WEP(WEP_FREE_DLL) before unloading
    EXPECT_FALSE(FreeLibrary(lib));
    EXPECT_EQ(GetModuleHandle("VJKTEST"), 0);
}

TEST(Modules, MissingLibraryFailsBelowThirtyTwo) {
    EXPECT_EQ(LoadLibrary("NOSUCHLIB.DLL"), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(LoadLibrary("/no/such/dir/VJKTEST.DLL"), DOSERR_FILE_NOT_FOUND);
    EXPECT_LT(LoadLibrary(""), 32);
}

TEST(Modules, BareNamesAreFoundInTheProgramDirectory) {
    // OpenFile looks for a bare name beyond the current directory; a name
    // with a directory, a new file and a parse are taken as they stand.
    char cwd[256];
    ASSERT_NE(_getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(_chdir("/"), 0);
    OFSTRUCT of;
    EXPECT_EQ(OpenFile("LIBVJKTEST.SO", &of, OF_EXIST), 1);
    EXPECT_EQ(std::string(of.szPathName), std::string(plat::ProgramDirectory()) + "libvjktest.so");
    EXPECT_EQ(OpenFile("LIBVJKTEST.SO", &of, OF_PARSE), 0);
    EXPECT_STREQ(of.szPathName, "/LIBVJKTEST.SO");
    EXPECT_EQ(OpenFile("./LIBVJKTEST.SO", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(OpenFile("no-such-file.vj", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, DOSERR_FILE_NOT_FOUND);
    ASSERT_EQ(_chdir(cwd), 0);
}

TEST(Modules, TheProgramIsAModule) {
    HMODULE self = GetModuleHandle(nullptr);
    EXPECT_EQ(self, plat::ProgramInstance());
    char path[256];
    ASSERT_GT(GetModuleFileName(self, path, sizeof path), 0);
    std::string p = path;
    EXPECT_EQ(p.substr(0, p.rfind('/') + 1), std::string(plat::ProgramDirectory()));
    EXPECT_EQ(GetModuleFileName(self, path, 4), 3);   // cut to the buffer
    EXPECT_EQ(GetVersion() & 0xFFFF, 0x0A03u);          // Windows 3.10
    EXPECT_TRUE(GetWinFlags() & WF_ENHANCED);
    EXPECT_FALSE(GetWinFlags() & WF_WINNT);
}

}  // namespace
