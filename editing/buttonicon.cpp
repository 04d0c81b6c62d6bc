// Icons of tool-bar buttons.
#include "editing/buttonicon.h"

#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "editing/commands.h"
#include "textstore/settings.h"

#include "shell/services.h"

// Turns a button's icon text into an icon handle: a file name goes to ExtractIcon, while an empty
// or starred text is looked up in the icon library through the command's row.
[[maybe_unused]] static const char Version[] = "@(#)buttonicon.cpp version=1";

HICON LoadCommandIcon(const char* text, int* width, int* height, int id)
{
    HICON icon = 0;
    if (text && text[0] && text[0] != '*') {
        char file[256];
        int n = 0, index = 0;
        while (text[n] && text[n] != ',' && n < int(sizeof file) - 1) {
            if (IsLeadByte(uint8_t(text[n])) && text[n + 1] && n < int(sizeof file) - 2) {
                file[n] = text[n];
                n++;
            }
            file[n] = text[n];
            n++;
        }
        file[n] = 0;
        // The index is read only when a digit follows the comma, so "a.dll,3" gives 3 and
        // "a.dll,-1" stays at 0; ExtractIcon would answer -1 with a count.
        if (text[n] == ',' && text[n + 1] >= '0' && text[n + 1] <= '9') index = std::atoi(text + n + 1);
        icon = ExtractIcon(hInstance, file, UINT(index));
        // ExtractIcon returns 1 for a file that holds no icons by its type.
        if (uintptr_t(icon) <= 1) icon = 0;
    } else if (HINSTANCE library = GetIconLibrary()) {
        int16_t row = CommandRowFromId(id);
        if (row >= 0) {
            icon = LoadIcon(library, CommandNameFromRow(row));
            if (!icon) icon = LoadIcon(library, "Rudovod");
        }
    }
    if (width) *width = 32;
    if (height) *height = CommonSettings.ToolBarIconName ? 32 : 22;
    return icon;
}
