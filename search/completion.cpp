// Word completion: the word fragment before the cursor is completed from a
// completion file, a dictionary of the dictionary library or the macro
// language's vocabulary, offered in a popup menu at the caret.  The popup's
// item store also holds the alternatives of an abbreviation text, and a
// macro may take the choice instead of having it inserted.
#include "search/completion.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/wstr.h"
#include "display/services.h"
#include "editing/delete.h"
#include "editing/insert.h"
#include "macrohost/macrocmds.h"
#include "search/abbrev.h"
#include "search/dictionary.h"
#include "shell/services.h"
#include "textstore/errorlog.h"
#include "textstore/linereader.h"
#include "textstore/rows.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"

// Cuts the word bytes left of the cursor out of the line and offers texts that continue them.
// CompleteWord empties the store and hands the fragment to one of three sources; each gathers
// candidates longer than the fragment, and ShowCandidates copies them into PopupItems while it
// builds the menu. InsertPopupItem later takes the chosen index and, depending on two flags,
// expands the text as an abbreviation alternative, records it for a macro or inserts it. The store
// therefore has to stay filled from the popup until that call.
[[maybe_unused]] static const char Version[] = "@(#)completion.cpp version=1";

inline constexpr int FRAGMENT_LIMIT = 251;
inline constexpr int COMPLETION_LINE_SIZE = 512;
inline constexpr int PROPERTY_ROW_LIMIT = 10000;

// The text each menu id 7051 + i inserts, and (while a macro asks for the
// choice) the whole candidate.
static char* PopupItems[POPUP_ITEM_COUNT];
static char* PopupWholeItems[POPUP_ITEM_COUNT];
// Goes before CompletionChoiceForMacro when InsertPopupItem decides what to do with a choice. It
// is cleared with the store and as soon as a choice uses it.
static bool AlternativesMode;
int16_t CompletionChoiceForMacro;
static char* LastChoice;
static char* LastChoiceWhole;

static char* Copy(const char* text)
{
    if (!text) return nullptr;
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy) std::memcpy(copy, text, n);
    return copy;
}

void FreePopupItems()
{
    AlternativesMode = false;
    for (int i = 0; i < POPUP_ITEM_COUNT; i++) {
        std::free(PopupItems[i]);
        std::free(PopupWholeItems[i]);
        PopupItems[i] = PopupWholeItems[i] = nullptr;
    }
}

static void FreeLastChoice()
{
    std::free(LastChoice);
    std::free(LastChoiceWhole);
    LastChoice = LastChoiceWhole = nullptr;
}

int StorePopupItem(int index, const char* insert, const char* whole)
{
    if (index < 0 || index >= POPUP_ITEM_COUNT) return 0;
    std::free(PopupItems[index]);
    std::free(PopupWholeItems[index]);
    PopupItems[index] = Copy(insert);
    // The whole candidate is kept only while a macro's request is open, so the flag must be set
    // before the popup is built.
    PopupWholeItems[index] = CompletionChoiceForMacro ? Copy(whole) : nullptr;
    return PopupItems[index] != nullptr;
}

void SetAlternativesMode() { AlternativesMode = true; }

// The request ends even when nothing was recorded. The text still belongs to this module and is
// valid until the next CompleteWord or recorded choice, so a caller that keeps it must copy it.
const char* GetLastCompletionWord()
{
    CompletionChoiceForMacro = 0;
    return LastChoice ? LastChoice : "";
}

const char* GetLastCompletionFullWord()
{
    CompletionChoiceForMacro = 0;
    return LastChoiceWhole ? LastChoiceWhole : "";
}

// The alternatives mode is tested first, then the macro's request; plain insertion is what
// remains. An index whose slot is unfilled counts as no choice and gives 0.
int16_t InsertPopupItem(int16_t index)
{
    HWND window = ActiveDocumentWindow;
    if (index < 0 || index >= POPUP_ITEM_COUNT || !PopupItems[index] || !window) return 0;
    // The item is the store's: the insertion below may refill the store.
    std::string text = PopupItems[index];
    std::string whole = PopupWholeItems[index] ? PopupWholeItems[index] : "";
    // CurrentDocument is read only after this call, and the INPUT_AFTER_CHANGE below runs even
    // when the document may not be edited.
    ExecuteInput(window, 0, INPUT_SELECT_AND_CLAMP);
    Document* doc = CurrentDocument;
    int16_t done = 0;
    if (doc && CanEditDocument(doc)) {
        if (AlternativesMode) {
            AlternativesMode = false;
            done = ExpandAndInsert(doc, text.c_str(), 0, true);
        } else if (CompletionChoiceForMacro) {
            FreeLastChoice();
            LastChoice = Copy(text.c_str());
            LastChoiceWhole = Copy(whole.c_str());
            CompletionChoiceForMacro = 0;
            done = 1;
        } else {
            done = InsertString(doc, text.data(), int16_t(text.size())) ? 1 : 0;
        }
    }
    ExecuteInput(window, 0, INPUT_AFTER_CHANGE);
    return done;
}

