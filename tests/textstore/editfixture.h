// A text store with a fixed-pitch document built through the primitives,
// and readers of its whole text, for the row, edit and undo tests.
#pragma once

#include <string>
#include <vector>

#include "storefixture.h"
#include "textstore/edit.h"
#include "textstore/rows.h"
#include "textstore/undo.h"

class EditTest : public TextStoreTest {
protected:
    void SetUp() override
    {
        TextStoreTest::SetUp();
        SetDebugLevel(1);  // CheckDocument checks only in debug mode
        EditMode = EDIT_NORMAL;
    }

    // A document of the given lines (CR LF ends), fully loaded, width 80.
    Document* Build(const std::vector<std::string>& lines, int width = 80)
    {
        Document* d = OpenEmpty(0);
        d->Width = int16_t(width);
        d->TabStop = 8;
        d->CharWidth = 8;
        d->CharHeight = 16;
        d->FixedPitch = 1;
        d->FullyLoaded = 1;
        d->ReturnKinsoku = 1;
        for (const std::string& s : lines)
            EXPECT_EQ(InsertLine(d, d->RowCount, s.data(), int(s.size()), LINE_END_CRLF), 1);
        ClearUndoBuffer(d);
        d->Modified = 0;
        ClearChangedMarks(d);
        return d;
    }

    static void ClearChangedMarks(Document* d)
    {
        LineIter it;
        for (LineRecord* r = LineIterBegin(d, 0, &it); r; r = LineIterNext(&it)) r->Flags &= ~LINE_CHANGED;
    }

    static std::vector<std::string> Lines(Document* d)
    {
        std::vector<std::string> out;
        LineIter it;
        for (LineRecord* r = LineIterBegin(d, 0, &it); r; r = LineIterNext(&it))
            out.emplace_back(LineText(r), LineLength(r));
        return out;
    }

    static uint16_t FlagsOf(Document* d, int32_t line)
    {
        LineIter it;
        LineRecord* r = LineIterBegin(d, line, &it);
        return r ? r->Flags : 0xFFFF;
    }

    static RowInfo Row(Document* d, int32_t row)
    {
        RowInfo ri{};
        GetRowInfo(d, row, 1, &ri, nullptr);
        return ri;
    }
};
