// A fixed-pitch document shown in a window of the headless backend, with
// the key tables at their defaults, for the dispatcher, insertion and caret
// tests.
#pragma once

#include <cstring>

#include "../textstore/editfixture.h"
#include "../textstore/textstore_env.h"
#include "textstore/profile.h"
#include "textstore/settings.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/keys.h"
#include "shell/settingsio.h"
#include "plat/headless.h"
#include "shell/services.h"
#include "win.h"

class EditingTest : public EditTest {
protected:
    HWND window = 0;
    Document* doc = nullptr;

    void SetUp() override
    {
        EditTest::SetUp();
        ResetCommonSettings();  // no setting a test changed reaches the next
        plat::HeadlessUse();
        answers.Arm();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.cbWndExtra = 2;
        wc.lpszClassName = "EditingTestDocument";
        RegisterClass(&wc);
        ASSERT_EQ(InitKeyTables(), 1);
        ResolveKeyCommands();
        ResetKeyLookupCache();
        CommandErrorFlag = 0;
    }

    void TearDown() override
    {
        SetKeys(false, false, false);
        if (window) DestroyWindow(window);
        window = 0;
        ActiveDocumentWindow = 0;
        FreeKeyTables();
        ResetKeyLookupCache();
        EditTest::TearDown();
    }

    // The document of the lines in slot 0, in a window of 80 x 20 cells of
    // 8 x 16 pixels.
    Document* Show(const std::vector<std::string>& lines, int width = 80)
    {
        doc = Build(lines, width);
        doc->RowPitch = 16;
        window = CreateWindow("EditingTestDocument", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 400, 0, 0, 0,
                              nullptr);
        RECT rc{0, 0, 0, 0};
        GetClientRect(window, &rc);
        MoveWindow(window, 0, 0, 800 + (800 - rc.right), 400 + (400 - rc.bottom), TRUE);
        SetWindowWord(window, 0, 0);
        doc->Window = window;
        LayoutDocumentWindow(doc);
        ActiveDocumentWindow = window;
        SetFocus(window);
        return doc;
    }

    // A fresh document in slot 0, the old one's window and blocks gone first.
    Document* Fresh(const std::vector<std::string>& lines, int width = 80)
    {
        if (window) DestroyWindow(window);
        window = 0;
        if (doc) FreeDocumentBlocks(doc);
        return Show(lines, width);
    }

    // The cursor at a byte of a row, its column and caret brought up to date.
    void PutCursor(int32_t row, int byte)
    {
        doc->CursorRow = row;
        doc->CursorByte = int16_t(byte);
        doc->CursorColumn = -1;
        UpdateCaret(doc, nullptr);
    }

    static void SetKeys(bool shift, bool ctrl, bool alt)
    {
        BYTE state[256];
        GetKeyboardState(state);
        state[VK_SHIFT] = shift ? 0x80 : 0;
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_MENU] = alt ? 0x80 : 0;
        SetKeyboardState(state);
    }

    int16_t Key(unsigned vk, bool shift = false, bool ctrl = false)
    {
        SetKeys(shift, ctrl, false);
        int16_t r = ExecuteInput(window, vk, INPUT_KEY);
        SetKeys(false, false, false);
        return r;
    }

    int16_t Type(const char* text)
    {
        int16_t r = 0;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
            unsigned code = *p++;
            if (code >= 0x81 && *p && (code <= 0x9F || code >= 0xE0)) code = code * 256 + *p++;
            r = ExecuteInput(window, code, INPUT_CHAR);
        }
        return r;
    }

    int16_t Command(unsigned id) { return ExecuteInput(window, id, INPUT_COMMAND); }

    std::string Text(int32_t line) { return Lines(doc).at(size_t(line)); }
};
