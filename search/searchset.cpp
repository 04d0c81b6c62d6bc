// Search settings and histories.  The state lives for the whole run; the
// working buffers are part of the record, so nothing can fail to allocate.
// Strings are written with a comma after them so that blanks at their end
// survive the INI file; a reader removes one trailing comma.
#include "search/searchset.h"

#include <cstdio>
#include <cstring>

#include "common/wstr.h"
#include "search/pattern.h"
#include "textstore/profile.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"

// Keeps the search options, the last find and replace strings and the two histories in one global
// record, and moves them between that record and a profile. InitSearch fills the record and loads
// the equivalence table, SaveSearchSettings writes the same keys back, and FreeSearch releases the
// table and blanks the histories, so saving has to come before freeing. The history lists in the
// record are pointers into static buffers here, and ResetHistories must set them before anything
// is stored through them.
[[maybe_unused]] static const char Version[] = "@(#)searchset.cpp version=2";

SearchStateRecord SearchState;

// Compared with 0 before narrowing: 65536 cast straight to int16_t would become 0 and read as not
// found.
void SetSearchFound(int found) { SearchState.SearchFound = int16_t(found != 0); }

static char FindBuffers[HISTORY_COUNT][FIND_STRING_SIZE];
static char ReplaceBuffers[HISTORY_COUNT][FIND_STRING_SIZE];

// The member pointer lets loading and saving run over one table, so an option added there is both
// read and written.
struct FlagKey {
    const char* Key;
    int16_t SearchStateRecord::*Option;
    int16_t Default;
};
static constexpr FlagKey FLAG_KEYS[] = {
    {"Case", &SearchStateRecord::Case, 1},         {"Word", &SearchStateRecord::Word, 0},
    {"FromTop", &SearchStateRecord::FromTop, 0},   {"GoBack", &SearchStateRecord::GoBack, 0},
    {"StopMark", &SearchStateRecord::StopMark, 0}, {"Aimai", &SearchStateRecord::Aimai, 0},
};

struct StringKey {
    const char* Key;
    char* Text;
};

// One comma only, so a string ending in its own comma survives: "a," is saved as "a,," and read
// back as "a,".
static void RemoveTrailingComma(char* s)
{
    size_t n = std::strlen(s);
    if (n && s[n - 1] == ',') s[n - 1] = 0;  // a comma is never a trail byte
}

// Restores the pointers as well as emptying the text, whatever order the lists were in.
static void ResetHistories()
{
    for (int i = 0; i < HISTORY_COUNT; i++) {
        FindBuffers[i][0] = 0;
        ReplaceBuffers[i][0] = 0;
        SearchState.FindHistory[i] = FindBuffers[i];
        SearchState.ReplaceHistory[i] = ReplaceBuffers[i];
    }
}

// The target needs FIND_STRING_SIZE bytes even when limit is smaller, because the text is copied
// first and cut to limit afterwards. Null text gives an empty string, and memmove allows text to
// overlap the target.
void SetFindString(char* target, const char* text, int limit)
{
    // Copied as "%s" is, without the formatter (a macro's loop of finds
    // sets the string for every find).
    const char* from = text ? text : "";
    size_t n = strnlen(from, FIND_STRING_SIZE - 1);
    std::memmove(target, from, n);
    target[n] = 0;
    if (limit > FIND_STRING_SIZE - 1) limit = FIND_STRING_SIZE - 1;
    StrTruncateDbcs(target, uint16_t(limit));
}

// The first key names the section; the next ones use the engine's "same
// section again" form.
static const char* Section(bool& first)
{
    const char* s = first ? "SEARCH" : "";
    first = false;
    return s;
}

// Keys count from 1, so entry 0 is read from "Find1". The caller's first flag is passed on by
// reference, so one section run spans several lists.
static void ReadHistory(Profile* profile, bool& first, const char* keyFormat, char** list)
{
    char key[16], value[256];
    for (int i = 0; i < HISTORY_COUNT; i++) {
        std::snprintf(key, sizeof key, keyFormat, i + 1);
        value[0] = 0;
        ProfileGetString(profile, Section(first), key, value, 256);
        RemoveTrailingComma(value);
        SetFindString(list[i], value, FIND_STRING_MAX - 1);
    }
}

