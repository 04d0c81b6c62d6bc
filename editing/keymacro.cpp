// Key macros.  Stand-in: the commands are not built yet.
#include "editing/keymacro.h"

#include "editing/commands.h"

[[maybe_unused]] static const char Version[] = "@(#)keymacro.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void KeyMacroExec(Document*) { CommandErrorFlag = 1; }
void KeyMacroExecN(Document*) { CommandErrorFlag = 1; }
void KeyMacroLoad(Document*) { CommandErrorFlag = 1; }
void KeyMacroSave(Document*) { CommandErrorFlag = 1; }
void KeyMacroStart(Document*) { CommandErrorFlag = 1; }

int KeyMacroPlaying;
int KeyMacroRecording;

// Stand-in: no key macro is ever recorded yet.
int KeyMacroExists() { return 0; }

// Stand-in: there are no recorded lines to play yet, so playback ends at once.
void PlayKeyMacroStep() { KeyMacroPlaying = 0; }

// Stand-in: plays nothing yet.
void RunKeyMacroByName(const char*) {}

// Stand-in: records nothing yet.
void BeginCommandRecording(int) {}

// Stand-in: records nothing yet.
void RecordCommandInKeyMacro(int) {}

// Stand-in: records nothing yet.
void RecordTypedText(int, const char*, int) {}

// Stand-in: records nothing yet.
void RecordKeyMacroLine(int, const char*, ...) {}

// Stand-in: there is no key macro buffer to free yet.
void FreeKeyMacro() {}
// Stand-in: nothing is ever recorded yet.
void StopKeyMacroRecording() { KeyMacroRecording = 0; }
// Stand-in: reads no key macro file yet (as when the file is unreadable).
int LoadKeyMacroByName(const char* name) { return name ? 1 : 0; }
// Stand-in: writes no key macro file yet.
void SaveKeyMacroIfChanged(const char*) {}
// Stand-in: there is no key-macro list yet; nothing is chosen.
void ChooseKeyMacroDialog(HWND, HWND) {}
