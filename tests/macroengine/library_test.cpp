// The library as the editor meets it: loaded through LoadLibrary, its eight
// functions bound by name, and the numbered services of MacroFunction.
#include <gtest/gtest.h>

#include "macroengine/scanner.h"
#include "tests/macroengine/testhost.h"

namespace {

// A bound export as the type it has (through void (*)() for the cast).
template <class F>
F Bind(HINSTANCE lib, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(lib, name)));
}

TEST(Library, LoadsAndAnswersItsVersion) {
    HINSTANCE lib = LoadLibrary("VJWMAC.DLL");
    ASSERT_GT(lib, 32);
    const char* names[] = {"ExecMacro1", "toicmain", "InitMacro", "MacroCalc",
                           "MacroFunction", "MacroExec", "MacroCompile", "MacroGetExecPtr"};
    for (const char* name : names) EXPECT_NE(GetProcAddress(lib, name), nullptr) << name;
    auto function = Bind<MACROFUNCTIONPROC>(lib, "MacroFunction");
    ASSERT_NE(function, nullptr);
    EXPECT_GE(function(6, nullptr, nullptr), 500);
    char version[32];
    std::memset(version, 'x', sizeof version);
    EXPECT_EQ(function(6, version, nullptr), 500);
    EXPECT_STREQ(version, "Macro Version 5.0A");
    // The library's copy of the common routines is its own.
    EXPECT_EQ(GetProcAddress(lib, "_Z9JisToSjishh"), nullptr);
    FreeLibrary(lib);
}

TEST(Library, RunsAMacroThroughTheLoadedLibrary) {
    HINSTANCE lib = LoadLibrary("VJWMAC.DLL");
    ASSERT_GT(lib, 32);
    auto init = Bind<INITMACROPROC>(lib, "InitMacro");
    auto compile = Bind<MACROCOMPILEPROC>(lib, "MacroCompile");
    auto toic = Bind<TOICMAINPROC>(lib, "toicmain");
    auto exec = Bind<MACROEXECPROC>(lib, "MacroExec");
    auto step = Bind<EXECMACRO1PROC>(lib, "ExecMacro1");
    testhost::Start();
    init(1, testhost::Callback, testhost::Table().data());
    ASSERT_EQ(compile(1), 1);
    std::filesystem::path path = std::filesystem::path(VJ_TEST_DATA) / "macros" / "loops.mac";
    MacroContext ctx{};
    ASSERT_EQ(toic(path.string().c_str(), "main", &ctx), 1);
    exec(1, &ctx);
    while (ctx.Pc != MACRO_PC_DONE) step(&ctx.Pc, 0);
    exec(2, &ctx);
    exec(4, &ctx);
    compile(3);
    EXPECT_EQ(testhost::Host().output.substr(0, 15), "down 5 4 3 2 1\n");
    FreeLibrary(lib);
}

TEST(Library, MacroFunctionServices) {
    testhost::Start();
    uint16_t count = 0, selector = 7;
    auto keywords = (const MacroKeywordRow*)MacroFunction(2, &count, &selector);
    ASSERT_EQ(count, 156);
    EXPECT_EQ(selector, 0);
    EXPECT_STREQ(keywords[0].Name, "dim");
    EXPECT_EQ(keywords[155].Code, 0x193);
    EXPECT_STREQ(keywords[155].Name, "eqv");
    auto constants = (const MacroConstantRow*)MacroFunction(3, &count, &selector);
    ASSERT_EQ(count, 165);
    EXPECT_STREQ(constants[0].Name, "TRUE");
    EXPECT_EQ(constants[0].Value, -1);
    EXPECT_STREQ(constants[164].Name, "ES_NUMBER");
    EXPECT_EQ(constants[164].Value, 0x2000);
    EXPECT_EQ(MacroFunction(5, nullptr, nullptr), 0);
    EXPECT_EQ(MacroFunction(9, nullptr, nullptr), 0);
    EXPECT_EQ(MacroFunction(-1, nullptr, nullptr), 0);
    // A string a variable owns is left alone by the release of code 1.
    char text[] = "kept";
    MacroString owned{REC_STRING, (uint16_t)(LW_OWNED | 4), text};
    EXPECT_EQ(MacroFunction(1, &owned, nullptr), 0);
    EXPECT_STREQ(owned.Text, "kept");
}

TEST(Library, ErrorsRaisedByTheEditor) {
    // Code 4 raises a numbered error, code 7 a free text; the first of a run
    // is the one shown.
    EXPECT_EQ(testhost::RunSource("sub main\n@Locked = 1\nend sub\n"),
              "[ＶＪ：マクロエラー] t.mac 2行\n値を設定できません（プロパティ）\n");
    testhost::Start();
    SetStopFlag(false);
    MacroFunction(7, (void*)"自由な文", nullptr);
    MacroFunction(4, (void*)(uintptr_t)6, nullptr);
    SetStopFlag(false);
    EXPECT_EQ(testhost::Host().output.substr(testhost::Host().output.find('\n') + 1), "自由な文\n");
}

TEST(Library, LongNamesInMessagesAreBounded) {
    // A message block holds 1,024 bytes: a long file name is cut at a
    // character boundary, never overrun.
    testhost::Start();
    MacroContext saved = Ctx();
    std::string name(2000, 'n');
    name += "名";
    Ctx().FileName = name.data();
    SetStopFlag(false);
    RaiseRuntimeError(9);
    SetStopFlag(false);
    Ctx() = saved;
    EXPECT_EQ(testhost::Host().output.size(), std::string("[ＶＪ：マクロエラー] ").size() + 1023 + 1);
}

}  // namespace

namespace {

TEST(Library, TraceLinesGoToTheDebugOutputBounded) {
    setenv("VJ_DEBUG_OUTPUT", "1", 1);
    testing::internal::CaptureStderr();
    std::string big(20000, 'x');
    MacroTrace("%s", big.c_str());
    std::string out = testing::internal::GetCapturedStderr();
    unsetenv("VJ_DEBUG_OUTPUT");
    EXPECT_EQ(out.size(), 255u);
    EXPECT_EQ(out.substr(0, 8), "VJWMAC: ");
    EXPECT_EQ(out.back(), '\n');
}

}  // namespace