// ---------------------------------------------------------------------------
// The popup

namespace {

struct Candidate {
    std::string Shown;   // the menu text (a tab before a comment)
    std::string Insert;  // the part after the fragment
    std::string Whole;   // the whole candidate, for a macro
};

}  // namespace

// Shows the candidates: ten with accelerators, the rest in a submenu.
static void ShowCandidates(Document* doc, const std::vector<Candidate>& candidates, bool fromFile)
{
    if (candidates.empty()) {
        SetStatusMessageF("%s", "候補がありません");
        return;
    }
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    HMENU more = 0;
    char item[COMPLETION_LINE_SIZE + 16];
    const size_t count = candidates.size() < POPUP_ITEM_COUNT ? candidates.size() : POPUP_ITEM_COUNT;
    for (size_t i = 0; i < count; i++) {
        const Candidate& c = candidates[i];
        StorePopupItem(int(i), c.Insert.c_str(), c.Whole.c_str());
        if (i < 10) {
            // Keys run from 1 to 9 for the indices 0 to 8; index 9 gets A for a completion file
            // and 0 for the other sources.
            const char key = i < 9 ? char('1' + i) : fromFile ? 'A' : '0';
            std::snprintf(item, sizeof item, "&%c %s", key, c.Shown.c_str());
            AppendMenu(menu, MF_STRING, UINT(7051 + i), item);
            continue;
        }
        if (!more) {
            more = CreatePopupMenu();
            if (!more) break;
            AppendMenu(menu, MF_POPUP, UINT(uintptr_t(more)), fromFile ? "その他" : "&Z その他");
        }
        AppendMenu(more, MF_STRING, UINT(7051 + i), c.Shown.c_str());
    }
    ShowPopupAtCaret(doc, menu);
    // DestroyMenu also destroys a submenu attached to the menu, so more needs no call of its own.
    DestroyMenu(menu);
}

// Compares byte by byte without case, but the second byte of a double-byte character must match
// exactly: it may lie in the letter range, where 0x41 and 0x61 belong to different characters. A
// text shorter than the fragment fails at its final null.
static bool StartsWithNoCase(const char* text, const char* fragment, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        const uint8_t a = uint8_t(text[i]), b = uint8_t(fragment[i]);
        if (!a || std::tolower(a) != std::tolower(b)) return false;
        if (IsLeadByte(a) && i + 1 < length) {
            i++;
            if (text[i] != fragment[i]) return false;
        }
    }
    return true;
}

void CompleteFromFile(Document* doc, const char* file, const char* fragment)
{
    HFILE f = _lopen(file, OF_READ);
    if (f == HFILE_ERROR) {
        BeepUnlessMuted();
        SetStatusMessageF("%s を使用できません", file);
        return;
    }
    const size_t length = std::strlen(fragment);
    std::vector<Candidate> candidates;
    char line[COMPLETION_LINE_SIZE];
    // The reader's state is not tied to f, so it is reset before the first line of a new file.
    ResetLineReader();
    while (candidates.size() < POPUP_ITEM_COUNT && ReadTextLine(f, line, sizeof line) > 0) {
        if (uint8_t(line[0]) < 0x20) continue;
        size_t end = 0;
        while (uint8_t(line[end]) >= 0x20) end++;
        std::string word(line, end);
        std::string comment;
        if (line[end] == '\t') {
            const char* c = line + end;
            while (*c == '\t') c++;
            size_t n = 0;
            while (uint8_t(c[n]) >= 0x20) n++;
            comment.assign(c, n);
        }
        // A word equal to the fragment has nothing left to insert. For the fragment "pri" the word
        // "printf" inserts "ntf" and gives a macro "printf"; a typed "PRI" becomes "PRIntf",
        // because the typed part is not replaced.
        if (word.size() <= length || !StartsWithNoCase(word.c_str(), fragment, length)) continue;
        Candidate c;
        c.Shown = comment.empty() ? word : word + "\t" + comment;
        c.Insert = word.substr(length);
        c.Whole = word;
        candidates.push_back(c);
    }
    _lclose(f);
    ShowCandidates(doc, candidates, true);
}

void CompleteFromDictionary(Document* doc, int dictionary, const char* fragment)
{
    char* result = DictLookupText(doc, fragment, int16_t(dictionary));
    if (!result) return;
    const size_t length = std::strlen(fragment);
    std::vector<Candidate> candidates;
    for (char* line = result; *line && candidates.size() < POPUP_ITEM_COUNT;) {
        char* end = std::strchr(line, '\n');
        std::string text = end ? std::string(line, size_t(end - line)) : std::string(line);
        line = end ? end + 1 : line + text.size();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.size() <= length) continue;
        const std::string insert = text.substr(length);
        bool seen = false;
        // Duplicates are judged by the inserted part: for "pri" the entries "Print" and "print"
        // both insert "nt", and only the first is offered.
        for (const Candidate& c : candidates) seen |= c.Insert == insert;
        if (!seen) candidates.push_back({text, insert, text});
    }
    FreeDictionaryText(result);
    ShowCandidates(doc, candidates, false);
}

