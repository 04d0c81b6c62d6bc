// The door of the application shell: what the other subsystems take from
// it.  The editor-wide handles and switches it keeps, the program's help,
// the error log of the key-file readers, the print markup used by the
// writer, a few frame and start-up values, and its command handlers for
// the command table.
#pragma once

#include <cstdint>

#include "shell/messages.h"
#include "textstore/document.h"
#include "win.h"

// ---------------------------------------------------------------------------
// Editor-wide handles and switches

// Written by the frame as it creates and destroys its windows.
extern HWND FrameWindow;         // 0 until the frame exists
extern HWND MdiClientWindow;     // 0 until the frame exists
extern HWND ActiveDocumentWindow;  // the active document window, 0 none
extern HWND ResidentListWindow;  // the docked resident list, 0 none
// Written by start-up from the options.
extern char ProgramDirectory[256];  // without a trailing '/'; empty: the program's own
extern char WorkDirectory[256];
extern int DebugMode;            // option -D, command ModeDebug
extern int ReadOnlyStartSwitch;  // option -R
extern HINSTANCE hInstance;
// The tick count of the last input; written by the frame, the main loop
// and the mouse's drags.
extern uint32_t LastInputTime;
// Written by the settings reader: the key-definition file in use.
extern char KeyFilePath[256];
// Written by message boxes and dialogs around their run.
extern uint16_t CommonDialogHelpId;  // help context of a common dialog, 0 none
extern uint16_t LastDialogResult;         // id or code that ended the last dialog
// The id of the button (1 or 2) that closed the last settings host, settings
// sub-dialog or other dialog that records it; the macro property
// @DialogCancel reads it.
extern int LastDialogCloseId;
// The tick count of the latest input; written by the key pre-filter, the
// document windows and the typing of IME strings, read by the frame timer.
extern uint32_t LastInputTime;
// Written by the frame when it measures the system fixed font.
extern int SystemFontWidth;
extern int SystemFontHeight;

// The icon library vjicon.dll, 0 while it is not loaded.
HINSTANCE GetIconLibrary();

// The program directory as the file routines use it: ProgramDirectory, or
// the directory of the running program while the shell has set none.
const char* GetProgramDirectory();

// Opens the program's help at a context id; 0 does nothing.
void OpenContextHelp(uint16_t context);
// Help on a command id (1..6000 the program's help, 6001 on a macro's).
void OpenCommandHelp(unsigned id);


// Menus of the frame: the document windows' popup menu, and the key names
// shown after the menu items.
HMENU GetPopupMenuHandle();
void AddKeyNamesToMenus();

// The escape-character menu at the right edge of a dialog's control: a
// chosen row arrives as WM_COMMAND firstId + row; EscapeCharOfMenuIndex
// gives its character (0 outside rows 0..28).
void ShowEscapeMenuAtControl(HWND dialog, int controlId, int firstId, int kind);
char EscapeCharOfMenuIndex(int index);

// ---------------------------------------------------------------------------
// The frame and start-up

// The remembered normal rectangle of the frame ([Mode] FrameWindowPos);
// left == right: none, the frame keeps its default placement.  Written by
// the settings reader and by the frame as it moves.
struct FrameRectRecord {
    int16_t left, top, right, bottom;
};
extern FrameRectRecord FrameNormalRect;

// Sets (1) or clears (0) the flag that makes the next click on a window
// only activate it.
void SetActivateClickFlag(int value);

// ---------------------------------------------------------------------------
// The error log of the key-file readers

// With a format: appends one formatted line to VJINIERR.LOG in the program
// directory, creating it (truncated) by the first line of the run; 1, or 0
// when it cannot be made.  With null: closes the log and answers 1 when it
// was written in this run; otherwise deletes a log left from an earlier
// run and answers 0.
int IniErrorLogPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---------------------------------------------------------------------------
// External commands

// n is 0..9.
int IsExternalCommandDefined(int n);
const char* CapturedOutputPath();
// The Open dialog for one file: buffer (COMMAND_FILE_SIZE bytes) gets the
// chosen full name, or is emptied; filter null: programs, then all files.
inline constexpr int COMMAND_FILE_SIZE = 256;
BOOL BrowseForFile(HWND owner, const char* directory, const char* file, const char* title, char* buffer,
                   const char* filter);
