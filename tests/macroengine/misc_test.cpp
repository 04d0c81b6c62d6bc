// Dates and times on a set moment, the environment, the run's argument text
// and file name, the clipboard, each address class of peek and poke, the
// small statements and the dde functions of macros.
#include <gtest/gtest.h>

#include <cstdlib>

#include "plat/clock.h"
#include "tests/macroengine/testhost.h"

namespace {

std::string Box(int line, int code) {
    return "[ＶＪ：マクロエラー] t.mac " + std::to_string(line) + "行\n" + RuntimeErrorText(code) + "\n";
}

std::string Main(const std::string& body) { return testhost::RunSource("dim n, s$\nsub main\n" + body + "\nend sub\n"); }

// 5 March 1998, a Thursday, at 9:05:07.
void SetMoment(plat::LocalMoment* m) { *m = plat::LocalMoment{1998, 3, 5, 4, 9, 5, 7, 0}; }

TEST(MacroDates, OnASetMoment) {
    plat::SetMomentSource(SetMoment);
    EXPECT_EQ(Main("print date$ & \"|\" & date0$ & \"|\" & time$() & \"|\" & time0$\nprint str$(weekday)\n"
                   "print week$(0) & week$(1) & week$(7) & week$(-1) & week$(-7)\n"
                   "print month$(0) & month$(12)"),
              "1998- 3- 5|1998-03-05| 9: 5: 7|09:05:07\n 5\nThursdaySundaySaturday日土\nMarchDecember\n");
    for (const char* call : {"week$(8)", "week$(-8)", "month$(13)", "month$(-1)"})
        EXPECT_EQ(Main(std::string("print ") + call), Box(3, 16)) << call;
    plat::SetMomentSource(nullptr);
}

TEST(MacroDates, EnvironmentArgumentAndFileName) {
    setenv("VJ_MACRO_TEST", "value=1", 1);
    EXPECT_EQ(Main("print environ$(\"vj_macro_test\") & \"|\" & environ$(\"VJ_NO_SUCH\") & \"|\"\n"
                   "print str$(len(environ$(1)) > 0) & str$(len(environ$(100000)))\nprint environ$(1, 2)"),
              "value=1||\n-10\n" + Box(5, 19));
    // The argument text: fields at commas, runs of commas as one.
    testhost::Start();
    std::string path = (testhost::Scratch() / "arg.mac").string();
    std::ofstream(path, std::ios::binary)
        << "sub main\nprint command$(0) & \"|\" & command$(1) & \"|\" & command$(2) & \"|\" & command$(3) & \"|\"\n"
           "print macrofilename$\nend sub\n";
    MacroCompile(2);
    MacroContext ctx{};
    ASSERT_EQ(toicmain(path.c_str(), "main", &ctx), 1);
    char argument[] = ",a,,b";
    ctx.CommandArgument = argument;
    MacroExec(1, &ctx);
    while (ctx.Pc != MACRO_PC_DONE) ExecMacro1(&ctx.Pc, 0);
    MacroExec(2, &ctx);
    MacroExec(4, &ctx);
    std::string name = path;
    for (char& c : name) c = c == '/' ? '\\' : c;
    EXPECT_EQ(testhost::Host().output, ",a,,b|a|b||\n" + name + "\n");
}

TEST(MacroDates, Clipboard) {
    testhost::OwnerWindow owner;
    plat::HeadlessSetClipboardText("first\r\nsecond");
    EXPECT_EQ(Main("print clipboard$(-2) & \"|\" & clipboard$(-1) & \"|\" & clipboard$(2) & \"|\" & clipboard$(1) & "
                   "\"|\" & clipboard$(3) & \"|\" & clipboard$(0) & \"|\" & clipboard$(-5) & \"|\"\nprint clipboard$"),
              "2|13|second|first\r\n||||\nfirst\r\nsecond\n");
    EXPECT_EQ(Main("clipboard$ = \"new\" & chr$(10)\nprint clipboard$(-2)"), "1\n");
    EXPECT_EQ(plat::HeadlessClipboardText(), "new\n");
    EXPECT_EQ(Main("clipboard$ 5"), "[ＶＪ：マクロエラー] t.mac 3行\n = がありません\n");
}

TEST(MacroDates, PeekAndPokeReachOnlyVarptrBytes) {
    std::string source = "type T\n  a as integer\n  b as long\nend type\n"
                         "dim n, s$, k as integer, a[3], w[2] as integer, p, t as T\nsub main\n";
    EXPECT_EQ(testhost::RunSource(source +
                                  "n = &H11223344\np = varptr(n)\nprint hex$(peek(p)) & hex$(peek(p + 3))\n"
                                  "poke p + 1, &H1FF\nprint hex$(n)\n"
                                  "a[2] = 7\npoke varptr(a) + 8, 9\nprint str$(a[2])\n"
                                  "poke varptr(a[3]), 5\nprint str$(a[3])\n"
                                  "poke varptr(k) + 1, 1\nprint str$(k)\n"
                                  "poke varptr(t) + 2, 3\nprint str$(t.b)\nend sub\n"),
              "4411\n1122FF44\n 9\n 5\n 256\n 3\n");
    // Every other address is error 48 before anything is touched.
    const char* bad[] = {
        "print str$(peek(0))",
        "print str$(peek(varptr(a) - 1))",            // the array's bound word
        "print str$(peek(varptr(n) - 1))",            // the record's kind byte
        "print str$(peek(varptr(n) + 4 + 2))",        // the next record is a string
        "print str$(peek(varptr(n) + &H10000))",      // another segment
        "print str$(peek(varptr(t) + 6))",            // past the type's storage
        "poke &H7FFF0000, 1",
    };
    for (const char* line : bad) EXPECT_EQ(testhost::RunSource(source + line + "\nend sub\n"), Box(7, 48)) << line;
    EXPECT_EQ(testhost::RunSource(source + "print str$(varptr(s$))\nend sub\n"), Box(7, 19));
    EXPECT_EQ(testhost::RunSource(source + "print str$(varptr(n)\nend sub\n"), Box(7, 2));
}

TEST(MacroDates, SmallStatementsAndDde) {
    EXPECT_EQ(Main("beep\ncall len(\"abc\")\ncall chr$(65)\n"
                   "print str$(ddeinitiate(\"app\", \"topic\")) & dderequest$(0, \"item\")\n"
                   "ddeexecute 1, \"cmd\"\nddepoke 1, \"item\", \"data\"\nddeterminate 1\n"
                   "print str$(_sndplaysound(\"none.wav\", 0)) & str$(_gettickcount >= 0)"),
              "0item\n0-1\n");
    // A WAVE file: the headless backend keeps the request instead of playing.
    std::string wav = (testhost::Scratch() / "beep.wav").string();
    std::string bytes = std::string("RIFF") + std::string("\x2C\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 20) +
                        std::string("\x40\x1F\0\0\x40\x1F\0\0\x01\0\x08\0data\x08\0\0\0", 16) +
                        std::string(8, '\x80');
    std::ofstream(wav, std::ios::binary) << bytes;
    size_t before = plat::HeadlessSounds().size();
    EXPECT_EQ(Main("print str$(_sndplaysound(\"" + wav + "\", &H10001))"), " 1\n");
    auto sounds = plat::HeadlessSounds();
    ASSERT_EQ(sounds.size(), before + 1);
    EXPECT_EQ(sounds.back().file, wav);
    EXPECT_EQ(sounds.back().flags, 1u);
    EXPECT_EQ(Main("ddepoke 1, \"item\""), "[ＶＪ：マクロエラー] t.mac 3行\n , がありません\n");
    EXPECT_EQ(Main("ddeexecute \"x\", \"y\""), Box(3, 9));
}

}  // namespace
