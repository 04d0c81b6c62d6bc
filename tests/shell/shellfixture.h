// The whole editor in-process on the headless backend: a temporary program
// directory, the command line given as arguments, the message loop pumped
// until it is idle, and dialogs answered by keys from the modal callback.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

#include "common/wstr.h"
#include "editing/commands.h"
#include "editing/keymacro.h"
#include "macrohost/engine.h"
#include "plat/faults.h"
#include "plat/headless.h"
#include "plat/kernel.h"
#include "shell/cmdline.h"
#include "shell/services.h"
#include "shell/settingsio.h"
#include "shell/startup.h"
#include "textstore/document.h"
#include "textstore/settings.h"
#include "win.h"

namespace shelltest {

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Short numbered lines (CR LF) of at least size bytes: a file too large to
// be read whole at opening.
inline std::string NumberedLines(size_t size)
{
    std::string text;
    char line[32];
    for (int i = 0; text.size() < size; i++) {
        std::snprintf(line, sizeof line, "line %06d abcdefghij\r\n", i);
        text += line;
    }
    return text;
}

inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The width in pixels of a text in a control's own font.
inline int TextWidthIn(HWND control, const std::string& text)
{
    HDC dc = GetDC(control);
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessage(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint(dc, text.c_str(), int(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size.cx;
}

}  // namespace shelltest

class ShellTest : public ::testing::Test {
protected:
    std::string dir;
    std::string savedTmpDir;  // TMPDIR before the test, empty when unset
    std::string savedCwd;     // the program changes its folder; the next test starts in this one
    std::vector<std::string> args;
    std::string programFile;  // argument 0; empty: "vjw" in the test's directory
    std::vector<char*> argv;
    int started = 0;
    bool quit = false;
    // Called by the modal callback with the caption of the active window;
    // answers by injecting keys.  Unset: Esc.
    std::function<void(const std::string&)> answer;
    std::vector<std::string> captions;
    // The texts shown inside each of those windows (their children's
    // titles, joined by newlines).
    std::vector<std::string> texts;

    void SetUp() override
    {
        char tmpl[] = "/tmp/vjshellXXXXXX";
        dir = mkdtemp(tmpl);
        // The swap file goes to the test's own directory, so that tests run
        // side by side never meet each other's temporary files.
        const char* tmp = std::getenv("TMPDIR");
        savedTmpDir = tmp ? tmp : "";
        char cwd[4096];
        savedCwd = getcwd(cwd, sizeof cwd) ? cwd : "";
        setenv("TMPDIR", dir.c_str(), 1);
        plat::HeadlessUse();
        // The windows an earlier test left are gone now, but the classes
        // its shutdown could not drop while they lived are not: each test
        // starts as a new process does, without them.
        for (const char* name : {"VJWclassframe", "VJWclasschild", "ExStatic", "VJDlgStatusBar", "VJExEdit", "VJExListBox"})
            UnregisterClass(name, plat::ProgramInstance());
        ResetCommandLineOptions();
        ResetCommonSettings();
        CharClassRestore();
        ProgramDirectory[0] = 0;
        MacroFeatureOn = 1;
        KeyMacroPlaying = 0;
        plat::HeadlessSetModalCallback([this] {
            HWND active = GetActiveWindow();
            char text[300] = "";
            if (active) GetWindowText(active, text, sizeof text);
            captions.push_back(text);
            std::string inside;
            for (const plat::HeadlessWindow& w : plat::HeadlessListWindows())
                if (active && w.parent == active) inside += w.title + "\n";
            texts.push_back(inside);
            // A dialog that ignores the answer is left with Esc, so that a
            // test fails instead of hanging.
            if (answer && captions.size() < 20) answer(text);
            else plat::HeadlessKey(VK_ESCAPE);
        });
    }

    void TearDown() override
    {
        KeyMacroPlaying = 0;
        if (started) Shutdown(false);
        plat::HeadlessSetModalCallback(nullptr);
        if (savedTmpDir.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", savedTmpDir.c_str(), 1);
        plat::ClearFileFaults();
        CharClassRestore();
        ProgramDirectory[0] = 0;
        if (!savedCwd.empty() && chdir(savedCwd.c_str()) != 0) {}
        std::string cmd = "rm -rf '" + dir + "'";
        if (std::system(cmd.c_str()) != 0) {}
    }

    std::string Path(const char* name) const { return dir + "/" + name; }

    // Writes an empty VJW.INI and VJWKEY.INI unless the test made its own.
    void DefaultFiles()
    {
        if (!shelltest::Exists(Path("VJW.INI"))) shelltest::WriteFile(Path("VJW.INI"), "");
        if (!shelltest::Exists(Path("VJWKEY.INI"))) shelltest::WriteFile(Path("VJWKEY.INI"), "");
    }

    // Sets the command line: the program file in the test's directory, then
    // the arguments (options of an earlier start are forgotten).
    void SetArguments(const std::vector<std::string>& arguments)
    {
        ResetCommandLineOptions();
        args.clear();
        args.push_back(programFile.empty() ? Path("vjw") : programFile);
        for (auto& a : arguments) args.push_back(a);
        argv.clear();
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        SetProgramArguments(int(args.size()), argv.data());
    }

    int Start(std::vector<std::string> arguments, HINSTANCE previous = 0)
    {
        SetArguments(arguments);
        hInstance = plat::ProgramInstance();
        int r = InitApplication(previous, SW_SHOWNORMAL);
        started = r;
        quit = false;
        Pump();
        return r;
    }

    void Pump()
    {
        MSG msg;
        for (int i = 0; i < 100000 && PeekMessage(&msg, 0, 0, 0, PM_REMOVE); i++) {
            if (msg.message == WM_QUIT) {
                quit = true;
                return;
            }
            HandleLoopMessage(&msg);
        }
    }

    // Closes the frame as the desktop does and runs the shutdown chain.
    void Shutdown(bool close = true)
    {
        if (close && FrameWindow) {
            plat::HeadlessCloseRequest(FrameWindow);
            Pump();
        }
        if (started == INIT_RUN) EndMainLoop();
        ExitApplication();
        started = 0;
    }

    void Type(const char* sjis)
    {
        plat::HeadlessType(sjis);
        Pump();
    }

    Document* ActiveDocument() { return ActiveDocumentWindow ? DocumentFromWindow(ActiveDocumentWindow) : nullptr; }

    std::string Caption(HWND w)
    {
        char text[300] = "";
        GetWindowText(w, text, sizeof text);
        return text;
    }
};