// The comment of external command n (0..9); empty when none.
const char* ExternalCommandComment(int n);

// The [MenuBar] popup that lists the file history (its title began with
// '*'); 0 none.  Written by the menu builder.
extern HMENU HistoryPopup;

// ---------------------------------------------------------------------------
// Print markup used by the writer when memos are stripped

// capacity: the bytes text (and attributes) hold; an expansion that would
// not fit is refused and its tag removed.
void ResetMarkupNumbering();
void ExpandNumberingTags(uint16_t* length, char* text, char* attributes, int capacity);
void ExpandReferenceTags(uint16_t* length, char* text, char* attributes, int capacity);

// ---------------------------------------------------------------------------
// Command handlers, named by the command table

void ExecCommand1(Document* doc);
void ExecCommand10(Document* doc);
void ExecCommand2(Document* doc);
void ExecCommand3(Document* doc);
void ExecCommand4(Document* doc);
void ExecCommand5(Document* doc);
void ExecCommand6(Document* doc);
void ExecCommand7(Document* doc);
void ExecCommand8(Document* doc);
void ExecCommand9(Document* doc);
void ExecCommandGetDos(Document* doc);
void ExecCommandSet(Document* doc);
void ExecFileManager(Document* doc);
void FileInformation(Document* doc);
void FileLastList(Document* doc);
void FileList(Document* doc);
void FilePrint(Document* doc);
void Help(Document* doc);
void Help1(Document* doc);
void Help2(Document* doc);
void Help3(Document* doc);
void Help4(Document* doc);
void Help5(Document* doc);
void HelpAll1(Document* doc);
void HelpAll2(Document* doc);
void HelpAll3(Document* doc);
void HelpAll4(Document* doc);
void HelpAll5(Document* doc);
void HelpIndex(Document* doc);
void HelpKeyWord(Document* doc);
void HelpKeywordFile(Document* doc);
void HelpOnCursor1(Document* doc);
void HelpOnCursor2(Document* doc);
void HelpOnCursor3(Document* doc);
void HelpOnCursor4(Document* doc);
void HelpOnCursor5(Document* doc);
void HelpUser1(Document* doc);
void HelpUser2(Document* doc);
void HelpUser3(Document* doc);
void MenuBar1(Document* doc);
void MenuBar2(Document* doc);
void MenuBar3(Document* doc);
void MenuBar4(Document* doc);
void MenuBar5(Document* doc);
void MenuBar6(Document* doc);
void MenuBar7(Document* doc);
void MenuBar8(Document* doc);
void MenuBar9(Document* doc);
void MenuKey1(Document* doc);
void MenuKey2(Document* doc);
void MenuKey3(Document* doc);
void MenuKey4(Document* doc);
void MenuKey5(Document* doc);
void MenuKey6(Document* doc);
void MenuKey7(Document* doc);
void MenuKey8(Document* doc);
void MenuKey9(Document* doc);
void MenuLine(Document* doc);
void MenuPopup(Document* doc);
void MenuStatusBar(Document* doc);
void MenuStatusLine(Document* doc);
void MenuToolBar(Document* doc);
void ModeDebug(Document* doc);
void ModeSetAllWindow(Document* doc);
void ModeSetFormat(Document* doc);
void VersionDialog(Document* doc);
void WindowAppMaximize(Document* doc);
void WindowAppMinimize(Document* doc);
void WindowAppRestore(Document* doc);
void WindowCascade(Document* doc);
void WindowChange(Document* doc);
void WindowCloseAll(Document* doc);
void WindowIcon(Document* doc);
void WindowMaximize(Document* doc);
void WindowMinimize(Document* doc);
void WindowNew(Document* doc);
void WindowNext(Document* doc);
void WindowRepaint(Document* doc);
void WindowRestore(Document* doc);
void WindowTileTate(Document* doc);
void WindowTileTate2(Document* doc);
void WindowTileYoko(Document* doc);
void WindowTileYoko2(Document* doc);
