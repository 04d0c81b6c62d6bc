// The settings-page engine: a page's table of ControlBinding rows moves
// values between the page's controls and the settings, and gives the help
// line of a control.  The width of each variable comes with its row, so
// one walk serves the editor-wide and the document pages.
#pragma once

#include <cstdint>

#include "win.h"

// Kinds, tested in this order: check (0), text of up to n bytes with its
// NUL (0x8000 + n), radio for value v (0x4000 + v), drop-down list
// (0x1000), number of at most n digits (any other n).
inline constexpr uint16_t BIND_CHECK = 0;
inline constexpr uint16_t BIND_TEXT = 0x8000;
inline constexpr uint16_t BIND_RADIO = 0x4000;
inline constexpr uint16_t BIND_DROPDOWN = 0x1000;

struct ControlBinding {
    uint16_t Id;           // 0 ends the table
    void* Variable;        // null: the row gives only a help text
    uint16_t Kind;
    const char* Help;
    uint8_t Width;         // bytes of a check, radio, drop-down or number variable
};

constexpr ControlBinding Check(uint16_t id, uint8_t* v, const char* help) { return {id, v, BIND_CHECK, help, 1}; }
constexpr ControlBinding Check(uint16_t id, uint16_t* v, const char* help) { return {id, v, BIND_CHECK, help, 2}; }
constexpr ControlBinding Radio(uint16_t id, uint8_t* v, uint16_t value, const char* help)
{
    return {id, v, uint16_t(BIND_RADIO + value), help, 1};
}
constexpr ControlBinding Radio(uint16_t id, uint16_t* v, uint16_t value, const char* help)
{
    return {id, v, uint16_t(BIND_RADIO + value), help, 2};
}
constexpr ControlBinding DropDown(uint16_t id, uint8_t* v, const char* help) { return {id, v, BIND_DROPDOWN, help, 1}; }
constexpr ControlBinding DropDown(uint16_t id, uint16_t* v, const char* help) { return {id, v, BIND_DROPDOWN, help, 2}; }
constexpr ControlBinding Number(uint16_t id, uint8_t* v, uint16_t digits, const char* help) { return {id, v, digits, help, 1}; }
constexpr ControlBinding Number(uint16_t id, uint16_t* v, uint16_t digits, const char* help) { return {id, v, digits, help, 2}; }
inline ControlBinding Number(uint16_t id, int16_t* v, uint16_t digits, const char* help)
{
    return {id, reinterpret_cast<uint16_t*>(v), digits, help, 2};
}
constexpr ControlBinding Text(uint16_t id, char* v, uint16_t size, const char* help)
{
    return {id, v, uint16_t(BIND_TEXT + size), help, 0};
}
constexpr ControlBinding HelpOnly(uint16_t id, const char* help) { return {id, nullptr, 0, help, 0}; }
constexpr ControlBinding EndOfTable() { return {0, nullptr, 0, nullptr, 0}; }

// The help buffer callers pass holds at least this many bytes.
inline constexpr int PAGE_HELP_SIZE = 140;

void LoadCommonPageControls(HWND dialog, const ControlBinding* table);
void StoreCommonPageControls(HWND dialog, const ControlBinding* table);
// buffer: the control id in its first 16-bit word on entry, the help text
// (empty when no row has the id) on return.
void GetCommonPageHelp(const ControlBinding* table, char* buffer);
void LoadFormatPageControls(HWND dialog, const ControlBinding* table);
void StoreFormatPageControls(HWND dialog, const ControlBinding* table);
void GetFormatPageHelp(const ControlBinding* table, char* buffer);

// Hides and disables the control and the labels just before it.
void HideControlWithLabels(HWND dialog, int id);
// Sets the caption of every shown document window again.
void RefreshAllWindowTitles();
