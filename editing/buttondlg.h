// The tool-bar button dialog (dialog 227) and the icon chooser (dialog 196).
#pragma once

#include "win.h"

// At most this many icons of one file are offered.
inline constexpr int ICON_TABLE_SIZE = 1000;

// Edits one button: id (a command id, a macro command id, 1..20 a
// function key, 200 the search box, -1 nothing, 0 a new button), the
// macro spec entered (out, 256 bytes, may be null), the icon text or label
// (256 bytes), the tooltip (256 bytes) and whether it is an icon button.
// 1 on OK with the values copied back; 0 and nothing changed otherwise.
int EditToolbarButton(HWND owner, int* id, char* macro, char* text, char* tooltip, int* isIcon);
// The preview of the icon the dialog's settings give, and which of the
// icon-file and label fields is shown.
void PreviewButtonIcon(HWND dialog);
void ShowIconOrTextField(HWND dialog);
// Draws one item of the icon chooser's list: its background, and the icon
// of the table centred when the item has one.
void DrawIconListItem(const DRAWITEMSTRUCT* item, const HICON* icons, int count);
// Lets the user pick an icon of a file; text (256 bytes, "file[,index]")
// gets the choice on OK (1).
int ChooseIconDialog(HWND owner, char* text);
