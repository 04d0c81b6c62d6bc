// A document of the editing fixture with the search state at its
// defaults, inside an MDI client that answers the active window, so that
// the Esc poll reads the document window's keys.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../editing/editingfixture.h"
#include "display/services.h"
#include "search/searchengine.h"
#include "search/matcher.h"
#include "search/searchset.h"
#include "search/services.h"
#include "shell/controls/statusbar.h"
#include "plat/kernel.h"

// Steps run one by one whenever a modal loop waits; each must give input.
class ModalScript {
public:
    std::vector<std::function<void(HWND)>> steps;
    size_t next = 0;
    void Arm()
    {
        plat::HeadlessSetModalCallback([this] {
            if (next < steps.size()) steps[next++](GetActiveWindow());
        });
    }
    ~ModalScript() { plat::HeadlessSetModalCallback(nullptr); }
};

// A click in the middle of a dialog's control.
inline void Click(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    RECT rc{};
    GetClientRect(control, &rc);
    plat::HeadlessClick(control, rc.right / 2, rc.bottom / 2);
}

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
        WNDCLASS known{};
        if (!GetClassInfo(plat::ProgramInstance(), "VJDlgStatusBar", &known)) RegisterDlgStatusBar(plat::ProgramInstance(), 0);
        SetLongestMatch(1);
        WNDCLASS wc{};
        wc.lpfnWndProc = ClientProc;
        wc.lpszClassName = "SearchTestClient";
        RegisterClass(&wc);
        client = CreateWindow("SearchTestClient", "", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, 0, 0, 0, nullptr);
        MdiClientWindow = client;
        ClearStatusMessage();
        ShowStatusMessage("");  // what an earlier test left shown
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
