// The compiler: the byte code it writes for literals, operators and blocks,
// every compile error with its text and line, and the symbol table's
// handling of locals.
#include <gtest/gtest.h>

#include "tests/macroengine/testhost.h"

namespace {

std::string CompileBox(int line, const std::string& text) {
    return "[ＶＪ：マクロ 解析エラー] t.mac " + std::to_string(line) + "行\n" + text + "\n";
}

// Compiles source and keeps the context for inspection.
struct Compiled {
    MacroContext ctx{};
    int16_t result = 0;
    std::string output;
    explicit Compiled(const std::string& source) {
        testhost::Start();
        std::filesystem::path dir = testhost::Scratch();
        std::string path = (dir / "t.mac").string();
        std::ofstream(path, std::ios::binary) << source;
        testhost::BoxDirectory() = dir.string() + "/";
        MacroCompile(2);
        result = toicmain(path.c_str(), "main", &ctx);
        output = testhost::Host().output;
    }
    ~Compiled() { MacroExec(4, &ctx); }
    // The tokens of the record of a source line (empty when it has none).
    std::vector<uint8_t> Line(int line) const {
        for (uint16_t at = 0; at < ctx.CodeUsed && ctx.CodeSeg[at];) {
            uint8_t length = ctx.CodeSeg[at];
            if (GetU16(ctx.CodeSeg + at + 1) == line)
                return std::vector<uint8_t>(ctx.CodeSeg + at + 3, ctx.CodeSeg + at + length - 1);
            at = (uint16_t)(at + length);
        }
        return {};
    }
};

std::vector<uint8_t> Tail(const std::vector<uint8_t>& tokens, size_t from) {
    return std::vector<uint8_t>(tokens.begin() + (long)std::min(from, tokens.size()), tokens.end());
}

TEST(Compiler, NumberLiterals) {
    const struct {
        const char* literal;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"10", {0x1A}},
        {"11", {0x1C, 0x0B}},
        {"300", {0x1D, 0x2C, 0x01}},
        {"40000", {0x1E, 0x40, 0x9C, 0x00, 0x00}},
        {"-1", {'-', 0x11}},
        {"12&", {0x1E, 12, 0, 0, 0}},
        {"32767", {0x1D, 0xFF, 0x7F}},
        {"32768", {0x1E, 0x00, 0x80, 0, 0}},
        {"&HFF", {0x1C, 0xFF}},
        {"&H10&", {0x1E, 0x10, 0, 0, 0}},
        {"`A`", {0x1C, 65}},
        {"`あ`", {0x1E, 0xA0, 0x82, 0, 0}},
    };
    for (const auto& c : cases) {
        Compiled k(std::string("dim x\nsub main\nx = ") + c.literal + "\nend sub\n");
        ASSERT_EQ(k.result, 1) << c.literal << k.output;
        // TK_LONG, offset, '=' and then the literal.
        EXPECT_EQ(Tail(k.Line(3), 4), c.bytes) << c.literal;
    }
}

TEST(Compiler, OperatorsShareTheirBytes) {
    Compiled k("dim x\nsub main\nx = 1 <> 2 >< 3 >= 4 => 5 <= 6 =< 7 << 8 >> 9 mod 1 AND 1\nend sub\n");
    ASSERT_EQ(k.result, 1) << k.output;
    std::vector<uint8_t> expect = {0x11, TK_NE, 0x12, TK_NE, 0x13, TK_GE, 0x14, TK_GE, 0x15, TK_LE, 0x16,
                                   TK_LE, 0x17, TK_SHL, 0x18, TK_SHR, 0x19, TK_MOD, 0x11, TK_AND, 0x11};
    EXPECT_EQ(Tail(k.Line(3), 4), expect);
}

