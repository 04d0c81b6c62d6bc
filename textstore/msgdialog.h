// The message dialog's procedure and the "ExStatic" text class.
#pragma once

#include "win.h"

BOOL MessageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ExStaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// What the running dialog shows; set by RunMessageDialog.
struct MessageDialogState {
    const char* Text;
    const char* Caption;
    uint16_t Flags;
    uint16_t Help;
};
void SetMessageDialogState(const MessageDialogState& state);
MessageDialogState GetMessageDialogState();

// Runs dialog 262 modally; 0 when the dialog manager is not there.
int RunMessageDialogTemplate(HWND owner);
