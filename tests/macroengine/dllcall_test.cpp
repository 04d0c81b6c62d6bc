// Declared library functions: a library of the tests called with every
// argument and result kind, the length of a string it shortened, null
// pointers, by-reference variables, argument counts, the libraries that are
// missing or refused, two slots for one library and their unloading.
#include <gtest/gtest.h>

#include "tests/macroengine/testhost.h"

namespace {

// Runs macro sources that call into a small test library and compares what they print, error boxes
// included, with the expected text. RunMain puts one shared block of declarations before the
// statements under test, and Box builds the error box for a line and an error code, filling the
// message's first %s, or failing that %c, with the insert. The last test drives compiling, running
// and release by itself, because it has to look at the loaded module between those steps.
std::string Box(int line, int code, const std::string& insert = "") {
    std::string text = RuntimeErrorText(code);
    size_t at = text.find("%s");
    if (at == std::string::npos) at = text.find("%c");
    if (at != std::string::npos) text.replace(at, 2, insert);
    return "[ＶＪ：マクロエラー] t.mac " + std::to_string(line) + "行\n" + text + "\n";
}

const char* kDeclares =
    "type Point\n  x as integer\n  y as long\nend type\n"
    "dllname \"VJMTEST.DLL\"\n"
    "cdeclare int AddInts(int, int)\n"
    "cdeclare long AddLongs(long, long)\n"
    "cdeclare long Mix(int, long, lpcstr, int)\n"
    "cdeclare int Shorten(lpstr)\n"
    "cdeclare int IsNull(lpcstr)\n"
    "cdeclare void SetLong(long*)\n"
    "cdeclare void SetInt(int*)\n"
    "cdeclare void FillPoint(Point*)\n"
    "cdeclare int Wide()\n"
    "cdeclare int Sum12(int, int, int, int, int, int, int, int, int, int, int, int)\n"
    "cdeclare int Missing()\n"
    "dim n, k as integer, a[2], w[2] as integer, s$, pt as Point\n";

// The first line of sub main.
constexpr int kFirst = 19;

std::string RunMain(const std::string& body) { return testhost::RunSource(std::string(kDeclares) + "sub main\n" + body + "\nend sub\n"); }

// An int result is 16 bits wide: 30000 + 10000 = 40000 comes back as 40000 - 65536 = -25536.
TEST(MacroLibraries, ArgumentsAndResultsOfEveryKind) {
    EXPECT_EQ(RunMain("print str$(AddInts(30000, 10000)) & str$(AddLongs(2000000000, 1))\n"
                  "print str$(Mix(-3, 70000, \"abcd\", 5))\n"
                  "print str$(Wide()) & str$(Sum12(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12))\n"
                  "call AddInts(1, 2)\nAddInts(1, 2)\n"),
              "-25536 2000000001\n 404005\n-32767 78\n");
}

// str$ puts a space before a positive number but none before zero, so " 7 10" reads as 7, 1 and 0:
// the number 0 arrives as a null pointer, an empty string does not.
TEST(MacroLibraries, StringsAndReferences) {
    EXPECT_EQ(RunMain("s$ = \"hello\"\nn = Shorten(s$)\nprint str$(n) & \" \" & s$ & str$(len(s$))\n"
                  "print str$(Shorten(\"literal\")) & str$(IsNull(0)) & str$(IsNull(\"\"))\n"
                  "SetLong(n)\nSetInt(k)\nSetLong(a)\nSetInt(w)\nFillPoint(pt)\n"
                  "print str$(n) & str$(k) & str$(a[0]) & str$(w[0]) & str$(pt.x) & str$(pt.y)"),
              " 5 he 2\n 7 10\n 123456-7 123456-7 3 70000\n");
}

TEST(MacroLibraries, ArgumentErrors) {
    const struct {
        const char* line;
        int code;
    } cases[] = {
        {"n = IsNull(1)", 9},
        {"SetLong(k)", 9},
        {"SetInt(n)", 9},
        {"FillPoint(n)", 9},
        {"n = AddInts(\"a\", 1)", 9},
        {"n = AddInts(1)", 14},
        {"n = AddInts(1, 2, 3)", 13},
        {"n = Wide(1)", 13},
        {"n = SetInt(k)", 17},
        {"AddInts 1, 2", 20},
    };
    // The "(" shows up only in a message that has a placeholder; Box leaves the other texts as
    // they are.
    for (const auto& c : cases) EXPECT_EQ(RunMain(c.line), Box(kFirst, c.code, "(")) << c.line;
    // A function the library lacks fails when it is called, not when it is declared: the other
    // tests carry the same declaration and run.
    EXPECT_EQ(RunMain("Missing()"), Box(kFirst, 30, "Missing"));
}

TEST(MacroLibraries, MissingAndSystemLibraries) {
    const struct {
        const char* dllname;
        const char* file;
    } cases[] = {
        {"\"NOSUCH.DLL\"", "NOSUCH.DLL"},
        {"USER", "user.exe"},
        {"KERNEL", "krnl386.exe"},
        {"GDI", "gdi.exe"},
        {"\"C:\\WINDOWS\\SYSTEM\\USER.EXE\"", "C:\\WINDOWS\\SYSTEM\\USER.EXE"},
    };
    for (const auto& c : cases) {
        std::string source = std::string("dllname ") + c.dllname + "\ncdeclare long GetTickCount()\nsub main\n"
                             "print str$(GetTickCount())\nend sub\n";
        EXPECT_EQ(testhost::RunSource(source), Box(4, 29, c.file)) << c.dllname;
    }
}

TEST(MacroLibraries, TwoSlotsForOneLibraryAndTheirRelease) {
    testhost::Start();
    std::string path = (testhost::Scratch() / "two.mac").string();
    std::ofstream(path, std::ios::binary) << "dllname \"VJMTEST.DLL\"\ncdeclare int AddInts(int, int)\n"
                                             "dllname \"vjmtest.dll\"\ncdeclare long AddLongs(long, long)\n"
                                             "sub main\nprint str$(AddInts(1, 2) + AddLongs(3, 4))\nend sub\n";
    testhost::BoxDirectory() = testhost::Scratch().string() + "/";
    MacroCompile(2);
    MacroContext ctx{};
    ASSERT_EQ(toicmain(path.c_str(), "main", &ctx), 1);
    MacroExec(1, &ctx);
    while (ctx.Pc != MACRO_PC_DONE) ExecMacro1(&ctx.Pc, 0);
    MacroExec(2, &ctx);
    EXPECT_EQ(testhost::Host().output, " 10\n");
    HINSTANCE module = GetModuleHandle("VJMTEST.DLL");
    ASSERT_GT(module, 32);
    EXPECT_EQ(GetModuleUsage(module), 2);
    // The end of the run left the library loaded with one use for each slot; this call gives both
    // back.
    MacroExec(4, &ctx);
    EXPECT_EQ(GetModuleUsage(module), 0);
}

}  // namespace