void CompleteFromMacroVocabulary(Document* doc, const char* fragment)
{
    const MacroKeywordRow* keywords = nullptr;
    const MacroConstantRow* constants = nullptr;
    const MacroPropertyEntry* members = nullptr;
    int keywordCount = 0, constantCount = 0;
    if (!MacroVocabularyLists(&keywords, &keywordCount, &constants, &constantCount, &members)) return;
    while (*fragment == '@') fragment++;
    const size_t length = std::strlen(fragment);
    if (!length) return;
    std::vector<Candidate> candidates;
    // Names and fragment are compared without a leading @. For the fragment "@Ti" a member Title
    // is shown, and given to a macro, as "@Title" but inserts only "tle".
    auto offer = [&](const char* name, bool member) {
        if (!name || candidates.size() >= POPUP_ITEM_COUNT) return;
        if (*name == '@') name++;
        if (std::strlen(name) <= length || !StartsWithNoCase(name, fragment, length)) return;
        const std::string shown = member ? std::string("@") + name : std::string(name);
        candidates.push_back({shown, std::string(name + length), shown});
    };
    // Keywords come first, then constants, then members. Since offer takes no more names once it
    // has 50, the later lists lose out when there are many matches.
    for (int i = 0; keywords && i < keywordCount; i++) offer(keywords[i].Name, false);
    for (int i = 0; constants && i < constantCount; i++) offer(constants[i].Name, false);
    // The member table ends at a null Name; the row limit bounds the walk should no such row turn
    // up.
    for (int i = 0; members && members[i].Name && i < PROPERTY_ROW_LIMIT; i++) offer(members[i].Name, true);
    ShowCandidates(doc, candidates, false);
}

// A non-zero macro wins over file, and dictionary is used only when file is null. The old items
// and the last recorded choice go first, so a call that returns early leaves an empty store and no
// old choice for a macro to read.
void CompleteWord(Document* doc, const char* file, int dictionary, int macro)
{
    FreePopupItems();
    FreeLastChoice();
    if (!doc) return;
    RowInfo ri;
    if (!GetRowInfo(doc, doc->CursorRow, 1, &ri, nullptr) || !ri.Text) {
        LogInternalError(Version, __LINE__, "cursor row %ld", long(doc->CursorRow));
        return;
    }
    if (doc->CursorByte > ri.Length) return;
    const char* text = LineText(ri.Line);
    // Counted from the start of the line, not of the row, so a word that wraps may begin in the
    // row above.
    const int offset = int(ri.Text - text) + doc->CursorByte;
    // Where characters start, so that the fragment never begins on a
    // second byte.
    std::vector<bool> starts(size_t(offset) + 1, false);
    for (int i = 0; i < offset;) {
        starts[size_t(i)] = true;
        i += IsLeadByte(uint8_t(text[i])) && i + 1 < offset ? 2 : 1;
    }
    // IsWordChar sees single bytes, so the walk back can stop on a second byte. For the bytes
    // 0x81, 0x41 and b, with 0x41 a word character and 0x81 none, it stops at 1 and the next loop
    // moves on to 2, leaving "b".
    int start = offset;
    while (start > 0 && IsWordChar(doc, uint8_t(text[start - 1]))) start--;
    while (start < offset && !starts[size_t(start)]) start++;
    const int length = offset - start;
    if (length <= 0 || length >= FRAGMENT_LIMIT) return;
    char fragment[FRAGMENT_LIMIT];
    std::memcpy(fragment, text + start, size_t(length));
    fragment[length] = 0;
    if (macro) CompleteFromMacroVocabulary(doc, fragment);
    else if (file) CompleteFromFile(doc, file, fragment);
    else CompleteFromDictionary(doc, dictionary, fragment);
}

void CharCompletion1(Document* doc) { CompleteWord(doc, CommonSettings.CompletionFile1, -1, 0); }
void CharCompletion2(Document* doc) { CompleteWord(doc, CommonSettings.CompletionFile2, -1, 0); }
void CharCompletion3(Document* doc) { CompleteWord(doc, CommonSettings.CompletionFile3, -1, 0); }
void CharCompletionDic1(Document* doc) { CompleteWord(doc, nullptr, 0, 0); }
void CharCompletionDic2(Document* doc) { CompleteWord(doc, nullptr, 1, 0); }
void CharCompletionDic3(Document* doc) { CompleteWord(doc, nullptr, 2, 0); }
void CharCompletionDic4(Document* doc) { CompleteWord(doc, nullptr, 3, 0); }
void CharCompletionDic5(Document* doc) { CompleteWord(doc, nullptr, 4, 0); }
void CharCompletionMacro(Document* doc) { CompleteWord(doc, nullptr, -1, 1); }
