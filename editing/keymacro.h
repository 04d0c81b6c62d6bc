// Key macros: recording, playing, the *.VKM files and the command handlers.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

inline constexpr int KEY_MACRO_BLOCK_SIZE = 8100;
// Files and recordings stay below this many bytes.
inline constexpr int KEY_MACRO_MAX_FILE = 8000;
// The player reads lines of up to this many bytes with the NUL; the
// recorder keeps to them (a longer line is logged, never cut).
inline constexpr int KEY_MACRO_PLAY_LINE_SIZE = 600;
inline constexpr int KEY_MACRO_LIST_MAX = 256;

void KeyMacroExec(Document* doc);
void KeyMacroExecN(Document* doc);
void KeyMacroLoad(Document* doc);
void KeyMacroSave(Document* doc);
void KeyMacroStart(Document* doc);

// Written by the key-macro player and recorder; the shell's pre-filter
// also ends playback on Esc.
extern int KeyMacroPlaying;
extern int KeyMacroRecording;
// 1 when a key macro holds at least one byte.
int KeyMacroExists();
// The macro's text and its length.
const char* KeyMacroText(int* length);
// Plays one line for the window (input kind 105); 0 when nothing was left.
int16_t PlayKeyMacroStep(HWND window);
// The next line that is no comment (out holds size bytes); its length, 0
// when playback ended.
int ReadKeyMacroLine(char* out, int size);
// Loads <program directory>/<name>.VKM and plays it (a key binding).
void RunKeyMacroByName(const char* name);
// Around a command handler while recording.
void BeginCommandRecording(int row);
void RecordCommandInKeyMacro(int row);
// The English name of the running self-recording command, else "".
const char* CurrentCommandName();
// kind 1 typed text, 2 overwritten text.
void RecordTypedText(int kind, const char* text, int length);
// Appends a line to the key macro being recorded: kind 0 a command line
// (such as "SearchString B,C,-,abc"), 1 typed text, 2 overwritten text.
void RecordKeyMacroLine(int kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
void FreeKeyMacro();
void StopKeyMacroRecording();

// The program directory, "/" and the name, with ".VKM" unless it ends so.
void MakeKeyMacroPath(const char* name, char* path, int size);
// 0 read, 1 cannot read, 2 too large (8,000 bytes or more).
int ReadKeyMacroFile(const char* path);
// With a comment, ";" and the comment come first; 1 when all was written.
int WriteKeyMacroFile(const char* path, const char* comment);
// For the macro method that loads a key macro: as ReadKeyMacroFile.
int LoadKeyMacroFile(const char* path);
// Loads <program directory>/<name>.VKM: 0 ok, 1 unreadable, 2 too large,
// 3 no memory; a null name only clears the changed mark.
int LoadKeyMacroByName(const char* name);
// Writes the key macro when one was recorded or loaded since start.
void SaveKeyMacroIfChanged(const char* name);

// The saved key macros of the program directory: name and first line.
struct KeyMacroListEntry {
    char Name[24];
    char Text[128];
};
struct KeyMacroList {
    int Count;
    char* Items[KEY_MACRO_LIST_MAX];
    KeyMacroListEntry Entries[KEY_MACRO_LIST_MAX];
};
int ListKeyMacroFiles(KeyMacroList* list);
// The load dialog; with a target window the chosen name (with ".VKM") is
// written into it instead of loading.  1 when something was chosen.
int ChooseKeyMacroDialog(HWND owner, HWND target);
