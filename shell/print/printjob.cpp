// The print job: the renderer wrapped in the spooler's document calls,
// with the progress dialog whose button cancels and the rest of the
// editor disabled meanwhile; and the page count, the same render without
// output.
#include "shell/print/printjob.h"

#include <cstdio>

#include "shell/print/formats.h"
#include "shell/print/headers.h"
#include "shell/print/markup.h"
#include "shell/print/print.rh"
#include "shell/print/render.h"
#include "shell/services.h"
#include "editing/services.h"
#include "textstore/document.h"
#include "textstore/trace.h"

// Runs the renderer twice over: once between StartDoc and EndDoc for a real job, and once without
// output to count pages. Both set the shared PrintRender and EscapeDocument first and reset the
// markup numbering, so that each run starts alike. During a job the abort procedure keeps the
// progress dialog alive, and its button sets the Cancel flag that the procedure and PrintJob read.
[[maybe_unused]] static const char Version[] = "@(#)printjob.cpp version=1";

int PrintJobRunning = 0;

// Called by GDI during the job; FALSE stops the printing. Without a progress dialog there is
// nothing to pump, so it returns at once.
BOOL PrintAbortProc(HDC, int) {
    HWND progress = PrintRender.Progress;
    if (!progress) return TRUE;
    MSG msg;
    while (!PrintRender.Cancel && PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        // The frame's timer would read ahead into the document being
        // printed: its ticks wait until the job ends.
        if (msg.message == WM_TIMER && msg.hwnd != progress && !IsChild(progress, msg.hwnd)) continue;
        if (IsDialogMessage(progress, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return PrintRender.Cancel ? FALSE : TRUE;
}

BOOL PrintingDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    switch (msg) {
    case WM_INITDIALOG:
        if (EscapeDocument && EscapeDocument->Filename)
            SetDlgItemText(dialog, IDC_PRINTING_FILE, EscapeDocument->Filename);
        return TRUE;
    // Whatever command the dialog sends counts as a cancel. The flag is just set here; PrintJob
    // destroys the dialog later.
    case WM_COMMAND:
        (void)wParam;
        PrintRender.Cancel = 1;
        return TRUE;
    default:
        return FALSE;
    }
}

void PrintJob(Document* doc, HDC dc, const char* device) {
    const PrintFormat& f = PrintFormatStore.Working;
    DebugPrintf("start print ");
    DebugPrintf("[%d %d %d]", f.RangeKind, f.FromPage, f.ToPage);
    PrintRender.Cancel = 0;
    EscapeDocument = doc;
    SetAbortProc(dc, PrintAbortProc);
    DOCINFO info{10, doc && doc->Filename ? doc->Filename : "", nullptr};
    if (StartDoc(dc, &info) < 0) {
        DebugPrintf("StartDoc ERR");
        return;
    }
    HWND progress = CreateDialog(hInstance, MAKEINTRESOURCE(IDD_PRINTING), FrameWindow, PrintingDlgProc);
    if (!progress) {
        DebugPrintf("CDlg err");
        AbortDoc(dc);
        return;
    }
    PrintRender.Progress = progress;
    if (device) {
        char caption[200];
        std::snprintf(caption, sizeof caption, "印刷中 %s", device);
        SetWindowText(progress, caption);
    }
    ShowWindow(progress, SW_SHOW);
    UpdateWindow(progress);
    EnableWindow(FrameWindow, FALSE);
    PrintJobRunning = 1;
    ResetMarkupNumbering();
    int result = RenderPrintPages(dc, nullptr, 0, 0, nullptr, nullptr, nullptr);
    // A cancelled or failed job is aborted, so the spooler discards it instead of printing the
    // part already drawn.
    if (PrintRender.Cancel || result < 0) {
        AbortDoc(dc);
        DebugPrintf("errcode = %d ", result);
    } else {
        EndDoc(dc);
    }
    PrintJobRunning = 0;
    // The frame is enabled before the dialog goes; otherwise Windows would activate another
    // application's window, as a disabled one cannot take over.
    EnableWindow(FrameWindow, TRUE);
    DestroyWindow(progress);
    PrintRender.Progress = 0;
}

int CountPrintPages(Document* doc, HDC dc) {
    PrintRender.Progress = 0;
    PrintRender.Cancel = 0;
    EscapeDocument = doc;
    HCURSOR old = SetCursor(LoadCursor(0, IDC_WAIT));
    ResetMarkupNumbering();
    int result = RenderPrintPages(dc, nullptr, 0, 1, nullptr, nullptr, nullptr);
    // The renderer's result is one more than the page count: 4 means 3 pages.
    int pages = result < 0 ? -1 : result - 1;
    SetCursor(old);
    MSG msg;
    // Keys pressed during the count are discarded, so they do not act on the dialog afterwards.
    while (PeekMessage(&msg, 0, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }
    return pages;
}
