// The frame window: the top-level window of class "VJWclassframe" with the
// MDI client that holds the document windows.
#pragma once

#include "textstore/document.h"
#include "win.h"

int RegisterFrameClass();
// Creates the frame and its MDI client; 1, or 0 after a log entry.
int CreateFrameWindow();
void ShowFrameWindow(int showCommand);
void DestroyFrameWindow();
LRESULT CALLBACK FrameWndProc(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);

// Set by the commands that end the program but keep resident mode for the
// next start.
extern int KeepResidentOnExit;
// Closes the frame as the commands that end resident mode do: ResidentVJ
// is cleared for the close and put back when the close is refused.
void CloseFrameEndingResident(int keepForNextStart);

void ModeSetAllWindow(Document* doc);
void ModeSetFormat(Document* doc);
