// The settings-page engine.  Load and store walk a table in order, so among
// rows that write one variable the last one wins; neither checks ranges (the
// pages do that before they accept an apply).  A number of more digits than
// its variable holds is kept at the variable's largest value, and a text is
// stored without splitting a double-byte character.
#include "shell/settings/pageengine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wstr.h"
#include "textstore/document.h"
#include "textstore/winutil.h"

// Moves values between dialog controls and variables by walking a table of rows up to the one with
// Id 0. LoadRow and StoreRow test Kind in the same order, so a row is read back the way it was
// shown. Rows without a variable are skipped by both walks and serve only GetPageHelp. The common
// and format entry points share these walks and differ in name alone.
[[maybe_unused]] static const char Version[] = "@(#)pageengine.cpp version=1";

namespace {

// Width 1 means a byte and anything else 16 bits. Text rows carry Width 0 and must not come here.
unsigned ReadVariable(const ControlBinding& row)
{
    return row.Width == 1 ? *static_cast<uint8_t*>(row.Variable) : *static_cast<uint16_t*>(row.Variable);
}

void WriteVariable(const ControlBinding& row, unsigned value)
{
    if (row.Width == 1) *static_cast<uint8_t*>(row.Variable) = uint8_t(value);
    else *static_cast<uint16_t*>(row.Variable) = uint16_t(value);
}

unsigned Largest(const ControlBinding& row) { return row.Width == 1 ? 0xFFu : 0xFFFFu; }

// The text read as an unsigned decimal (0 when it is not a number), kept at
// the largest value the variable holds.
unsigned ParseNumber(const char* text, unsigned largest)
{
    while (*text == ' ') text++;
    unsigned long value = 0;
    for (; *text >= '0' && *text <= '9'; text++) {
        value = value * 10 + unsigned(*text - '0');
        // Checked after each digit, so the sum cannot overflow however long the text is: "300" for
        // a byte goes 3, 30, 300 and returns 255. "12a" stops at 12, and "-5" gives 0.
        if (value > largest) return largest;
    }
    return unsigned(value);
}

void LoadRow(HWND dialog, const ControlBinding& row)
{
    HWND control = GetDlgItem(dialog, row.Id);
    uint16_t kind = row.Kind;
    if (kind == BIND_CHECK) {
        CheckDlgButton(dialog, row.Id, ReadVariable(row) ? 1 : 0);
    } else if (kind & BIND_TEXT) {
        // Strips the text flag: 0x8104 leaves 260, of which 259 can be typed and one is the NUL.
        int size = kind & 0x7FFF;
        if (size > 0) SendMessage(control, EM_LIMITTEXT, WPARAM(size - 1), 0);
        SetDlgItemText(dialog, row.Id, static_cast<const char*>(row.Variable));
    } else if (kind & BIND_RADIO) {
        CheckDlgButton(dialog, row.Id, ReadVariable(row) == unsigned(kind & 0x3FFF) ? 1 : 0);
    } else if (kind == BIND_DROPDOWN) {
        SendMessage(control, CB_SETEXTENDEDUI, 1, 0);
        SendMessage(control, CB_SETCURSEL, WPARAM(ReadVariable(row)), 0);
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%u", ReadVariable(row));
        SetDlgItemText(dialog, row.Id, text);
        // The limit holds only typing; a value already longer than that is still shown whole.
        SendMessage(control, EM_LIMITTEXT, WPARAM(kind), 0);
    }
}

void StoreRow(HWND dialog, const ControlBinding& row)
{
    uint16_t kind = row.Kind;
    if (kind == BIND_CHECK) {
        WriteVariable(row, IsDlgButtonChecked(dialog, row.Id) ? 1 : 0);
    } else if (kind & BIND_TEXT) {
        int size = kind & 0x7FFF;
        // A text row of size 0 has no room even for the NUL, so nothing is written.
        if (size == 0) return;
        char* text = static_cast<char*>(row.Variable);
        char buffer[1024];
        GetDlgItemText(dialog, row.Id, buffer, sizeof buffer);
        StrCopyNDbcs(text, buffer, size);
    } else if (kind & BIND_RADIO) {
        // Rows of one radio group share a variable, and only the checked one writes: 0x4002 stores
        // 2. With none checked the old value stays.
        if (IsDlgButtonChecked(dialog, row.Id)) WriteVariable(row, kind & 0x3FFF);
    } else if (kind == BIND_DROPDOWN) {
        LRESULT selection = SendDlgItemMessage(dialog, row.Id, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is selected, and the variable then keeps its value.
        if (selection >= 0) WriteVariable(row, unsigned(selection));
    } else {
        char text[32] = "";
        GetDlgItemText(dialog, row.Id, text, sizeof text);
        WriteVariable(row, ParseNumber(text, Largest(row)));
    }
}

void LoadPageControls(HWND dialog, const ControlBinding* table)
{
    for (const ControlBinding* row = table; row->Id; row++)
        if (row->Variable) LoadRow(dialog, *row);
}

void StorePageControls(HWND dialog, const ControlBinding* table)
{
    for (const ControlBinding* row = table; row->Id; row++)
        if (row->Variable) StoreRow(dialog, *row);
}

void GetPageHelp(const ControlBinding* table, char* buffer)
{
    uint16_t id;
    // The id must be taken out before the next line clears the first byte. Copying bytes also
    // avoids relying on the buffer's alignment. If several rows have the id, the first one gives
    // the help.
    std::memcpy(&id, buffer, sizeof id);
    buffer[0] = 0;
    for (const ControlBinding* row = table; row->Id; row++)
        if (row->Id == id) {
            StrCopyNDbcs(buffer, row->Help ? row->Help : "", PAGE_HELP_SIZE);
            return;
        }
}

}  // namespace

void LoadCommonPageControls(HWND dialog, const ControlBinding* table) { LoadPageControls(dialog, table); }
void StoreCommonPageControls(HWND dialog, const ControlBinding* table) { StorePageControls(dialog, table); }
void GetCommonPageHelp(const ControlBinding* table, char* buffer) { GetPageHelp(table, buffer); }
void LoadFormatPageControls(HWND dialog, const ControlBinding* table) { LoadPageControls(dialog, table); }
void StoreFormatPageControls(HWND dialog, const ControlBinding* table) { StorePageControls(dialog, table); }
void GetFormatPageHelp(const ControlBinding* table, char* buffer) { GetPageHelp(table, buffer); }

void HideControlWithLabels(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) return;
    ShowAndEnable(control, SW_HIDE);
    // Walks back through the siblings and stops at the first that is not a STATIC, so the labels
    // must directly precede their control in the dialog's order. With edit, label, label, control,
    // both labels go and the edit stays.
    for (HWND w = GetWindow(control, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV)) {
        char name[16] = "";
        GetClassName(w, name, sizeof name);
        if (lstrcmpi(name, "STATIC") != 0) break;
        ShowAndEnable(w, SW_HIDE);
    }
}

void RefreshAllWindowTitles()
{
    for (int slot = 0; slot < MAX_DOCUMENTS; slot++) {
        Document* doc = &DocumentTable[size_t(slot)];
        // The hidden marker is a special value, not a window, so it is tested before IsWindow.
        if (!doc->Window || doc->Window == BUFFER_WINDOW_HIDDEN || !IsWindow(doc->Window) || doc->Iconic) continue;
        SetDocumentCaption(doc->Window, doc);
        if (doc->SecondWindow) SetDocumentCaption(doc->SecondWindow, doc);
    }
}