TEST(Compiler, LinesWithoutTokensLeaveNoRecord) {
    Compiled k("sub main\n' a comment\n\n#32 print 1\n#16 print \"x\"\nend sub\n");
    ASSERT_EQ(k.result, 1) << k.output;
    EXPECT_TRUE(k.Line(2).empty());
    EXPECT_TRUE(k.Line(3).empty());
    EXPECT_TRUE(k.Line(4).empty());
    EXPECT_EQ(k.Line(5).at(0), TK_WORD);
    EXPECT_EQ(k.Line(5).at(1), W_PRINT);
    // Records follow each other without gaps: the first is line 1 (":").
    EXPECT_EQ(k.ctx.CodeSeg[0], 5);
    EXPECT_EQ(GetU16(k.ctx.CodeSeg + 1), 1);
    EXPECT_EQ(GetU16(k.ctx.CodeSeg + 5 + 1), 5);
}

TEST(Compiler, SingleLineIfHasAnEmptyRecord) {
    Compiled k("sub main\nif 1 then print \"y\"\nif 1 then\nend if\nend sub\n");
    ASSERT_EQ(k.result, 1) << k.output;
    std::vector<uint8_t> single = k.Line(2);
    EXPECT_EQ(std::vector<uint8_t>(single.begin() + 2, single.begin() + 8), std::vector<uint8_t>(6, 0));
    std::vector<uint8_t> block = k.Line(3);
    EXPECT_NE(GetU16(block.data() + 4), 0);  // the end if
}

TEST(Compiler, NamesAreCaseSensitiveKeywordsAreNot) {
    EXPECT_EQ(testhost::RunSource("dim Count, count\nsub main\nCount = 1\ncount = 2\nPRINT str$(Count) & STR$(count)\n"
                                  "End Sub\n"),
              " 1 2\n");
    // A 33-character name is cut to 32: both spellings are one variable.
    EXPECT_EQ(testhost::RunSource("dim abcdefghijklmnopqrstuvwxyz0123456\nsub main\n"
                                  "abcdefghijklmnopqrstuvwxyz0123457 = 4\nprint str$(abcdefghijklmnopqrstuvwxyz012345)\n"
                                  "end sub\n"),
              " 4\n");
}

TEST(Compiler, Constants) {
    EXPECT_EQ(testhost::RunSource("const X = &HFF&\nconst Y = -X\nconst S = \"a\"\"b\"\nsub main\n"
                                  "print str$(X) & str$(Y) & S\nend sub\n"),
              " 255-255a\"b\n");
}

TEST(Compiler, LocalsRemovedAtTheEndKeepLaterNamesFindable) {
    // "ab" and "bd" share a hash slot: the procedure called as bd after the
    // local ab was entered sits behind it in the probe chain.
    EXPECT_EQ(testhost::RunSource("sub main\ndim ab\nbd\nend sub\nsub bd\nprint \"bd\"\nend sub\n"), "bd\n");
}

TEST(Compiler, ThirtyMembersFitAThirtyFirstIsRefused) {
    std::string members;
    for (int i = 0; i < 30; i++) members += "m" + std::to_string(i) + (i < 29 ? ", " : "\n");
    EXPECT_EQ(testhost::RunSource("type T\n" + members + "end type\ndim v as T\nsub main\nv.m29 = 3\n"
                                  "print str$(v.m29)\nend sub\n"),
              " 3\n");
    EXPECT_EQ(Compiled("type T\n" + members + "extra\nend type\n").output,
              CompileBox(3, "メモリが足りないため、これ以上定義できません"));
}

TEST(Compiler, OverlongCompiledLineIsRefused) {
    // 80 one-letter variables joined by '+' take 239 source bytes and 319
    // bytes of code: more than a record's length byte holds.
    std::string sum = "a";
    for (int i = 1; i < 80; i++) sum += "+a";
    Compiled k("dim a\nsub main\na = " + sum + "\nend sub\n");
    EXPECT_EQ(k.result, 0);
    EXPECT_EQ(k.output, CompileBox(3, "1行のコードが長すぎます\n(行を分けて下さい)"));
    std::string shorter = "a";
    for (int i = 1; i < 60; i++) shorter += "+a";
    EXPECT_EQ(Compiled("dim a\nsub main\na = " + shorter + "\nend sub\n").result, 1);
}

