// The key-definition editor: dialogs 281 (all bindings), 282 (what a
// binding does) and 283 (its key) on copies of both binding tables; the
// line texts of bindings, the map of the menus and bars that hold a
// command, the [Key] writer, and the category and command controls that
// the tool-bar button dialog shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "editing/keys.h"
#include "textstore/document.h"
#include "win.h"

// The virtual key of a name of the key-name table, compared exactly; 0 when
// the name is not in the table.
uint16_t KeyNameToVk(const char* name);

void KeySet(Document* doc);

// The work buffers of the key and tool-bar settings dialogs: start-up and
// exit.  The allocator answers 0 when memory runs out.
int AllocKeySetBuffers();
void FreeKeySetBuffers();

// Buffers of the tool-bar button dialog, allocated by AllocKeySetBuffers.
inline constexpr int KEYSET_ROW_TABLE_SIZE = 512;
inline constexpr int BUTTON_ICON_TEXT_SIZE = 256;
inline constexpr int BUTTON_TOOLTIP_SIZE = 1024;
inline constexpr int BUTTON_MACRO_SIZE = 1024;
extern int16_t* KeySetCommandRows;  // list line of 28201 -> command row
extern char* ButtonIconText;
extern char* ButtonToolTipText;
extern char* ButtonMacroText;

// A [Key] line the reader takes whole: at most this many bytes before CR LF.
inline constexpr int KEY_LINE_MAX = 255;
// A key-definition file the reader opens: at most this many bytes.
inline constexpr size_t KEY_FILE_MAX = 61439;

// The list line of a binding (out holds 512 bytes).
char* VkBindingText(const KeyBinding* row, char* out);
char* CharBindingText(const CharKeyBinding* row, char* out);

// The menu-place map: while it exists, MenuPlaceText appends where a
// command is found ("<MenuBar%d>", "<Popup>", "<Tool>", "<Status>").
void BuildMenuPlaceMap();
void MenuPlaceText(int id, char* text);
void FreeMenuPlaceMap();
// The map's entry of an id (0 without a map or for other ids).
uint8_t MenuPlaceOf(int id);

// One [Key] line of a virtual-key row (vk) or a character row (ch), CR LF
// included, into out of size bytes; its length, or -1 when it does not fit.
int FormatKeyFileLine(char* out, int size, const KeyBinding* vk, const CharKeyBinding* ch);
// Whether a line of that length (CR LF included) is read back whole.
inline bool KeyLineFits(int length) { return length >= 2 && length - 2 <= KEY_LINE_MAX; }

// The key-definition file without the sections whose headers (after blanks
// and tabs) begin with one of the names ("[KEY]", case ignored), lines
// copied whole, a line end added after a last line without one.  Into out
// of size bytes; the length, or -1 when the file cannot be read, passes
// KEY_FILE_MAX or the copy does not fit.
long CopyKeyFileWithout(const char* path, const char* const* headers, int count, char* out, size_t size);
// Rewrites the [Key] section of the key-definition file from the work
// tables while the key-definition editor runs, else from the live tables:
// 1 written, 0 nothing written (no file named, unreadable, a line or the
// file too long, a write failed).
int SaveKeyFile();

// Row tables of the editor: fill the first free row of 0..1022 and clear
// the next; 0 when full.  Deleting moves the rows behind up.
int AppendKeyBinding(KeyBinding* table, const KeyBinding& row);
int AppendCharBinding(CharKeyBinding* table, const CharKeyBinding& row);
void DeleteKeyBinding(KeyBinding* table, int index);
void DeleteCharBinding(CharKeyBinding* table, int index);

// Categories of dialogs 282 and 227.
inline constexpr int CATEGORY_COUNT = 12;
const char* CategoryName(int index);
// Whether the command of that row is listed under the category.
bool CommandInCategory(int row, int category);
// The category a command is shown in first.
int CategoryOfRow(int row);

// The controls shared with the tool-bar button dialog.  kind is the kind
// bits of the binding (0 a command).
void InitCategoryCombo(HWND dialog, int row, uint16_t kind, const char* text);
void FillCategoryCommands(HWND dialog, int row);
void OnCategoryChanged(HWND dialog);
void OnCommandSelected(HWND dialog);
void ShowKindControls(HWND dialog, int forToolBar);
// The selected command row of 28201, -1 none.
int SelectedCommandRow(HWND dialog);
// Whether the shared controls serve a key binding (0: the button dialog).
void SetKeyBindingEdit(int on);

struct HelpTextEntry {
    int Id;
    const char* Text;
};
// The text of a control in a table ended by id 0; "" when not there.
const char* KeySetHelpText(const HelpTextEntry* table, int id);
// On WM_DIALOG_IDLE: the help text of the newly focused control in 500.
void ShowFocusHelp(HWND dialog, HWND* remembered, const char* (*textOf)(HWND dialog, int id));
