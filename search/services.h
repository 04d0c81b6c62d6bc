// The door of search and navigation: what the other subsystems take from
// it.  The Esc poll of long operations, the double-byte-aware substring
// search, the search history's state, the resident list's refresh
// requests, the outline cache, tag jumps, abbreviation expansion, the
// dictionary, and its command handlers for the command table.
#pragma once

#include <cstdint>

#include "win.h"

struct Document;

// 1 at once while a swap problem is pending; otherwise removes one queued
// key-up and one key-down of the active document window and answers 1 when
// that key-down was Esc.
int IsEscapePressed();
// The same answer for Esc, but other keys stay queued: 1 (the Esc taken)
// only when the first key-down waiting for the active document window is
// Esc.  For reads the user did not start, such as the open's own.
int IsEscapeFirstKey();

// Sets the result flag of the last search (1 found, 0 not).
void SetSearchFound(int found);
// Shows the progress of a search at a logical line.
void ShowSearchProgress(Document* doc, int32_t line);
// "%5ld" of a logical line's displayed number; at least 6 bytes.
void FormatLineNumber(Document* doc, int32_t line, char* out);

// First occurrence of the NUL-terminated pattern lying wholly inside the
// first length bytes of text, never starting on the second byte of a
// double-byte character or of a 0xFF escape pair; null when none.
const char* FindTextInRange(const char* text, int length, const char* pattern);

// Asks the resident list to refresh itself (reason 1: the file history).
void PostToolListRefresh(int reason);

// Repaints the resident list (its colours changed).
void RepaintToolList();

// Marks the outline list of a document stale.
void InvalidateOutline();

// Lets the next refresh of the recent-documents list run even while
// keyboard input is queued.
void ForceRecentListRefresh();

// The tool bar's search box: searches the active document for text;
// 1 when found.  Fills a combo box, or the tool bar's box, from the find
// history.
int16_t SearchToolBarText(const char* text, int16_t down);
void FillFindHistoryCombo(HWND combo);
void RefreshToolBarSearchCombo();

// Replay recorded "SearchString ..." and "ReplaceString ..." lines of a
// key macro.
void SearchStringFromKeyMacro(Document* doc, const char* line);
void ReplaceStringFromKeyMacro(Document* doc, const char* line);

// 1 when a previous find string exists.
int HasLastFindString();
// 1 when a previous replacement exists; a given buffer receives its texts.
int FormatLastReplace(char* buffer);
// "[%s]" of the last find string (out holds 96 bytes); empty when none.
void FormatLastFind(char* out);
// 1 when the tag-jump back stack has entries.
int CanTagJumpBack();
// 1 when the dictionary library is loaded and initialised.
int IsDictionaryAvailable();

// Inserts an abbreviation or binding text at the cursor, expanding its
// escapes; forced 1 inserts in insert mode without recording.  1 when
// handled.
int16_t InsertExpansionText(Document* doc, const char* text, int16_t forced);

// ---------------------------------------------------------------------------
// Command handlers, named by the command table

void CharCompletion1(Document* doc);
void CharCompletion2(Document* doc);
void CharCompletion3(Document* doc);
void CharCompletionDic1(Document* doc);
void CharCompletionDic2(Document* doc);
void CharCompletionDic3(Document* doc);
void CharCompletionDic4(Document* doc);
void CharCompletionDic5(Document* doc);
void CharCompletionMacro(Document* doc);
void CharShort1(Document* doc);
void CharShort2(Document* doc);
void CharShort3(Document* doc);
void Dictionary(Document* doc);
void DictionaryOnCursor(Document* doc);
void ListCaption(Document* doc);
void ListCase(Document* doc);
void ListCLanguage(Document* doc);
void ListComment(Document* doc);
void ListFunction(Document* doc);
void ListIncludeDefine(Document* doc);
void ListMark(Document* doc);
void ListPreprocessor(Document* doc);
void ListStruct(Document* doc);
void ListUser(Document* doc);
void ListUserInput(Document* doc);
void ModePrintToolList(Document* doc);
void ModeToolListActive(Document* doc);
void ModeToolListChange(Document* doc);
void ModeToolListMove(Document* doc);
void ReplaceMemo(Document* doc);
void ReplaceRepeat(Document* doc);
void ReplaceString(Document* doc);
void SearchBracketDown(Document* doc);
void SearchBracketUp(Document* doc);
void SearchCaptionDown(Document* doc);
void SearchCaptionUp(Document* doc);
void SearchComboDown(Document* doc);
void SearchComboUp(Document* doc);
void SearchMemoDown(Document* doc);
void SearchMemoUp(Document* doc);
void SearchPair(Document* doc);
void SearchRepeat(Document* doc);
void SearchRepeatDown(Document* doc);
void SearchRepeatUp(Document* doc);
void SearchString(Document* doc);
void SearchWordDown(Document* doc);
void SearchWordUp(Document* doc);
void TagJump(Document* doc);
void TagJumpBack(Document* doc);
void TagJumpBack1(Document* doc);
void TagJumpDirect(Document* doc);
void TagJumpMark(Document* doc);
void TextCompare(Document* doc);
