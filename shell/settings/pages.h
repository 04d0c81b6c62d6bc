// The page procedures of the two settings hosts: the editor-wide pages of
// "共通設定" and the document pages of "書式設定".
#pragma once

#include "shell/settings/hosts.h"

// Declares the handlers that hosts.cpp puts in its page tables and calls through CallPage, one for
// each listed page. Besides ordinary window messages they receive the four PAGE_ pseudo-messages.
// The record is null for PAGE_INIT, PAGE_APPLY and WM_DESTROY, a character buffer for PAGE_HELP,
// and a PageMessage otherwise, so a handler must look at the message before it casts. For ordinary
// window messages the result becomes the dialog procedure's own return value.
LRESULT PageCommonDisplay(HWND page, UINT message, void* record);
LRESULT PageCommonToolbar(HWND page, UINT message, void* record);
LRESULT PageCommonResidentList(HWND page, UINT message, void* record);
LRESULT PageCommonEdit(HWND page, UINT message, void* record);
LRESULT PageCommonScrollMove(HWND page, UINT message, void* record);
LRESULT PageCommonMouse(HWND page, UINT message, void* record);
LRESULT PageCommonOpen(HWND page, UINT message, void* record);
LRESULT PageCommonBackup(HWND page, UINT message, void* record);
LRESULT PageCommonNextStart(HWND page, UINT message, void* record);
LRESULT PageCommonHelp(HWND page, UINT message, void* record);
LRESULT PageCommonColor(HWND page, UINT message, void* record);
LRESULT PageCommonDevKeyword(HWND page, UINT message, void* record);
LRESULT PageCommonAbbrev(HWND page, UINT message, void* record);
LRESULT PageCommonDictionary(HWND page, UINT message, void* record);
LRESULT PageCommonImeIcon(HWND page, UINT message, void* record);
LRESULT PageCommonMacro(HWND page, UINT message, void* record);
LRESULT PageCommonSystem(HWND page, UINT message, void* record);
LRESULT PageCommonProfileInfo(HWND page, UINT message, void* record);

// These stand in FORMAT_PAGES and keep the same calling rules; a new page needs a row there before
// the host can show it.
LRESULT PageFormatDisplay(HWND page, UINT message, void* record);
LRESULT PageFormatEdit(HWND page, UINT message, void* record);
LRESULT PageFormatLineColumn(HWND page, UINT message, void* record);
LRESULT PageFormatTextKind(HWND page, UINT message, void* record);
LRESULT PageFormatHelp(HWND page, UINT message, void* record);
LRESULT PageFormatSaveConversion(HWND page, UINT message, void* record);
LRESULT PageFormatIme(HWND page, UINT message, void* record);
LRESULT PageFormatHeadings(HWND page, UINT message, void* record);
LRESULT PageFormatBullets(HWND page, UINT message, void* record);
LRESULT PageFormatKinsoku(HWND page, UINT message, void* record);
LRESULT PageFormatDictionary(HWND page, UINT message, void* record);
LRESULT PageFormatModeSave(HWND page, UINT message, void* record);

// The settings copy of the document pages.
extern Document SettingsCopy;
// The quote-marks dialog 193 and the line-breaking characters dialog 290.
BOOL CALLBACK QuoteStringsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Has the signature of a real dialog procedure, so it cannot stand in a page table.
BOOL CALLBACK KinsokuCharsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The index-format dialog 235 of the dictionary page.
BOOL CALLBACK IndexFormatDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
