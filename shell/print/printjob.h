// The print job and the page count.
#pragma once

#include "win.h"

struct Document;

// 1 while a job runs.
extern int PrintJobRunning;

void PrintJob(Document* doc, HDC dc, const char* device);
BOOL PrintAbortProc(HDC dc, int code);
BOOL PrintingDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Pages the working format gives, -1 when the count was cancelled.
int CountPrintPages(Document* doc, HDC dc);
