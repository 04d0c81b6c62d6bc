// The built-in string and number functions, on ASCII and Shift-JIS text.
#include <gtest/gtest.h>

#include "tests/macroengine/testhost.h"

namespace {

std::string Print(const std::string& expr) { return testhost::RunSource("sub main\nprint " + expr + "\nend sub\n"); }

std::string Error(int code) {
    return "[ＶＪ：マクロエラー] t.mac 2行\n" + std::string(RuntimeErrorText(code)) + "\n";
}

struct Case {
    std::string expr;
    std::string printed;  // without the line end
};

TEST(Builtins, CountingAndCutting) {
    const Case cases[] = {
        {"str$(len(\"あ\xff" "A\"))", " 2"}, {"str$(lenb(\"あ\xff" "A\"))", " 4"},
        {"left$(\"abc\", -1)", "abc"}, {"left$(\"abc\", 0)", ""}, {"left$(\"abc\", 2)", "ab"},
        {"left$(\"日本語\", 2)", "日本"}, {"leftb$(\"日本語\", 3)", "日\x96"}, {"right$(\"日本語\", 1)", "語"},
        {"right$(\"abc\", 5)", "abc"}, {"right$(\"abc\", 0)", ""}, {"rightb$(\"abc\", 2)", "bc"},
        {"mid$(\"abc\", 0)", "abc"}, {"mid$(\"abc\", 4)", ""}, {"mid$(\"abc\", 2, 0)", ""},
        {"mid$(\"abc\", 2, 1)", "b"}, {"mid$(\"abc\", -1)", ""}, {"mid$(\"日本語\", 2)", "本語"},
        {"midb$(\"日本語\", 3, 2)", "本"},
        {"\"[\" & ltrim$(\"  a \") & \"]\"", "[a ]"}, {"\"[\" & rtrim$(\" a  \") & \"]\"", "[ a]"},
        {"\"[\" & trim$(\"\ta \") & \"]\"", "[\ta]"}, {"ucase$(\"abＢc\")", "ABＢC"}, {"lcase$(\"ABアC\")", "abアc"},
        {"space$(3) & \"|\"", "   |"}, {"string$(3, 65)", "AAA"}, {"string$(2, &H8140)", "　　"},
        {"string$(0, 65) & \"|\"", "|"},
    };
    for (const Case& c : cases) EXPECT_EQ(Print(c.expr), c.printed + "\n") << c.expr;
}

// Long runs of single bytes between double-byte characters, the 0xFF
// escape and half-width kana: len and mid$ count characters
// as a walk one character at a time does.
TEST(Builtins, CountingAcrossLongSingleByteRuns) {
    auto charLength = [](const std::string& t, size_t i) {
        uint8_t c = (uint8_t)t[i];
        return (c == 0xFF || IsLeadByte(c)) && i + 1 < t.size() ? 2 : 1;
    };
    auto count = [&](const std::string& t) {
        int n = 0;
        for (size_t i = 0; i < t.size(); n++) i += charLength(t, i);
        return n;
    };
    auto mid = [&](const std::string& t, int start, int length) {
        size_t i = 0;
        for (int c = 1; c < start && i < t.size(); c++) i += charLength(t, i);
        size_t from = i;
        for (int c = 0; c < length && i < t.size(); c++) i += charLength(t, i);
        return t.substr(from, i - from);
    };
    const std::string pieces[] = {"あ", "\xff" "A", "日本", "\xb1\xb2"};
    for (int run = 0; run <= 19; run += 3) {
        std::string text;
        for (int k = 0; k < 4; k++) text += std::string((size_t)(run + k), (char)('a' + k)) + pieces[k];
        std::string source = "dim t$, k\nsub main\nt$ = \"" + text + "\"\nprint str$(len(t$))\n"
                             "for k = 1 to len(t$) + 1\nprint mid$(t$, k, 9)\nnext\nend sub\n";
        std::string expected = " " + std::to_string(count(text)) + "\n";
        for (int k = 1; k <= count(text) + 1; k++) expected += mid(text, k, 9) + "\n";
        EXPECT_EQ(testhost::RunSource(source), expected) << run;
    }
}

TEST(Builtins, Searching) {
    const Case cases[] = {
        {"instr(\"abcabc\", \"bc\")", " 2"}, {"inrstr(\"abcabc\", \"bc\")", " 5"},
        {"instr(3, \"abcabc\", \"bc\")", " 5"}, {"instr(\"abc\", \"\")", "0"}, {"instr(\"abc\", \"x\")", "0"},
        {"instr(9, \"abc\", \"a\")", "0"}, {"instr(\"abc\", \"c\", 1)", " 3"},
        // "ア" is 0x83 0x41: its trail byte is an "A" for the byte search only.
        {"instr(\"アA\", \"A\")", " 2"}, {"instrb(\"アA\", \"A\")", " 2"}, {"instrb(\"ア\", \"A\")", " 2"},
        {"instr(\"ア\", \"A\")", "0"}, {"inrstrb(\"aXaXa\", \"a\")", " 5"}, {"inrstr(2, \"日本日本\", \"日\")", " 3"},
    };
    for (const Case& c : cases) EXPECT_EQ(Print("str$(" + c.expr + ")"), c.printed + "\n") << c.expr;
    EXPECT_EQ(Print("str$(instr(0, \"abc\", \"a\"))"), Error(16));
    EXPECT_EQ(Print("str$(instr(\"abc\"))"), Error(14));
    EXPECT_EQ(Print("str$(instr(\"abc\", 1))"), Error(9));
    EXPECT_EQ(Print("str$(instr(\"abc\", \"a\", \"b\"))"), Error(9));
    EXPECT_EQ(Print("str$(instr(\"abc\", \"a\", 1, 2))"), Error(13));
}

TEST(Builtins, NumbersAndCodes) {
    const Case cases[] = {
        {"str$(val(\"  -  12abc\"))", "-12"}, {"str$(val(\"&hff\"))", " 255"}, {"str$(val(\"\"))", "0"},
        {"str$(val(\"99999999999\"))", " 2147483647"}, {"str$(val(\"-99999999999\"))", "-2147483648"},
        {"str$(val(\"&H123456789\"))", "-1"},
        {"str$(5)", " 5"}, {"str$(-5)", "-5"}, {"str$(0)", "0"}, {"hex$(-1)", "FFFFFFFF"}, {"hex$(255)", "FF"}, {"hex$(0)", "0"},
        {"str$(abs(-5))", " 5"}, {"str$(asc(\"A\"))", " 65"}, {"str$(asc(\"\xff" "A\"))", " 65345"},
        {"chr$(65)", "A"}, {"chr$(&H824F)", "０"}, {"chr$(-1)", "\xff\xff"}, {"str$(len(chr$(0)))", " 1"},
        {"str$(ucase(97))", " 65"}, {"str$(ucase(32))", " 32"}, {"str$(lcase(65))", " 97"},
        {"str$(isdigit(200))", "0"}, {"str$(isdigit(`5`))", "-1"}, {"str$(isalpha(`_`))", "0"},
        {"str$(isupper(`a`))", "0"}, {"str$(islower(`a`))", "-1"}, {"str$(isalnum(`z`))", "-1"},
        {"str$(isxdigit(`f`))", "-1"}, {"str$(isxdigit(`g`))", "0"}, {"str$(versionmacro)", " 500"},
        {"str$(versionmacro())", " 500"}, {"str$(jistosjis(&H2121))", " 33088"}, {"str$(jistosjis(&H2180))", "0"},
        {"str$(sjistojis(&H8140))", " 8481"}, {"str$(sjistojis(&H4140))", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(Print(c.expr), c.printed + "\n") << c.expr;
    EXPECT_EQ(Print("str$(val(\"x\"))"), Error(16));
    EXPECT_EQ(Print("str$(asc(\"\"))"), Error(16));
    EXPECT_EQ(Print("chr$(&H1234)"), Error(16));
    EXPECT_EQ(Print("chr$(&H10041)"), Error(16));
    EXPECT_EQ(Print("string$(5001, &H8140)"), Error(18));
    EXPECT_EQ(Print("string$(-1, 65)"), Error(18));
    EXPECT_EQ(Print("space$(10001)"), Error(18));
    EXPECT_EQ(Print("space$(-1)"), Error(18));
    EXPECT_EQ(Print("len(1)"), Error(9));
    EXPECT_EQ(Print("left$(\"a\")"), Error(14));
    EXPECT_EQ(Print("left$(\"a\", 1, 2)"), Error(2));
    EXPECT_EQ(Print("left$ \"a\""), Error(1));
}

TEST(Builtins, Cformat) {
    const Case cases[] = {
        {"cformat$(\"%5d|%-5s|%05x\", 42, \"ab\", 255)", "   42|ab   |000ff"},
        {"cformat$(\"100%%\")", "100%"}, {"cformat$(\"%u %X %3s\", -1, 255, \"abcd\")", "4294967295 FF abcd"},
        {"cformat$(\"%-4d|\", 7)", "7   |"}, {"cformat$(\"%d\", 1, 2)", "1"}, {"cformat$(\"%05d\", -42)", "-0042"},
    };
    for (const Case& c : cases) EXPECT_EQ(Print(c.expr), c.printed + "\n") << c.expr;
    EXPECT_EQ(Print("cformat$(\"%q\", 1)"), Error(19));
    EXPECT_EQ(Print("cformat$(\"%.2d\", 1)"), Error(19));
    EXPECT_EQ(Print("cformat$(\"%d %d\", 1)"), Error(9));
    EXPECT_EQ(Print("cformat$(\"%s\", 1)"), Error(9));
    EXPECT_EQ(Print("cformat$(1)"), Error(9));
    EXPECT_EQ(Print("str$(len(cformat$(\"%9999d\", 1)))"), " 9999\n");  // within the limit
    // Literal bytes after a conversion count against the limit too.
    EXPECT_EQ(Print("cformat$(\"%s\" & space$(5000), space$(6000))"), Error(18));
    EXPECT_EQ(Print("str$(len(cformat$(\"%s\" & space$(3000), space$(6000))))"), " 9000\n");
}

TEST(Builtins, SingleByteMode) {
    testhost::Start();
    MacroCompile(5);
    std::string out = Print("str$(len(\"日本\")) & left$(\"日本\", 1)");
    CharClassRestore();
    MacroCompile(1);
    EXPECT_EQ(out, " 4\x93\n");
}

}  // namespace
