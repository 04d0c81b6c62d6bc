// The global string variables of macros and the table of characters shown
// upright in vertical writing.
#pragma once

// Allocates the zero-filled table of 400 global variables at start-up; 1,
// or 0 when memory runs out (the variables are then dropped).
int AllocGlobalVariables();
void FreeGlobalVariables();
// The slot of a variable (case-sensitive), -1 when none or no table.
int FindGlobalVariable(const char* name);
// The value, "" when none.
const char* GetGlobalVariable(const char* name);
// An empty value removes the variable; a full table drops the write.
void SetGlobalVariable(const char* name, const char* value);

// The upright-character table of @HanTateChar: every character counts as
// upright until the first write makes the table.
int IsUprightChar(int c);
// 0 when the table cannot be had.
int SetUprightChar(int c, int upright);
void FreeUprightCharTable();
