// The whole editor on the headless backend (the shell's fixture) with a
// document opened from a file, for the commands that reach beyond one
// document: palettes, popups at the caret, tag jumps, the dictionary.
#pragma once

#include <string>
#include <vector>

#include "../shell/shellfixture.h"
#include "display/services.h"
#include "editing/cmdids.h"
#include "editing/services.h"
#include "plat/clock.h"
#include "textstore/rows.h"

class EditorTest : public ShellTest {
protected:
    // Starts the editor on a file of the test's directory.
    Document* OpenFile(const char* name, const std::string& text)
    {
        shelltest::WriteFile(Path(name), text);
        DefaultFiles();
        EXPECT_EQ(Start({Path(name)}), INIT_RUN);
        return ActiveDocument();
    }

    static std::vector<std::string> Lines(Document* d)
    {
        std::vector<std::string> out;
        LineIter it;
        for (LineRecord* r = LineIterBegin(d, 0, &it); r; r = LineIterNext(&it)) out.emplace_back(LineText(r), LineLength(r));
        return out;
    }

    void Command(unsigned id)
    {
        ExecuteInput(ActiveDocumentWindow, id, INPUT_COMMAND);
        Pump();
    }

    // The cursor at a logical line (from 0) and byte offset.
    void Put(int32_t line, int offset)
    {
        Document* d = ActiveDocument();
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_SELECT_AND_CLAMP);
        GotoLineColumn(d, line, offset, 0x8000);
        ExecuteInput(ActiveDocumentWindow, 0, INPUT_AFTER_CHANGE);
    }

    std::pair<int32_t, int> At()
    {
        Document* d = ActiveDocument();
        RowInfo ri{};
        GetRowInfo(d, d->CursorRow, 1, &ri, nullptr);
        return {ri.LineNumber, int(ri.Text - LineText(ri.Line)) + d->CursorByte};
    }
};
