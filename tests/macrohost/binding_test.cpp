// Engine libraries that fail the binding: the editor starts all the same,
// with macros off, and says so only for an old engine.
#include <gtest/gtest.h>

#include <string>

#include "macrohost/engine.h"
#include "tests/shell/shellfixture.h"

namespace {

class BindingTest : public ShellTest {
protected:
    void TearDown() override
    {
        ShellTest::TearDown();
        MacroEngineLibraryName = "VJWMAC.DLL";
        MacroFeatureOn = 1;
    }
};

TEST_F(BindingTest, FailedBindingsLeaveTheEditorRunningWithMacrosOff)
{
    const struct {
        const char* library;
        bool box;  // the old-engine box titled "初期化"
    } cases[] = {
        {"NOSUCHENGINE.DLL", false},
        {"FAKEMISSINGENTRY.DLL", false},
        {"FAKEOLDVERSION.DLL", true},
        {"FAKECOMPILEREFUSED.DLL", false},
    };
    DefaultFiles();
    shelltest::WriteFile(Path("a.mac"), "sub main\r\nend sub\r\n");
    for (const auto& c : cases) {
        const std::string library = std::string(FAKE_ENGINE_DIR) + "/" + c.library;
        MacroEngineLibraryName = library.c_str();
        MacroFeatureOn = 1;
        captions.clear();
        ASSERT_EQ(Start({}), INIT_RUN) << c.library;
        EXPECT_EQ(MacroFeatureOn, 0) << c.library;
        EXPECT_FALSE(MacroEngineLoaded()) << c.library;
        ASSERT_EQ(captions.size(), c.box ? 1u : 0u) << c.library;
        if (c.box) EXPECT_NE(captions[0].find("初期化"), std::string::npos);
        // A macro asked for now says that the engine is missing.
        captions.clear();
        RunMacroSpec("a.mac");
        Pump();
        ASSERT_EQ(captions.size(), 1u) << c.library;
        EXPECT_NE(captions[0].find("マクロ"), std::string::npos);
        Shutdown();
    }
}

}  // namespace
