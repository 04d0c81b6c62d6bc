// The spine of the editor: the program entry, the start-up chain, the one
// message loop and the shutdown chain.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"
#include "shell/services.h"

extern int SaveAtExit;
extern int UseCtl3d;
extern int MainLoopRunning;
extern uint32_t LastInputTime;

enum : int { INIT_FAILED = 0, INIT_RUN = 1, INIT_SHUTDOWN_ONLY = 2 };

int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
int InitApplication(HINSTANCE previous, int showCommand);
// Runs the message loop until the quit message; answers its wParam.
int RunMainLoop();
// One message as the loop handles it (filters, pre-filter, dispatch).
void HandleLoopMessage(MSG* msg);
// What WinMain does after the loop (input method, settings).
void EndMainLoop();
void ExitApplication();
[[noreturn]] void FatalError(unsigned segment, unsigned offset);
// Makes a stack overflow end the program through FatalError (WinMain does
// it first; once per process).
void InstallStackCheck();

int IsActivateClickPending();