TEST(Compiler, Errors) {
    std::string deep, dlls, args;
    for (int i = 0; i < 101; i++) deep += "if 1 then\n";
    for (int i = 0; i < 11; i++) dlls += "dllname \"x.dll\"\n";
    for (int i = 0; i < 13; i++) args += i ? ", long" : "long";
    const struct {
        std::string source;
        int line;
        const char* text;
    } cases[] = {
        {"dim a\ndim a\n", 2, "すでに同名で定義されています(a)"},
        {"dim a\ndim a$[3]\nsub main\nend sub\nconst a = 1\n", 5, "すでに同名で定義されています(a)"},
        {"sub main\nx = 1\nend sub\n", 2, "未定義の識別子があります(x)"},
        {"sub main\nprint ?\nend sub\n", 2, "文法エラー"},
        {"print 1\n", 1, "sub, function の外側にはおけません"},
        {"dim a\na = 1\n", 2, "sub, function の外側にはおけません"},
        {"sub a\nsub b\n", 2, "end sub(function)がありません"},
        {"sub main\n", 1, "end sub(function)がありません"},
        {"sub main\nprint 1 : end sub\n", 2, "end sub, end function の位置が誤っています"},
        {"function f\nend sub\n", 2, "end sub, end function の位置が誤っています"},
        {"sub main\nfoo\nend sub\n", 3, "プロシージャまたは関数と思われる foo が\n呼び出されていますが、定義されていません"},
        {"sub main\n" + deep, 102, "for, if, elseif, else, do の\nネストレベルが複雑すぎます"},
        {"sub main\nend if\nend sub\n", 2, "then, elseif, else, end if がありましたが、\n対応する if がありません"},
        {"sub main\nelse\nend sub\n", 2, "then, elseif, else, end if がありましたが、\n対応する if がありません"},
        {"sub main\nnext\nend sub\n", 2, "next, exit for がありましたが、\n対応する for がありません"},
        {"sub main\nexit for\nend sub\n", 2, "next, exit for がありましたが、\n対応する for がありません"},
        {"sub main\ndo\nloop\nend sub\n", 3, "loop, exit do がありましたが、\ndo がありません"},
        {"sub main\ndo while 1\nloop while 1\nend sub\n", 3, "loop, exit do がありましたが、\ndo がありません"},
        {"sub main\nexit do\nend sub\n", 2, "loop, exit do がありましたが、\ndo がありません"},
        {"dim i\nsub main\nfor i = 1 to 2\nend sub\n", 4, "for がありましたが(line 3)、\n対応する next がありません"},
        {"sub main\nif 1 then\nend sub\n", 3, "if がありましたが(line 2)、\n対応する end if がありません"},
        {"sub main\n@Nope\nend sub\n", 2, "@ プロパティ・メソッドが誤っています"},
        {"cdeclare long f()\n", 1, "dllname でＤＬＬファイル名を宣言せずに、\ncdeclare がありました"},
        {"dim a[x]\n", 1, "配列の[ ]の中など数字があるべき場所に数字がありません"},
        {"dim a[3\n", 1, "配列の終わりの ] がありません"},
        {"sub f(a\n", 1, "'(' または ')' がありません"},
        {"function f(a) as foo\n", 1,
         "指定できない型を指定しています\n(引数にユーザ定義データ型や、ユーザ定義データ型の中に可変長文字列型 など)"},
        {"dim a[-1]\n", 1, "配列の添字が負の数です"},
        {"sub f(a[2])\n", 1, "関数・プロシージャの定義で引数に配列が使われています"},
        {"const a =\n", 1, "定数がありません"},
        {"sub main\nif 1 then\nelse print 1\nend if\nend sub\n", 3, "文法エラー"},
        {"sub main\nexit\nend sub\n", 2, "文法エラー"},
        {"sub main\nend type\nend sub\n", 2, "文法エラー"},
        {"sub main\nprint `\nend sub\n", 2, "文法エラー"},
        {"dim x as nosuchtype\n", 1, "文法エラー"},
        {"sub main\nexit function\nend sub\n", 2, "文法エラー"},
        {"sub main : print \"x\"\nend sub\n", 1, "文法エラー"},
        {"dim a[6000]\n", 1, "メモリが足りないため、これ以上定義できません"},
        {"dim s as string[30000]\n", 1, "メモリが足りないため、これ以上定義できません"},
        {dlls, 11, "メモリが足りないため、これ以上定義できません"},
        {"dllname USER\ncdeclare long f(" + args + ")\n", 2, "メモリが足りないため、これ以上定義できません"},
        {"dllname foo\n", 1, "文法エラー"},
        {"dllname GDI\ncdeclare long f(nosuchtype)\n", 2, "文法エラー"},
        {"dllname GDI\ncdeclare long f(long\n", 2, "'(' または ')' がありません"},
    };
    for (const auto& c : cases) {
        Compiled k(c.source);
        EXPECT_EQ(k.result, 0) << c.source;
        EXPECT_EQ(k.output, CompileBox(c.line, c.text)) << c.source;
    }
}

