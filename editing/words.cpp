// Word movement and word selection (stand-in: the commands are not built
// yet), and the word at a point of a document window with the words that
// follow it, for the dictionary look-ups.
#include "editing/words.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "common/wstr.h"
#include "editing/caret.h"
#include "editing/commands.h"
#include "editing/cursor.h"
#include "editing/services.h"
#include "textstore/errorlog.h"
#include "textstore/rows.h"
#include "textstore/winutil.h"

[[maybe_unused]] static const char Version[] = "@(#)words.cpp version=1";

// Stand-ins: these commands are not built yet; each only sets the error flag.
void MoveLeftWord(Document*) { CommandErrorFlag = 1; }
void MoveRightWord(Document*) { CommandErrorFlag = 1; }

// ---------------------------------------------------------------------------
// The word at a point of a document window

namespace {

// Whether a byte counts as a word byte: letters and digits; with extra
// characters also those (never a trail byte, as the caller walks
// characters), without them every byte above 0x20 (up to 0x7F unless
// Japanese is wanted).
bool WordByte(uint8_t c, const char* extra, bool japanese)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    if (extra) return c && c < 0x80 && std::strchr(extra, c) != nullptr;
    return c > 0x20 && (japanese || c <= 0x7F);
}

bool IsJapanesePunctuation(unsigned code)
{
    static const unsigned marks[] = {0x8140, 0x8141, 0x8142, 0x8143, 0x8144, 0x8148, 0x8149};  // 　、。，．？！
    for (unsigned m : marks)
        if (code == m) return true;
    return false;
}

void TrimApostrophes(std::string& w)
{
    while (!w.empty() && w.front() == '\'') w.erase(0, 1);
    while (!w.empty() && w.back() == '\'') w.pop_back();
}

}  // namespace

int WordAtPoint(HWND window, Document* doc, int x, int y, char* word, char* nextWords, const char* extraChars)
{
    word[0] = 0;
    if (nextWords) nextWords[0] = 0;
    if (!doc) {
        ExecuteInput(window, 0, INPUT_SELECT);
        doc = CurrentDocument;
        if (!doc) return 0;
    }
    if (doc->Window != window) {
        LogInternalError(Version, __LINE__, "word at a point of another window");
        return 0;
    }
    const int cell = doc->CharWidth + (doc->FixedPitch ? doc->xDotSpace : 0);
    if (x == -1 && y == -1) {
        x = doc->CaretX;
        y = doc->CaretY;
    } else if (doc->TateYoko) {
        RECT rc{};
        GetClientRect(window, &rc);
        const int turned = y;
        y = rc.right - x;
        x = turned;
    }
    y -= TextTopOffset(doc);
    x -= LeftGutterWidth(doc) + LineNumberWidth(doc);
    if (x < 0 || y < 0 || !doc->RowPitch || cell <= 0) return 0;
    const int32_t screenRow = y / doc->RowPitch;
    int column = x / cell;
    const int32_t row = doc->TopRow + screenRow;
    if (row >= doc->RowCount || screenRow >= doc->ScreenHeight || column > doc->Width) return 0;
    RowInfo ri{};
    if (!GetRowInfo(doc, row, 1, &ri, nullptr) || !ri.Text) {
        LogInternalError(Version, __LINE__, "row %ld", long(row));
        return 0;
    }
    if (doc->FixedPitch && doc->ArticleFormat) {
        const int indent = HangingIndentOf(doc, &ri);
        if (column < indent) return 0;
        column -= indent;
    }
    const int16_t savedColumn = doc->CursorColumn;
    doc->CursorColumn = int16_t(doc->FixedPitch ? doc->XLeft + column : PixelToColumn(doc, row, x + doc->XLeft * cell, 0));
    const int byte = ByteIndexForColumn(doc, &ri);
    doc->CursorColumn = savedColumn;
    if (byte >= ri.Length) return 0;

    const char* text = LineText(ri.Line);
    const int length = LineLength(ri.Line);
    std::string line(text, size_t(length));
    const int pos = int(ri.Text - text) + byte;
    std::string first, rest[3];
    const uint8_t at = uint8_t(line[size_t(pos)]);
    if (IsLeadByte(at) || (CharClass[at] & (CC_KANA | CC_PUNCT))) {
        for (int i = pos; i < length && first.size() < 100;) {
            const uint8_t c = uint8_t(line[size_t(i)]);
            if (IsLeadByte(c) && i + 1 < length) {
                const unsigned code = c * 256u + uint8_t(line[size_t(i + 1)]);
                if (first.size() + 2 > 100) break;
                first.append(line, size_t(i), 2);
                i += 2;
                if (IsJapanesePunctuation(code)) {
                    if (extraChars) first.resize(first.size() - 2);
                    break;
                }
                continue;
            }
            if (!(WordByte(c, extraChars, true) || c == '(' || c == ')' || (CharClass[c] & (CC_KANA | CC_PUNCT)))) break;
            first += char(c);
            i++;
        }
    } else if (WordByte(at, extraChars, false)) {
        // Double-byte characters and escapes are blanks for this walk.
        for (int i = 0; i < length; i++) {
            const uint8_t c = uint8_t(line[size_t(i)]);
            if ((IsLeadByte(c) || (c == 0xFF && DoubleByteMode())) && i + 1 < length) {
                line[size_t(i)] = line[size_t(i + 1)] = ' ';
                i++;
            }
        }
        int start = pos;
        while (start > 0 && WordByte(uint8_t(line[size_t(start - 1)]), extraChars, false)) start--;
        const int end = std::min(length, start + 100);
        int i = start;
        auto run = [&](std::string& out) {
            while (i < end && WordByte(uint8_t(line[size_t(i)]), extraChars, false)) out += line[size_t(i++)];
        };
        run(first);
        for (int k = 0; nextWords && k < 3 && i < end; k++) {
            while (i < end && line[size_t(i)] == ' ') i++;
            run(rest[k]);
            if (rest[k].empty()) break;
        }
    } else {
        return 0;
    }
    if (nextWords && !first.empty() && first.back() == '.' && !rest[0].empty() && std::isupper(uint8_t(rest[0][0]))) {
        first.pop_back();
        for (std::string& r : rest) r.clear();
    }
    TrimApostrophes(first);
    for (std::string& r : rest) TrimApostrophes(r);
    if (first.empty()) return 0;
    std::memcpy(word, first.c_str(), first.size() + 1);
    if (nextWords) {
        if (!rest[1].empty() && rest[1].back() == '.') {
            rest[1].pop_back();
            rest[2].clear();
        }
        if (!rest[0].empty() && rest[0].back() == '.') {
            rest[0].pop_back();
            rest[1].clear();
            rest[2].clear();
        }
        std::string context = rest[0];
        for (int k = 1; k < 3; k++)
            if (!rest[k].empty() && context.size() + rest[k].size() < 128) context += " " + rest[k];
        std::memcpy(nextWords, context.c_str(), context.size() + 1);
    }
    return 1;
}
