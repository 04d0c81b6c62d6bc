// Key macros: the command handlers.
#pragma once

#include "textstore/document.h"
#include "win.h"

void KeyMacroExec(Document* doc);
void KeyMacroExecN(Document* doc);
void KeyMacroLoad(Document* doc);
void KeyMacroSave(Document* doc);
void KeyMacroStart(Document* doc);

// Recording and playing (what the other Parts call).
// Written by the key-macro player and recorder; the shell's pre-filter
// also ends playback on Esc.
extern int KeyMacroPlaying;
extern int KeyMacroRecording;
int KeyMacroExists();
void PlayKeyMacroStep();
void RunKeyMacroByName(const char* name);
void BeginCommandRecording(int row);
void RecordCommandInKeyMacro(int row);
// kind 1 typed text, 2 overwritten text.
void RecordTypedText(int kind, const char* text, int length);
// Appends a line to the key macro being recorded; kind 0 a command line
// with its arguments (such as "SearchString B,C,-,abc").
void RecordKeyMacroLine(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FreeKeyMacro();
// Ends recording.
void StopKeyMacroRecording();
// Loads <program directory>/<name>.VKM: 0 ok, 1 unreadable, 2 too large,
// 3 no memory; a null name only clears the changed mark.
int LoadKeyMacroByName(const char* name);
// The list of saved key macros (dialog 218); with a target window the
// chosen name goes into it instead of being loaded.
void ChooseKeyMacroDialog(HWND owner, HWND target);
// Writes the key macro when one was recorded or loaded since start.
void SaveKeyMacroIfChanged(const char* name);
