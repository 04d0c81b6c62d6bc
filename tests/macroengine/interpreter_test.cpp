// The interpreter: the macro files of tests/data/macros run through the
// test host and must print what their .out file holds; run-time errors with
// their texts and lines; the statements the run loop handles itself.
#include <gtest/gtest.h>

#include "tests/macroengine/testhost.h"

namespace {

std::string RuntimeBox(int line, const std::string& text) {
    return "[ＶＪ：マクロエラー] t.mac " + std::to_string(line) + "行\n" + text + "\n";
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Interpreter, MacroFiles) {
    std::filesystem::path dir = std::filesystem::path(VJ_TEST_DATA) / "macros";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".mac") continue;
        std::filesystem::path expected = entry.path();
        expected.replace_extension(".out");
        EXPECT_EQ(testhost::RunFile(entry.path().string()), ReadFile(expected)) << entry.path().filename();
        files++;
    }
    EXPECT_GT(files, 0);
}

TEST(Interpreter, RuntimeErrors) {
    const struct {
        const char* body;  // the statements of sub main, from line 5
        int line;
        int code;
    } cases[] = {
        {"print str$ 5", 5, 1},
        {"print str$(1, 2)", 5, 2},
        {"print str$(a)", 5, 7},
        {"n = a[1", 5, 8},
        {"print 5", 5, 9},
        {"one 1, 2", 5, 13},
        {"two 1", 5, 14},
        {"two", 5, 14},
        {"print chr$(&H1234)", 5, 16},
        {"n = one(1)", 5, 17},
        {"print space$(10001)", 5, 18},
        {"\"literal\" = \"x\"", 5, 19},
        {"doevents2", 5, 19},
        {"a = 1", 5, 19},
        {"@Line++", 5, 20},
        {"f 1", 5, 23},
        {"n = @Insert", 5, 25},
        {"@@Version = 1", 5, 27},
        {"n = 1\nn = n / 0\nn = 1 / 0", 6, 6},
    };
    for (const auto& c : cases) {
        std::string source = std::string("dim a[2], n\nsub one(x)\nend sub\nsub main\n") + c.body +
                             "\nend sub\nsub two(x, y)\nend sub\nfunction f(x)\nend function\n";
        const char* text = RuntimeErrorText(c.code);
        std::string expect = c.code == 20 ? "[ＶＪ：マクロエラー] t.mac 5行\n = がありません\n" : RuntimeBox(c.line, text);
        EXPECT_EQ(testhost::RunSource(source), expect) << c.body;
    }
}

TEST(Interpreter, IncrementAndDecrementStatements) {
    EXPECT_EQ(testhost::RunSource("dim n, k as integer\nsub main\nn = 5\nn++\nn++\nk = 32767\nk++\n"
                                  "print str$(n) & str$(k)\nk--\nprint str$(k)\nend sub\n"),
              " 7-32768\n 32767\n");
}

TEST(Interpreter, EmptyPrintAndEntryByName) {
    EXPECT_EQ(testhost::RunSource("sub main\nprint\nprint \"x\"\nend sub\nsub other\nprint \"other\"\nend sub\n",
                                  "other"),
              "other\n");
    EXPECT_EQ(testhost::RunSource("sub main\nprint\nend sub\n"), "\n");
}

TEST(Interpreter, ContextRunsAgainAndKeepsVariables) {
    testhost::Start();
    std::filesystem::path dir = testhost::Scratch();
    std::string path = (dir / "again.mac").string();
    std::ofstream(path, std::ios::binary) << "dim n\nsub main\nn = n + 1\nprint str$(n)\nprint 1\nend sub\n";
    testhost::BoxDirectory() = dir.string() + "/";
    MacroCompile(2);
    MacroContext ctx{};
    ASSERT_EQ(toicmain(path.c_str(), "main", &ctx), 1);
    uint16_t entry = ctx.Pc;
    for (int run = 0; run < 2; run++) {
        MacroExec(1, &ctx);
        ctx.Pc = entry;
        while (ctx.Pc != MACRO_PC_DONE) ExecMacro1(&ctx.Pc, 0);
        MacroExec(2, &ctx);
    }
    // The first box of each run is shown; the variable counts on.
    std::string box = "[ＶＪ：マクロエラー] again.mac 5行\n" + std::string(RuntimeErrorText(9)) + "\n";
    EXPECT_EQ(testhost::Host().output, " 1\n" + box + " 2\n" + box);
    EXPECT_EQ(ctx.Pc, MACRO_PC_DONE);
    // MacroExec(2) keeps the Pc the editor holds.
    ctx.Pc = 1234;
    MacroExec(2, &ctx);
    EXPECT_EQ(ctx.Pc, 1234);
    MacroExec(4, &ctx);
    EXPECT_EQ(ctx.DataSeg, nullptr);
}

TEST(Interpreter, CorruptOffsetsStopTheRun) {
    testhost::Start();
    testhost::RunSource("dim n\nsub main\nn = 1\nprint str$(n)\nend sub\n");
    // Compile again and break the data offset of "n = 1" (line 3).
    std::filesystem::path dir = testhost::Scratch();
    std::string path = (dir / "t.mac").string();
    std::ofstream(path, std::ios::binary) << "dim n\nsub main\nn = 1\nfor n = 1 to 2\nnext\nend sub\n";
    testhost::BoxDirectory() = dir.string() + "/";
    for (int which = 0; which < 2; which++) {
        testhost::Host().output.clear();
        MacroCompile(2);
        MacroContext ctx{};
        ASSERT_EQ(toicmain(path.c_str(), "main", &ctx), 1);
        uint8_t* code = ctx.CodeSeg;
        uint16_t at = 0;
        while (GetU16(code + at + 1) != (which == 0 ? 3 : 5)) at = (uint16_t)(at + code[at]);
        PutU16(code + at + (which == 0 ? 4 : 5), 0x7000);  // n's data offset, or the for that next names
        MacroExec(1, &ctx);
        while (ctx.Pc != MACRO_PC_DONE) ExecMacro1(&ctx.Pc, 0);
        MacroExec(2, &ctx);
        MacroExec(4, &ctx);
        EXPECT_EQ(testhost::Host().output, RuntimeBox(which == 0 ? 3 : 5, RuntimeErrorText(15))) << which;
    }
}

}  // namespace
