// The five document layout presets (width and lines per page) of page L
// and of the line-margin menu, kept as DIWidth1..5 / DIPage1..5.
#pragma once

#include "win.h"

struct LayoutPreset {
    int Width, Lines;
};

// Preset n (0-4) as the menus show it: width 0 counts as 80, and a pair
// without lines is the preset's default pair.
LayoutPreset GetLayoutPreset(int n);
// Stores the numbers of two fields of a dialog into preset n; refuses (beep,
// focus on the field) a width outside 20..254 or lines outside 1..999.
int RegisterLayoutPreset(HWND dialog, int n, int widthId, int linesId);
// "&%d  %d桁 * %d行 に変更" items with ids firstId .. firstId + 4.
void AppendLayoutPresetItems(HMENU menu, int firstId);
// The presets (ids 100-104) and "登録" (200-204) at the button's right edge.
void ShowLayoutPresetMenu(HWND owner, HWND button);
// Applies preset n (0-4) to the active document; 0 when it did nothing.
int ApplyLayoutPreset(int n);
