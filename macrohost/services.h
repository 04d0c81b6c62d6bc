// The door of the macro host: what the text store, editing and the display
// take from it.  Its flags, the event macros that documents and keys pass
// through, the macro commands that bindings and menus run, and its command
// handlers for the command table.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"

// ---------------------------------------------------------------------------
// Flags

// Set while a macro (event macro or macro file) runs; written by the engine
// binding around each run.
extern int MacroRunning;
// While set, AutoOpen, AutoOpened and the key and click hooks are not run;
// written by MacroDisableAuto / MacroEnableAuto and, for a moment, start-up.
extern int16_t AutoMacrosDisabled;

// ---------------------------------------------------------------------------
// Event macros

void RunAutoOpen(Document* doc);
int RunAutoOpenSeries(Document* doc, int run);
void RunRegisteredAutoSaved(Document* doc);
// The key hooks AutoKey and AutoVKey: the code, possibly changed; -1
// swallows the input.
int RunAutoKey(int code);
int RunAutoVKey(int key);
// The event macro of a window just opened, and its VAOPND series (run 1;
// run 0 only counts the files).
int RunAutoOpened();
int RunAutoOpenedSeries(int run);

// ---------------------------------------------------------------------------
// Macro commands and macro files

int MacroEngineLoaded();
void RunMacroSpec(const char* macro);
void RunMacroCommand(unsigned id);
uint16_t MacroMenuItemCommand(unsigned menuId);
int MacroCommandRefusal(Document* doc, unsigned id, char* reason);
uint16_t RegisterMacroCommand(const char* macro);
// The spec ("file,proc") and the description of a macro command; empty
// texts when none.
const char* MacroCommandSpec(unsigned id);
const char* MacroCommandDescription(unsigned id);
// RunMacroSpec without a message for a missing file or procedure (the
// click hooks).
int RunMacroSpecQuiet(const char* spec);
// Set by a macro that handled the double click AutoDoubleClicked ran for;
// cleared by the mouse code before it runs the hook.
extern int DoubleClickHandled;
// The value of a macro global variable; empty when absent.
const char* GetGlobalVariable(const char* name);
// The enabled state and check mark of every macro tool-bar button.
void RefreshMacroToolBarButtons(Document* doc);
// The rectangle of the bar button being clicked, for macros; null clears it.
void SetClickedToolBarButton(const RECT* rect);
const char* MacroStatusText();

// ---------------------------------------------------------------------------
// Command handlers, named by the command table

void MacroDisableAuto(Document* doc);
void MacroEnableAuto(Document* doc);
void MacroExecMain(Document* doc);
void MacroList(Document* doc);
void RunAutoOpen(Document* doc);
void RunRegisteredAutoSaved(Document* doc);

// ---------------------------------------------------------------------------
// Hooks of the mouse, the input method and the resident list

// The input-method result in a 256-byte buffer, passed through AutoZKey.
char* RunAutoZKey(char* buffer);
// Runs a macro of the resident list's menu with up to two argument texts
// that @Command$ reads.
void RunMacroCommandWithArguments(unsigned id, const char* text1, const char* text2);

// The macro list in its picking mode: the chosen macro's "file,proc",
// relative to the macro directory, becomes the field's text.
void PickMacroIntoField(HWND owner, HWND field);
