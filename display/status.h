// Status messages in the status bar (what the other Parts call).
#pragma once

void ShowStatusMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowStatusMessage(const char* text);
void ClearStatusMessage();
void UpdateStatusBar();
// The message waiting to be shown (empty when none).
const char* GetStatusMessage();
// The pending message, shown after the command; a null format clears it.
void SetStatusMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Makes the text the pending message and shows it at once.
void SetAndShowStatusMessage(const char* text);
// Copies every shown message into the echo buffer while on.
void SetStatusEcho(int on);
