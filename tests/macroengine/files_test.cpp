// Files, directories and file numbers of macros, in a directory of the test:
// line ends and the end flag, print # and its number layout, file numbers
// and their errors, dir$ and its attributes, the names macros are handed,
// and a file left open by a context that runs twice.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/macroengine/testhost.h"

namespace {

namespace fs = std::filesystem;

std::string Box(int line, int code) {
    return "[ＶＪ：マクロエラー] t.mac " + std::to_string(line) + "行\n" + RuntimeErrorText(code) + "\n";
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A fresh directory inside the scratch directory, named for the test.
fs::path Folder(const char* name) {
    fs::path dir = testhost::Scratch() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the statements of sub main with D$ set to the folder (with a
// trailing '/').
std::string RunIn(const fs::path& dir, const std::string& body) {
    return testhost::RunSource("dim d$, s$, n\nsub main\nd$ = \"" + dir.string() + "/\"\n" + body + "\nend sub\n");
}

TEST(MacroFiles, LineEndsAndTheEndFlag) {
    fs::path dir = Folder("lines");
    WriteAll(dir / "ends.txt", "a\rb\nc\r\nd\n\re");
    WriteAll(dir / "empty.txt", "");
    std::string loop = "open d$ & \"ends.txt\" for input as #1\n"
                       "do while not eof(1)\nlineinput #1, s$\nprint \"[\" & s$ & \"]\"\nloop\nclose #1\n";
    EXPECT_EQ(RunIn(dir, loop), "[a]\n[b]\n[c]\n[d]\n[]\n[e]\n");
    // An empty file is at its end at once; reading it is error 41 (line 6).
    EXPECT_EQ(RunIn(dir, "open d$ & \"empty.txt\" for input as 2\nprint str$(eof(#2))\nlineinput #2, s$"),
              "-1\n" + Box(6, 41));
    // A line of more than 10,000 bytes comes in pieces.
    WriteAll(dir / "long.txt", std::string(10005, 'x') + "\nz");
    EXPECT_EQ(RunIn(dir, "open d$ & \"long.txt\" for input as 1\nlineinput #1, s$\nprint str$(len(s$))\n"
                       "lineinput #1, s$\nprint s$\nlineinput #1, s$\nprint s$ & str$(eof(1))"),
              " 10000\nxxxxx\nz-1\n");
}

TEST(MacroFiles, PrintWritesItemsAndLineEnds) {
    fs::path dir = Folder("print");
    RunIn(dir, "open d$ & \"p.txt\" for output as #3\nprint #3, \"a\", 5; -5\nprint #3, \"b\";\n"
             "print #3, 0\nprint #3\nclose #3\nopen d$ & \"p.txt\" for append as #3\n"
             "print #3, \"end\"\nclose 3");
    EXPECT_EQ(ReadAll(dir / "p.txt"), "a\t 5 -5 \r\nb 0 \r\n\r\nend\r\n");
    // dprint with a file number writes the same way.
    RunIn(dir, "open d$ & \"q.txt\" for output as 1\ndprint #1, 7, \"x\"\nclose 1");
    EXPECT_EQ(ReadAll(dir / "q.txt"), " 7 \tx\r\n");
}

TEST(MacroFiles, BinaryAccessSeekAndInputb) {
    fs::path dir = Folder("binary");
    WriteAll(dir / "b.bin", std::string("0123\0" "56789", 10));
    EXPECT_EQ(RunIn(dir, "open d$ & \"b.bin\" for binary as 1\nseek #1, 6\nprint inputb$(3, #1) & str$(seek(1))\n"
                       "seek 1, 3\nprint #1, \"ab\";\nprint str$(seek(#1))\nseek #1, 1\n"
                       "s$ = inputb$(10000, 1)\nprint str$(len(s$)) & str$(eof(1))\n"
                       "print str$(len(inputb$(5, 1)))\nclose 1"),
              "567 9\n 5\n 10-1\n0\n");
    EXPECT_EQ(ReadAll(dir / "b.bin"), std::string("01ab\0" "56789", 10));
}

TEST(MacroFiles, FileNumbersAndTheirErrors) {
    fs::path dir = Folder("numbers");
    WriteAll(dir / "f.txt", "x\n");
    std::string open4;
    for (int i = 1; i <= 4; i++) open4 += "open d$ & \"f.txt\" for input as " + std::to_string(i) + "\n";
    EXPECT_EQ(RunIn(dir, open4 + "print str$(freefile)\nopen d$ & \"f.txt\" for input as #5\nprint str$(freefile())\n"
                               "open d$ & \"f.txt\" for input as 1"),
              " 5\n0\n" + Box(11, 38));
    const struct {
        const char* body;
        int code;
    } cases[] = {
        {"close #9", 16},
        {"close 2", 37},
        {"print str$(eof(0))", 16},
        {"lineinput #1, s$", 37},
        {"open \"\" for input as 1", 16},
        {"open d$ & \"f.txt\" for input as \"1\"", 9},
        {"seek #1, 1", 37},
        {"print inputb$(10001, 1)", 18},
        {"kill \"\"", 16},
        {"name \"\" as \"x\"", 16},
        {"name d$ & \"nothere\" as d$ & \"b\"", 40},
        {"mkdir d$ & \"no/such/dir\"", 32},
        {"chdir d$ & \"nothere\"", 32},
        {"chdrive \"D\"", 32},
        {"chdrive \"1\"", 16},
        {"print dir$", 34},
        {"print str$(filelen(\"\"))", 16},
        {"open string$(300, 65) for input as 1", 18},
    };
    for (const auto& c : cases) {
        // dir$ without a pattern fails before the first search since the
        // library was bound, whatever earlier tests searched.
        if (c.code == 34) InitMacro(1, testhost::Callback, testhost::Table().data());
        EXPECT_EQ(RunIn(dir, c.body), Box(4, c.code)) << c.body;
    }
    // A file that cannot be opened names itself (the host takes the scratch
    // directory out of box texts).
    EXPECT_EQ(RunIn(dir, "open d$ & \"none.txt\" for input as 1"),
              "[ＶＪ：マクロエラー] t.mac 4行\nファイル(numbers/none.txt)をオープンできません\n");
    // kill of a missing file says nothing.
    EXPECT_EQ(RunIn(dir, "kill d$ & \"none.txt\"\nprint \"ok\""), "ok\n");
}

TEST(MacroFiles, DirectoriesAndAttributes) {
    fs::path dir = Folder("dirs");
    WriteAll(dir / "b.txt", "12345");
    WriteAll(dir / "a.txt", "");
    WriteAll(dir / ".hidden", "h");
    fs::create_directories(dir / "sub");
    chmod((dir / "a.txt").c_str(), 0444);
    std::string list = "s$ = dir$(d$ & \"*.*\")\ndo while s$ <> \"\"\nprint s$\ns$ = dir$()\nloop\nprint dir$ & \"|\"\n";
    EXPECT_EQ(RunIn(dir, list), "a.txt\nb.txt\n|\n");
    EXPECT_EQ(RunIn(dir, "s$ = dir$(d$ & \"*.*\", &H10)\ndo while s$ <> \"\"\nprint s$\ns$ = dir$\nloop"),
              ".\n..\nsub\n");
    EXPECT_EQ(RunIn(dir, "print dir$(d$ & \"*.*\", 2)\nprint dir$\nprint dir$(d$ & \"*.doc\") & \"|\""),
              ".hidden\na.txt\n|\n");
    EXPECT_EQ(RunIn(dir, "print str$(filelen(d$ & \"b.txt\")) & str$(filelen(d$ & \"x\"))\n"
                       "print hex$(getattr(d$ & \"a.txt\")) & \" \" & hex$(getattr(d$ & \"sub\")) & \" \" & "
                       "hex$(getattr(d$ & \".hidden\")) & str$(getattr(d$ & \"x\"))\n"
                       "print str$(len(filedatetime$(d$ & \"b.txt\"))) & \"|\" & filedatetime$(d$ & \"x\") & \"|\""),
              " 5-1\n21 10 22-1\n 17||\n");
    // mkdir, name (also into another directory), rmdir, kill.
    EXPECT_EQ(RunIn(dir, "mkdir d$ & \"new\"\nname d$ & \"b.txt\" as d$ & \"new/c.txt\"\n"
                       "print dir$(d$ & \"new/*.*\")\nkill d$ & \"new/c.txt\"\nrmdir d$ & \"new\"\n"
                       "print str$(getattr(d$ & \"new\"))"),
              "c.txt\n-1\n");
    chmod((dir / "a.txt").c_str(), 0644);
}

TEST(MacroFiles, NamesHandedToMacrosOpenAgain) {
    fs::path dir = Folder("names");
    WriteAll(dir / "Memo.txt", "memo\n");
    std::string win = dir.string();
    for (char& c : win) c = c == '/' ? '\\' : c;
    std::string body = "chdir d$\nprint curdir$\nprint curdir$(\"\")\nprint curdir$(\"c\")\n"
                       "s$ = fullpath$(\"memo.txt\")\nprint s$\n"
                       "open s$ for input as 1\nlineinput #1, s$\nprint s$\nclose 1\n"
                       "print searchfile$(\"a/b\")\nprint searchfile$(\"memo.txt\")\n"
                       "print searchexe$(\"x\") & getfolder$(\"t\") & \"|\"\nprint str$(len(searchexe$(\"\")))";
    fs::path cwd = fs::current_path();
    std::string out = RunIn(dir, body);
    fs::current_path(cwd);
    std::string here = "C:" + win;
    EXPECT_EQ(out, here + "\n" + here + "\n" + here + "\n" + here + "\\Memo.txt\nmemo\na\\b\n" + here +
                       "\\Memo.txt\n|\n" + Box(17, 16));
}

TEST(MacroFiles, FileLeftOpenIsOnDiskAfterEveryRun) {
    fs::path dir = Folder("reopen");
    testhost::Start();
    fs::path path = testhost::Scratch() / "t.mac";
    WriteAll(path, "dim n\nsub main\nn = n + 1\nopen \"" + dir.string() + "/log.txt\" for append as 1\n"
                   "print #1, \"run\"; n\nend sub\n");
    testhost::BoxDirectory() = testhost::Scratch().string() + "/";
    MacroCompile(2);
    MacroContext ctx{};
    ASSERT_EQ(toicmain(path.c_str(), "main", &ctx), 1);
    uint16_t entry = ctx.Pc;
    for (int run = 0; run < 2; run++) {
        MacroExec(1, &ctx);
        ctx.Pc = entry;
        while (ctx.Pc != MACRO_PC_DONE) ExecMacro1(&ctx.Pc, 0);
        MacroExec(2, &ctx);
        EXPECT_EQ(ReadAll(dir / "log.txt"), run == 0 ? "run 1 \r\n" : "run 1 \r\nrun 2 \r\n");
    }
    EXPECT_EQ(testhost::Host().output, "");
    MacroExec(4, &ctx);
}

}  // namespace
