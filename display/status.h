// Status messages in the status bar (what the other Parts call).
#pragma once

void ShowStatusMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void ShowStatusMessage(const char* text);
void ClearStatusMessage();
void UpdateStatusBar();
// The message waiting to be shown (empty when none).
const char* GetStatusMessage();