TEST(Compiler, MissingFile) {
    testhost::Start();
    testhost::BoxDirectory() = "";
    MacroContext ctx{};
    EXPECT_EQ(toicmain("/nonexistent/none.mac", "main", &ctx), 0);
    EXPECT_EQ(testhost::Host().output, "[ＶＪ：マクロ 解析エラー] /nonexistent/none.mac を使用できません\n");
    EXPECT_EQ(ctx.FileName, nullptr);
    EXPECT_NE(ctx.CodeSeg, nullptr);  // the segments stay until the context is freed
    MacroExec(4, &ctx);
    EXPECT_EQ(ctx.CodeSeg, nullptr);
}

TEST(Compiler, ProcedureEntries) {
    Compiled k("sub Main\nend sub\nsub other\nend sub\n");
    ASSERT_EQ(k.result, 1);
    EXPECT_EQ(k.ctx.Pc, 0);  // "main" is not "Main"
    uint16_t entry = 1;
    MacroGetExecPtr("other", &entry);
    EXPECT_NE(entry, 0);
    MacroGetExecPtr("Main", &entry);
    EXPECT_NE(entry, 0);
    MacroCompile(2);
    MacroGetExecPtr("Main", &entry);
    EXPECT_EQ(entry, 0);
}

}  // namespace

namespace {

TEST(Compiler, DeclarationForms) {
    // a[0] is a plain long; a function without a parameter list returns a
    // long whatever its name, with "()" a name ending in '$' returns a string.
    EXPECT_EQ(testhost::RunSource("dim a[0], b[3]\nsub main\na = 5\nb[3] = 6\nprint str$(a + b[3])\n"
                                  "print str$(f$() + 1) & g$()\nend sub\nfunction f$\nf$ = 41\nend function\n"
                                  "function g$()\ng$ = \"str\"\nend function\n"),
              " 11\n 42str\n");
}

TEST(Compiler, TenParametersAreBound) {
    std::string params, args;
    for (int i = 1; i <= 11; i++) params += "p" + std::to_string(i) + (i < 11 ? ", " : "");
    for (int i = 1; i <= 10; i++) args += std::to_string(i) + (i < 10 ? ", " : "");
    EXPECT_EQ(testhost::RunSource("sub main\nten " + args + "\nten " + args + ", 11\nend sub\nsub ten(" + params +
                                  ")\nprint str$(p10) & str$(p11)\nend sub\n"),
              " 100\n[ＶＪ：マクロエラー] t.mac 3行\n" + std::string(RuntimeErrorText(13)) + "\n");
}

TEST(Compiler, AnUnclosedDoIsNotReported) {
    Compiled k("sub main\ndo\nend sub\n");
    EXPECT_EQ(k.result, 1) << k.output;
}

TEST(Compiler, AMissingEntryProcedureGivesPcZero) {
    Compiled k("sub other\nend sub\n");
    EXPECT_EQ(k.result, 1);
    EXPECT_EQ(k.ctx.Pc, 0);
}

}  // namespace

namespace {

TEST(Compiler, JapaneseNamesAndFullWidthIndent) {
    EXPECT_EQ(testhost::RunSource("dim 名前$, ｶﾅ\nsub 表示\n　　名前$ = \"値\" ' 全角の字下げ\n　ｶﾅ = 3\n"
                                  "print 名前$ & str$(ｶﾅ)\nend sub\n",
                                  "表示"),
              "値 3\n");
}

}  // namespace
