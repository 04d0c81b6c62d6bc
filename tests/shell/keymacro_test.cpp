// Key macros in the running editor: the recorded lines of typing and
// commands, the argument commands, playback with repeats, the *.VKM files
// and their dialogs, long lines, and VJWKEYM.VKM across a restart.
#include "shellfixture.h"

#include <cstring>
#include <string>

#include "display/services.h"
#include "editing/cmdids.h"
#include "editing/keymacro.h"
#include "search/replace.h"
#include "search/searchset.h"
#include "textstore/rows.h"

using shelltest::ReadFile;
using shelltest::WriteFile;

namespace {

// Records key macros, plays them back and compares the macro's text with the document it produces.
// Commands go through ExecuteInput, and running IDM_KeyMacroStart a first time begins recording, a
// second time ends it. Playback is started by a command, a key or the load dialog and then
// advanced step by step until KeyMacroPlaying clears. Other tests put *.VKM files in the test
// directory and load them by name, or answer the dialogs from the callback.
class KeyMacroTest : public ShellTest {
protected:
    void StartWith(const std::string& text = "", const std::string& mode = "")
    {
        // Existing INI files are left alone, so a test can write its own before this call, and a
        // second start keeps the first one's settings; mode then has no effect. The document file
        // is rewritten at each start.
        if (!shelltest::Exists(Path("VJW.INI"))) WriteFile(Path("VJW.INI"), "[Mode]\r\n" + mode);
        if (!shelltest::Exists(Path("VJWKEY.INI"))) WriteFile(Path("VJWKEY.INI"), "");
        WriteFile(Path("a.txt"), text);
        ASSERT_EQ(Start({Path("a.txt")}), INIT_RUN);
    }
    void Run(unsigned command)
    {
        ExecuteInput(ActiveDocumentWindow, command, INPUT_COMMAND);
        Pump();
    }
    static std::string Macro()
    {
        int length = 0;
        // The copy goes by the reported length, not by a terminator.
        const char* text = KeyMacroText(&length);
        return std::string(text, size_t(length));
    }
    // The document's text, lines joined by "\n".
    std::string Text()
    {
        Document* doc = ActiveDocument();
        std::string out;
        for (int32_t row = 0; row < doc->RowCount; row++) {
            RowInfo info;
            if (!GetRowInfo(doc, row, 1, &info, nullptr)) break;
            out.append(info.Text, size_t(info.Length));
            // A wrapped row continues on the next one and gets no "\n", so the result does not
            // depend on the wrap width. The last row gets none either.
            if (info.EndType != LINE_END_WRAPPED && row + 1 < doc->RowCount) out += "\n";
        }
        return out;
    }
    // Runs the idle steps of playback as the main loop does.
    void PlayOut()
    {
        // The bound keeps a playback that never ends from hanging the test; the checks after it
        // then fail instead.
        for (int i = 0; i < 10000 && KeyMacroPlaying; i++) {
            ExecuteInput(ActiveDocumentWindow, 0, INPUT_KEY_MACRO_STEP);
            Pump();
        }
    }
    void Play()
    {
        Run(IDM_KeyMacroExec);
        PlayOut();
    }
};

TEST_F(KeyMacroTest, TypingAndCommandsBecomeLinesThatReplay)
{
    StartWith("");
    Run(IDM_KeyMacroStart);
    EXPECT_EQ(KeyMacroRecording, 1);
    Type("abc");
    Run(IDM_CharReturn);
    Type("de");
    Run(IDM_MoveUpChar);
    Run(IDM_MacroExecMain);  // never recorded
    Run(IDM_KeyMacroStart);
    EXPECT_EQ(KeyMacroRecording, 0);
    EXPECT_EQ(Macro(), "_Iabc\r\nCharReturn\r\n_Ide\r\nMoveUpChar\r\n");
    EXPECT_EQ(Text(), "abc\nde");
    Play();
    EXPECT_EQ(KeyMacroPlaying, 0);
    // Recording ended with the cursor at column 2 of "abc". Playback types "abc" there, giving
    // "ababc", and the return moves the remaining "c" to a new line, where "de" goes in front of
    // it: "dec". The old "de" stays last.
    EXPECT_EQ(Text(), "ababc\ndec\nde") << "played at the cursor, on the first line";
    Shutdown();
}

TEST_F(KeyMacroTest, TypedTextJoinsUpTo64BytesAndOverwriteStartsItsOwnLine)
{
    StartWith("");
    Run(IDM_KeyMacroStart);
    Type(std::string(60, 'x').c_str());
    Type("yyyy");  // 2 + 62 + 2 = 66 with the line end: a new line at the 61st x's neighbour
    Run(IDM_MoveBeginningLine);
    // Set directly rather than by a command, so nothing is recorded between the cursor move and
    // the overwritten text.
    ActiveDocument()->OverWriteMode = 1;
    Type("zz");
    Run(IDM_KeyMacroStart);
    std::string m = Macro();
    // Lines: "_I" + up to 60 bytes of text (64 with prefix and line end).
    size_t first = m.find("\r\n");
    ASSERT_NE(first, std::string::npos);
    // The prefix, 60 x's and the line end make 2 + 60 + 2 = 64 bytes. The first y would make 65,
    // so it opens a new line at offset 64.
    EXPECT_EQ(first, 62u) << m;
    EXPECT_EQ(m.substr(64, 8), "_Iyyyy\r\n") << m;
    EXPECT_NE(m.find("MoveBeginningLine\r\n_Ozz\r\n"), std::string::npos) << m;
    Shutdown();
}

TEST_F(KeyMacroTest, DisplayTogglesRecordTheirValueAndReplayIt)
{
    StartWith("a\tb\r\n");
    Document* doc = ActiveDocument();
    int before = doc->PrintTab;
    Run(IDM_KeyMacroStart);
    Run(IDM_ModePrintTab);
    Run(IDM_KeyMacroStart);
    std::string m = Macro();
    EXPECT_EQ(m, "ModePrintTab " + std::to_string(!before) + "\r\n");
    // Toggled back first, so that the playback has something to change.
    Run(IDM_ModePrintTab);
    EXPECT_EQ(doc->PrintTab, before);
    Play();
    EXPECT_EQ(doc->PrintTab, !before) << "the recorded value, not a toggle";
    // The second run tells a stored value from a toggle, which would return the field to its
    // earlier state here.
    Play();
    EXPECT_EQ(doc->PrintTab, !before);
    Shutdown();
}

TEST_F(KeyMacroTest, SavedFileLoadsIntoAFreshEditorAndGivesTheSameDocument)
{
    StartWith("");
    Run(IDM_KeyMacroStart);
    Type("hello");
    Run(IDM_CharReturn);
    Type("world");
    Run(IDM_KeyMacroStart);
    std::string recorded = Text();
    // The save dialog: a name, a comment, Enter.
    answer = [](const std::string& caption) {
        // Esc dismisses a box other than the save dialog, so the name and comment are not typed
        // into the wrong one.
        if (caption.find("キーマクロ保存") == std::string::npos) {
            plat::HeadlessKey(VK_ESCAPE);
            return;
        }
        plat::HeadlessType("greet");
        plat::HeadlessKey(VK_TAB);
        plat::HeadlessType("say hi");
        plat::HeadlessKey(VK_RETURN);
    };
    Run(IDM_KeyMacroSave);
    // The comment is stored as a first line starting with ";", and the typed name gains its
    // extension.
    EXPECT_EQ(ReadFile(Path("greet.VKM")), ";say hi\r\n_Ihello\r\nCharReturn\r\n_Iworld\r\n");
    EXPECT_STREQ(GetStatusMessage(), "キーマクロ greet を保存しました");
    Shutdown();

    captions.clear();
    // Shutdown has kept the macro in this file. Left there, it would be loaded at the next start
    // and the editor would not begin without a macro.
    std::remove(Path("VJWKEYM.VKM").c_str());
    StartWith("");
    EXPECT_FALSE(KeyMacroExists());
    // The load dialog lists it; Alt+R would be load-and-run: the button is pressed by id.
    answer = [](const std::string& caption) {
        if (caption.find("キーマクロ読み込み") == std::string::npos) {
            plat::HeadlessKey(VK_ESCAPE);
            return;
        }
        // Posted rather than sent, so the callback has returned before the dialog handles the
        // command.
        PostMessage(GetActiveWindow(), WM_COMMAND, 21801, 0);
    };
    Run(IDM_KeyMacroLoad);
    ASSERT_EQ(captions.size(), 1u);
    // The button has also started playback, so IDM_KeyMacroExec is not run here; only the steps
    // remain.
    PlayOut();
    EXPECT_EQ(Text(), recorded);
    Shutdown();
}

TEST_F(KeyMacroTest, LongLinesPlayWholeAndOverlongOnesAreSkipped)
{
    std::string longText(450, 'L');
    std::string overlong(702, 'X');
    // The 450-byte text must play whole and the 702-byte one must be skipped with a log entry. The
    // short last line shows that playback goes on after the skip.
    WriteFile(Path("LONG.VKM"), "_I" + longText + "\r\n_I" + overlong + "\r\n_Iend\r\n");
    StartWith("");
    ASSERT_EQ(LoadKeyMacroByName("LONG"), 0);
    Play();
    EXPECT_EQ(Text(), longText + "end");
    EXPECT_NE(ReadFile(Path("VJWERROR.LOG")).find("keymacro.cpp"), std::string::npos) << ReadFile(Path("VJWERROR.LOG"));
    Shutdown();
}

TEST_F(KeyMacroTest, ALongReplaceLineIsRecordedAndReplayedWhole)
{
    StartWith("text\r\n");
    // Blanks and commas are escaped to four bytes each: a line of 500+ bytes.
    std::string find(60, ','), replacement(64, ' ');
    char line[KEY_MACRO_PLAY_LINE_SIZE];
    FormatReplaceKeyMacroLine(line, sizeof line, find.c_str(), replacement.c_str());
    // 60 commas and 64 blanks at four bytes each are 496 bytes, and the command name and
    // separators take the line past 500.
    ASSERT_GT(std::strlen(line), 500u);
    Run(IDM_KeyMacroStart);
    RecordKeyMacroLine(0, "%s", line);
    Run(IDM_KeyMacroStart);
    EXPECT_EQ(Macro(), std::string(line) + "\r\n");
    // Emptied so that the match below can come only from playback.
    SearchState.LastRReplace[0] = 0;
    answer = [](const std::string&) { plat::HeadlessKey(VK_ESCAPE); };
    Play();
    EXPECT_EQ(std::string(SearchState.LastRFind), find);
    EXPECT_EQ(std::string(SearchState.LastRReplace), replacement);
    Shutdown();
}

TEST_F(KeyMacroTest, FileSizeLimitAndRepeats)
{
    StartWith("");
    WriteFile(Path("BIG.VKM"), std::string(8000, ';'));
    EXPECT_EQ(LoadKeyMacroByName("BIG"), 2);
    // 7991 + 2 + 6 = 7999 bytes, just under the 8000 that were refused above.
    WriteFile(Path("BIG.VKM"), std::string(7991, ';') + "\r\n_Iab\r\n");
    EXPECT_EQ(LoadKeyMacroByName("big.vkm"), 0);
    EXPECT_EQ(LoadKeyMacroByName("MISSING"), 1);
    // The failed load of MISSING has left the macro from BIG.VKM in place, and the repeats below
    // play it.
    ASSERT_TRUE(KeyMacroExists());
    // KeyMacroExecN with 3.
    answer = [](const std::string&) {
        // End and Backspace remove one character, so the field must start with a single digit: "1"
        // becomes "3", but "10" would become "13".
        plat::HeadlessKey(VK_END);
        plat::HeadlessKey(VK_BACK);
        plat::HeadlessType("3");
        plat::HeadlessKey(VK_RETURN);
    };
    Run(IDM_KeyMacroExecN);
    PlayOut();
    EXPECT_EQ(Text(), "ababab");
    // A last line without its line end is not played.
    WriteFile(Path("TAIL.VKM"), "_Ix\r\n_Iy");
    ASSERT_EQ(LoadKeyMacroByName("TAIL"), 0);
    Play();
    EXPECT_EQ(Text(), "abababx");
    // Esc between two lines ends playback at once.
    WriteFile(Path("TWO.VKM"), "_I1\r\n_I2\r\n");
    ASSERT_EQ(LoadKeyMacroByName("TWO"), 0);
    Run(IDM_KeyMacroExec);
    // This one step plays the first line. Esc arrives before the second, so no "2" follows the
    // "1".
    ExecuteInput(ActiveDocumentWindow, 0, INPUT_KEY_MACRO_STEP);
    plat::HeadlessKey(VK_ESCAPE);
    Pump();
    EXPECT_EQ(KeyMacroPlaying, 0);
    EXPECT_EQ(Text(), "abababx1");
    Shutdown();
}

TEST_F(KeyMacroTest, RecordingStopsAtTheSizeLimitWithAMessage)
{
    StartWith("");
    Run(IDM_KeyMacroStart);
    answer = [](const std::string&) { plat::HeadlessKey(VK_RETURN); };
    std::string line(400, 'q');
    // A line takes 400 + 2 bytes: 19 make 7638 and a twentieth would make 8040, so 30 tries are
    // enough to pass the limit.
    for (int i = 0; i < 30 && KeyMacroRecording; i++) RecordKeyMacroLine(0, "%s", line.c_str());
    EXPECT_EQ(KeyMacroRecording, 0);
    ASSERT_FALSE(captions.empty());
    EXPECT_NE(captions.back().find("キーマクロの登録"), std::string::npos);
    EXPECT_LT(Macro().size(), 8000u);
    EXPECT_EQ(Macro().size() % 402, 0u) << "only whole lines";
    Shutdown();
}

TEST_F(KeyMacroTest, AKeyBindingPlaysANamedMacroFile)
{
    // Written before StartWith, which keeps an existing key file. The binding names the macro file
    // without its extension.
    WriteFile(Path("VJWKEY.INI"), "[Key]\r\nF9 = #GREET\r\n");
    WriteFile(Path("GREET.VKM"), ";a greeting\r\n_Ihi\r\n");
    StartWith("");
    plat::HeadlessKey(VK_F9);
    Pump();
    PlayOut();
    EXPECT_EQ(Text(), "hi");
    Shutdown();
}

TEST_F(KeyMacroTest, TheLastMacroIsKeptAcrossARestart)
{
    StartWith("");
    Run(IDM_KeyMacroStart);
    Type("kept");
    Run(IDM_KeyMacroStart);
    Shutdown();
    EXPECT_EQ(ReadFile(Path("VJWKEYM.VKM")), "_Ikept\r\n");

    // Loaded at start-up, unchanged: not written again.
    WriteFile(Path("VJWKEYM.VKM"), "_Iother\r\n");
    StartWith("");
    EXPECT_EQ(Macro(), "_Iother\r\n");
    // Removed after loading, so the file would exist again if Shutdown wrote the unchanged macro.
    std::remove(Path("VJWKEYM.VKM").c_str());
    Shutdown();
    EXPECT_FALSE(shelltest::Exists(Path("VJWKEYM.VKM")));
}

}  // namespace
