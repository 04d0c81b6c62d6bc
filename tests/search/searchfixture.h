// A document of the editing fixture with the search state at its
// defaults, inside an MDI client that answers the active window, so that
// the Esc poll reads the document window's keys.
#pragma once

#include <string>
#include <vector>

#include "../editing/editingfixture.h"
#include "display/services.h"
#include "search/searchengine.h"
#include "search/matcher.h"
#include "search/searchset.h"
#include "search/services.h"

class SearchTest : public EditingTest {
protected:
    HWND client = 0;
    static inline HWND Active = 0;

    static LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        if (msg == WM_MDIGETACTIVE) return LRESULT(Active);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }

    void SetUp() override
    {
        EditingTest::SetUp();
        InitSearch(nullptr);
        SetLongestMatch(1);
        WNDCLASS wc{};
        wc.lpfnWndProc = ClientProc;
        wc.lpszClassName = "SearchTestClient";
        RegisterClass(&wc);
        client = CreateWindow("SearchTestClient", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, nullptr);
        MdiClientWindow = client;
        ClearStatusMessage();
    }

    void TearDown() override
    {
        MdiClientWindow = 0;
        Active = 0;
        if (client) DestroyWindow(client);
        FreeSearch();
        SearchState = SearchStateRecord{};
        EditingTest::TearDown();
    }

    Document* Open(const std::vector<std::string>& lines, int width = 80)
    {
        Show(lines, width);
        Active = window;
        return doc;
    }

    void Find(const char* pattern) { SetFindString(SearchState.LastFind, pattern); }

    // Where the cursor is, as a logical line and a byte offset in it.
    std::pair<int32_t, int> At()
    {
        RowInfo ri = Row(doc, doc->CursorRow);
        return {ri.LineNumber, int(ri.Text - LineText(ri.Line)) + doc->CursorByte};
    }

    void PutAt(int32_t line, int offset) { GotoLineColumn(doc, line, offset, 0x8000); }

    std::string Status() { return GetStatusMessage(); }
};