// Without a profile the options keep the record's own initial values, not the defaults in
// FLAG_KEYS. The result is 1 in either case.
int16_t InitSearch(Profile* profile)
{
    SearchState = SearchStateRecord{};
    // Must follow the line above, which wipes the history pointers that ReadHistory writes
    // through.
    ResetHistories();
    if (profile) {
        bool first = true;
        ReadHistory(profile, first, "Find%u", SearchState.FindHistory);
        ReadHistory(profile, first, "Replace%u", SearchState.ReplaceHistory);
        char value[FIND_STRING_SIZE];
        for (const FlagKey& f : FLAG_KEYS) {
            value[0] = 0;
            ProfileGetString(profile, Section(first), f.Key, value, sizeof value);
            SearchState.*f.Option = int16_t(ParseTrueFalse(value, uint8_t(f.Default)));
        }
        StringKey strings[] = {{"LastFind", SearchState.LastFind},
                               {"LastRFind", SearchState.LastRFind},
                               {"LastRReplace", SearchState.LastRReplace}};
        for (StringKey& s : strings) {
            s.Text[0] = 0;
            ProfileGetString(profile, Section(first), s.Key, s.Text, FIND_STRING_SIZE);
            RemoveTrailingComma(s.Text);
        }
    }
    LoadEquivalenceTable();
    return 1;
}

void SaveSearchSettings(Profile* profile)
{
    // Nothing here clears SearchChanged, so a later call writes everything again.
    if (!SearchState.SearchChanged || !profile) return;
    bool first = true;
    // Room for a string of FIND_STRING_SIZE - 1 bytes, the comma and the terminating zero.
    char key[16], value[FIND_STRING_SIZE + 2];
    for (int i = 0; i < HISTORY_COUNT; i++) {
        std::snprintf(key, sizeof key, "Find%u", i + 1);
        std::snprintf(value, sizeof value, "%s,", SearchState.FindHistory[i]);
        ProfileSetString(profile, Section(first), key, value);
    }
    for (int i = 0; i < HISTORY_COUNT; i++) {
        std::snprintf(key, sizeof key, "Replace%u", i + 1);
        std::snprintf(value, sizeof value, "%s,", SearchState.ReplaceHistory[i]);
        ProfileSetString(profile, Section(first), key, value);
    }
    for (const FlagKey& f : FLAG_KEYS) ProfileSetString(profile, Section(first), f.Key, TrueFalseText(SearchState.*f.Option));
    StringKey strings[] = {{"LastFind", SearchState.LastFind},
                           {"LastRFind", SearchState.LastRFind},
                           {"LastRReplace", SearchState.LastRReplace}};
    for (StringKey& s : strings) {
        std::snprintf(value, sizeof value, "%s,", s.Text);
        ProfileSetString(profile, Section(first), s.Key, value);
    }
}

void FreeSearch()
{
    FreeEquivalenceTable();
    ResetHistories();
}

void PushFindHistory(const char* text)
{
    // A null first pointer means the lists were never set up; the reset prepares both of them.
    if (!SearchState.FindHistory[0]) ResetHistories();
    char copy[FIND_STRING_SIZE];
    // The local copy bounds the length and keeps the text intact if it points into the history
    // being changed.
    SetFindString(copy, text, FIND_STRING_SIZE - 1);
    StringListPushFront(SearchState.FindHistory, HISTORY_COUNT, copy, 1);
}

void PushReplaceHistory(const char* text)
{
    if (!SearchState.ReplaceHistory[0]) ResetHistories();
    char copy[FIND_STRING_SIZE];
    SetFindString(copy, text, FIND_STRING_SIZE - 1);
    StringListPushFront(SearchState.ReplaceHistory, HISTORY_COUNT, copy, 1);
}
