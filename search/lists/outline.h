// Outline lists and the List commands: the driver that chooses the kind,
// keeps the built list as a cache, picks the entry at the cursor and shows
// the list in the outline dialog or in the resident list.
#pragma once

#include <cstdint>

#include "search/services.h"
#include "textstore/document.h"
#include "textstore/winutil.h"

// The next List command sends its result to the resident list (@ListAutoClose).
extern int16_t ListAutoClose;

// Builds or reuses the outline of a kind and shows it; a null document
// only marks the cache stale.
int16_t RunOutline(Document* doc, int16_t kind);
// kind -1: the cached kind; -2: the resident list's kind.
int IsOutlineCacheValid(Document* doc, int16_t kind);
void RememberOutlineKey(Document* doc, int16_t kind);
// Rebuilds the resident list's kind for the document into the resident
// list; 0 when it shows no outline.
int16_t RefreshToolListOutline(Document* doc);
int IsToolListDocument(Document* doc);
void FillOutlineListState(ListBoxState* state);
// Puts the outline into the resident list while it shows the other list
// (a null state: only the document's path).
void ShowOutlineInToolList(const ListBoxState* state, int keepPosition);
// set 0 reads (-1 on, 0 off), else sets the thread ordering.
int16_t ListOptionTree(int16_t set, int16_t value);
// -1000 reads, any other value sets.
int16_t ListOptionAutoClose(int16_t value);
void ResetUserStringList();

// The resident list's table of entry numbers: element 0 the count, then
// one 1-based number per entry; null when none.
const int32_t* ResidentLineTable();
int16_t ResidentPageSwitch();
void FreeResidentLineTable();

// Frees the outline store at exit.
void FreeOutline();
