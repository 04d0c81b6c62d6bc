// Mail, bulletin-board and news threads: the line recognisers of the three
// log languages, their outline entries, and the ordering of the built
// outline into threads grouped by subject.
#pragma once

#include <cstdint>

#include "search/lists/builder.h"

// Thread ordering of mail and bulletin-board outlines (@ListTree).
extern int16_t ListTree;

// The subject table of the outline store.
void ResetSubjectTable();
// Index of the subject with exactly these bytes (length -1: the whole
// string), added when new; 255 when the table is full.
int FindOrAddSubject(const char* text, int length);
int SubjectCount();

// Clears every recogniser's state and registers the empty subject.
void ResetThreadRecognisers();
// Registers "メール" for a bulletin-board build.
void RegisterMailSubject();
// An empty line of a mailbox ends the pending subject.
void ClearPendingMailSubject();

// line -1 is the test mode: one line alone, nothing stored.  Results as
// documented with each recogniser: 0 nothing, else the kind of line.
int ParseNiftyLine(const char* text, int length, int32_t line);
int ParsePcvanLine(const char* text, int length, int32_t line);
int ParseMailHeaderLine(const char* text, int length, int32_t line, int continuation);

// The function-kind rule of the log languages: stores the entries of the
// scan's line, reading on through following lines where a message spans
// them; 0 when the build must stop.
int ThreadOutlineLine(OutlineScan* scan, const char* text, int length);

void OrderNiftyThreads();
void OrderMailThreads();
