// The dictionary library loaded by the editor as "VJDIC16.DLL".
//
// It reads text dictionaries in three forms: T (headword, a tab, the
// entry), S (headword, a blank, the entry) and P (a headword line followed
// by an entry line), in Shift-JIS or UTF-8.  Headwords are compared folded:
// ASCII case, full-width letters and digits, half-width kana as full-width,
// and katakana as hiragana.  An
// index (.VJI beside the dictionary) holds the form, and the folded
// headwords in order with the offsets of their entries; without a current
// index the form is guessed from the first lines (the user told when the
// lines leave it in doubt) and the same table is built in memory at the
// first look-up and kept.
//
// A look-up finds the word exactly (ASCII case aside) or, fuzzily, every
// headword that folds the same; English words also by their simple
// inflections; with the idiom switch also phrases of the word with the
// words that follow it and headwords that begin with the word.  The entries
// go into the caller's result area as text, or into the library's pop-up
// window, a borderless layer window in the given font and colours.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "plat/unicode.h"
#include "plat/vjdic.h"

#define VJDIC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const char kVersionText[] = "VJ dictionary library 5.00";
const char kIndexMagic[] = "VJI1";
const char kPopupClass[] = "VJDicPopup";
constexpr int kLineLimit = 4096;

bool IsLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The full-width Shift-JIS codes of the half-width kana 0xA1-0xDF.
constexpr uint16_t kFullOfHalfKana[63] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348, 0x8383, 0x8385,
    0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352,
    0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B,
    0x836C, 0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384,
    0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B,
};

// The full-width code of the half-width kana at s[i], its voiced or
// semi-voiced mark that follows joined into it; *length the bytes taken.
unsigned FullOfHalfKana(const std::string& s, size_t i, size_t* length)
{
    unsigned code = kFullOfHalfKana[uint8_t(s[i]) - 0xA1];
    *length = 1;
    const uint8_t mark = i + 1 < s.size() ? uint8_t(s[i + 1]) : 0;
    const bool voiceable = (code >= 0x834A && code <= 0x8367) || (code >= 0x836E && code <= 0x837A && (code - 0x836E) % 3 == 0);
    if (mark == 0xDE && code == 0x8345) {
        code = 0x8394;  // ヴ
        *length = 2;
    } else if (mark == 0xDE && voiceable && code != 0x8362) {
        code += 1;
        *length = 2;
    } else if (mark == 0xDF && code >= 0x836E && code <= 0x837A && (code - 0x836E) % 3 == 0) {
        code += 2;
        *length = 2;
    }
    return code;
}

// Folds a Shift-JIS headword for comparison.
std::string Fold(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        const uint8_t c = uint8_t(s[i]);
        const bool halfKana = c >= 0xA1 && c <= 0xDF;
        if (halfKana || (IsLead(c) && i + 1 < s.size())) {
            unsigned code;
            if (halfKana) {
                size_t length;
                code = FullOfHalfKana(s, i, &length);
                i += length - 1;
            } else {
                code = c * 256u + uint8_t(s[i + 1]);
                i++;
            }
            if (code >= 0x8260 && code <= 0x8279) out += char('a' + (code - 0x8260));
            else if (code >= 0x8281 && code <= 0x829A) out += char('a' + (code - 0x8281));
            else if (code >= 0x824F && code <= 0x8258) out += char('0' + (code - 0x824F));
            else if (code >= 0x8340 && code <= 0x8393 && code != 0x837F) {
                // Katakana as hiragana: the hiragana row has no gap at 0x7F.
                const unsigned h = 0x829F + (code - 0x8340) - (code > 0x837F ? 1 : 0);
                out += char(h >> 8);
                out += char(h & 0xFF);
            } else {
                out += char(code >> 8);
                out += char(code & 0xFF);
            }
            continue;
        }
        out += char(std::tolower(c));
    }
    return out;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

struct Entry {
    std::string Key;   // folded
    uint32_t Offset;   // of the headword's line in the file
};

struct Dictionary {
    std::string Path;
    char Format = 'T';
    bool Utf8 = false;
    off_t Size = 0;
    time_t Time = 0;
    std::vector<Entry> Entries;  // in key order
};

std::map<std::string, std::unique_ptr<Dictionary>> Loaded;
HWND Popup;
std::string PopupText;
HFONT PopupFont;
COLORREF PopupColor, PopupBack;

bool Stat(const std::string& path, struct stat* st) { return stat(path.c_str(), st) == 0 && S_ISREG(st->st_mode); }

std::string IndexPathOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    const std::string stem = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
    return stem + ".VJI";
}

std::string ToSjis(const std::string& text, bool utf8)
{
    if (!utf8) return text;
    std::string sjis;
    return plat::Utf8ToSjis(text, &sjis) ? sjis : std::string();
}

// Whether a sample of the file is UTF-8 with characters beyond ASCII.
bool LooksUtf8(const std::string& sample)
{
    bool wide = false;
    for (size_t i = 0; i < sample.size();) {
        const uint8_t c = uint8_t(sample[i]);
        int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (!n) return false;
        if (i + size_t(n) > sample.size()) break;  // cut by the sample
        for (int k = 1; k < n; k++)
            if ((uint8_t(sample[i + size_t(k)]) & 0xC0) != 0x80) return false;
        wide |= n > 1;
        i += size_t(n);
    }
    return wide;
}

void TrimLineEnd(std::string& line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
}

// The bytes of the character that begins at s[i] (Shift-JIS or UTF-8).
size_t CharLength(const std::string& s, size_t i, bool utf8)
{
    const uint8_t c = uint8_t(s[i]);
    if (!utf8) return IsLead(c) ? 2 : 1;
    return c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
}

// A line of the file as text: without its line end, at most kLineLimit
// bytes, and cut only between characters, so that neither the limit nor
// a file that ends inside a character leaves half of one.
std::string LineText(std::string line, bool utf8)
{
    TrimLineEnd(line);
    size_t end = 0;
    while (end < line.size()) {
        const size_t n = CharLength(line, end, utf8);
        if (end + n > line.size() || end + n > size_t(kLineLimit)) break;
        end += n;
    }
    line.resize(end);
    return ToSjis(line, utf8);
}

// The headword and entry of a T or S line, or of a P pair.
bool SplitEntry(char format, const std::string& line, std::string* key, std::string* text)
{
    const size_t at = format == 'T' ? line.find('\t') : line.find(' ');
    if (format == 'P') {
        *key = line;
        return !key->empty();
    }
    if (at == std::string::npos || at == 0) return false;
    *key = line.substr(0, at);
    size_t from = at;
    while (from < line.size() && (line[from] == '\t' || line[from] == ' ')) from++;
    *text = line.substr(from);
    return true;
}

// Scans the file and builds the table of its headwords.
bool Scan(Dictionary* d)
{
    std::ifstream in(d->Path, std::ios::binary);
    if (!in) return false;
    std::string sample(65536, '\0');
    in.read(sample.data(), std::streamsize(sample.size()));
    sample.resize(size_t(in.gcount()));
    d->Utf8 = LooksUtf8(sample);
    in.clear();
    in.seekg(0);
    d->Entries.clear();
    std::string line, key, text;
    bool pairFirst = true;
    for (uint32_t offset = 0; std::getline(in, line);) {
        const uint32_t here = offset;
        offset += uint32_t(line.size() + 1);
        TrimLineEnd(line);
        if (d->Format == 'P') {
            if (!pairFirst || line.empty()) {
                pairFirst = true;
                continue;
            }
            pairFirst = false;
        }
        if (line.empty() || !SplitEntry(d->Format, LineText(line, d->Utf8), &key, &text)) continue;
        d->Entries.push_back({Fold(key), here});
    }
    std::stable_sort(d->Entries.begin(), d->Entries.end(),
                     [](const Entry& a, const Entry& b) { return a.Key < b.Key; });
    return true;
}

bool ReadIndex(Dictionary* d, const struct stat& st)
{
    std::ifstream in(IndexPathOf(d->Path), std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line)) return false;
    char magic[8] = "", format = 0;
    int utf8 = 0;
    long long size = 0, time = 0;
    if (std::sscanf(line.c_str(), "%4s %c %d %lld %lld", magic, &format, &utf8, &size, &time) != 5 ||
        std::strcmp(magic, kIndexMagic) != 0 || size != st.st_size || time != st.st_mtime)
        return false;
    d->Format = format;
    d->Utf8 = utf8 != 0;
    d->Entries.clear();
    while (std::getline(in, line)) {
        const size_t tab = line.rfind('\t');
        if (tab == std::string::npos) return false;
        d->Entries.push_back({Fold(line.substr(0, tab)), uint32_t(std::strtoul(line.c_str() + tab + 1, nullptr, 10))});
    }
    // Keys are folded again (folding what is folded changes nothing), so an
    // index written before half-width kana were folded still finds them.
    if (!std::is_sorted(d->Entries.begin(), d->Entries.end(), [](const Entry& a, const Entry& b) { return a.Key < b.Key; }))
        std::stable_sort(d->Entries.begin(), d->Entries.end(),
                         [](const Entry& a, const Entry& b) { return a.Key < b.Key; });
    return true;
}

// The form of a dictionary without an index, from its first lines: T when
// a line holds a tab; S when every line holds a blank after its headword;
// P when the lines go in pairs whose headword lines hold no blank.  Sure
// is false when the lines fit neither S nor P: then S is taken when nine
// lines in ten hold a blank, else P.
char GuessFormat(const char* path, bool* sure)
{
    std::ifstream in(path, std::ios::binary);
    std::string line;
    int lines = 0, blanks = 0, heads = 0, plainHeads = 0;
    bool head = true;
    *sure = true;
    for (int i = 0; i < 200 && std::getline(in, line); i++) {
        TrimLineEnd(line);
        if (line.find('\t') != std::string::npos) return 'T';
        if (line.empty()) {
            head = true;
            continue;
        }
        const size_t blank = line.find(' ');
        const bool hasBlank = blank != std::string::npos && blank > 0;
        lines++;
        blanks += hasBlank;
        if (head) {
            heads++;
            plainHeads += !hasBlank;
        }
        head = !head;
    }
    if (blanks == lines) return 'S';
    if (plainHeads == heads) return 'P';
    *sure = false;
    return blanks * 10 >= lines * 9 ? 'S' : 'P';
}

// The dictionary of a file, from its index or its text; null when the file
// cannot be read.  A form guessed without certainty is told to the user
// once, with the way to settle it.
Dictionary* Open(const char* path, HWND owner)
{
    if (!path || !path[0]) return nullptr;
    struct stat st{};
    if (!Stat(path, &st)) return nullptr;
    auto& slot = Loaded[path];
    if (slot && slot->Size == st.st_size && slot->Time == st.st_mtime) return slot.get();
    auto d = std::make_unique<Dictionary>();
    d->Path = path;
    d->Size = st.st_size;
    d->Time = st.st_mtime;
    bool sure = true;
    if (!ReadIndex(d.get(), st)) {
        d->Format = GuessFormat(path, &sure);
        if (!Scan(d.get())) return nullptr;
    }
    slot = std::move(d);
    if (!sure) {
        // Kept first, so that a look-up while the box is up does not ask again.
        const std::string text = std::string(path) + "\nにはインデックスがなく、形式がわかりません\n" +
                                 (slot->Format == 'S' ? "Space区切り形式" : "2行１組形式") +
                                 "として読みます\n辞書の設定でインデックスを作成して下さい";
        MessageBox(owner, text.c_str(), "辞書", MB_OK | MB_ICONEXCLAMATION);
    }
    return slot.get();
}

// The headword and entry text at an offset, in Shift-JIS.
bool ReadEntry(const Dictionary& d, uint32_t offset, std::string* key, std::string* text)
{
    std::ifstream in(d.Path, std::ios::binary);
    if (!in.seekg(offset)) return false;
    std::string line;
    if (!std::getline(in, line)) return false;
    text->clear();
    if (!SplitEntry(d.Format, LineText(line, d.Utf8), key, text)) return false;
    if (d.Format == 'P' && std::getline(in, line)) *text = LineText(line, d.Utf8);
    return true;
}

// The words to try for an English word: itself, then its simple stems.
std::vector<std::string> EnglishStems(const std::string& word)
{
    std::vector<std::string> out;
    auto ends = [&](const char* s) {
        const size_t n = std::strlen(s);
        return word.size() > n + 1 && EqualNoCase(word.substr(word.size() - n), s);
    };
    auto cut = [&](size_t n, const char* add = "") { out.push_back(word.substr(0, word.size() - n) + add); };
    if (ends("ies")) cut(3, "y");
    if (ends("es")) cut(2);
    if (ends("s") && !ends("ss")) cut(1);
    if (ends("ied")) cut(3, "y");
    if (ends("ed")) {
        cut(2);
        cut(1);
        if (word.size() > 4 && word[word.size() - 3] == word[word.size() - 4]) cut(3);
    }
    if (ends("ing")) {
        cut(3);
        cut(3, "e");
        if (word.size() > 5 && word[word.size() - 4] == word[word.size() - 5]) cut(4);
    }
    return out;
}

bool IsAsciiWord(const std::string& w)
{
    if (w.empty()) return false;
    for (unsigned char c : w)
        if (c >= 0x80 || !std::isalpha(c)) return false;
    return true;
}

// Collects the entries of a look-up as text: a headword line and its
// entry indented, or (word list) one headword per line.
struct Collector {
    std::string Text;
    int Entries = 0;
    int Limit;
    size_t Room;
    std::vector<std::string> Seen;
    std::string LastKey;
    bool Full() const { return Entries >= Limit; }
    void Add(const std::string& key, const std::string& text, bool wordList)
    {
        if (Full()) return;
        const std::string id = wordList ? key : key + "\t" + text;
        if (std::find(Seen.begin(), Seen.end(), id) != Seen.end()) return;
        // Entries of one headword in a row share its line.
        std::string piece = wordList ? key + "\n" : (key == LastKey ? "" : key + "\n") + "  " + text + "\n";
        if (Text.size() + piece.size() + 1 > Room) return;
        Seen.push_back(id);
        LastKey = key;
        Text += piece;
        Entries++;
    }
};

void FindWord(const Dictionary& d, const std::string& word, bool fuzzy, Collector* c)
{
    const std::string key = Fold(word);
    auto it = std::lower_bound(d.Entries.begin(), d.Entries.end(), key,
                               [](const Entry& e, const std::string& k) { return e.Key < k; });
    std::string head, text;
    for (; it != d.Entries.end() && it->Key == key && !c->Full(); ++it) {
        if (!ReadEntry(d, it->Offset, &head, &text)) continue;
        if (fuzzy || EqualNoCase(head, word)) c->Add(head, text, false);
    }
}

// Headwords that begin with the word: its phrases, or the word list.
void FindPrefix(const Dictionary& d, const std::string& word, const std::string& after, bool wordList, Collector* c)
{
    const std::string key = Fold(word) + after;
    auto it = std::lower_bound(d.Entries.begin(), d.Entries.end(), key,
                               [](const Entry& e, const std::string& k) { return e.Key < k; });
    std::string head, text;
    for (; it != d.Entries.end() && it->Key.compare(0, key.size(), key) == 0 && !c->Full(); ++it) {
        if (wordList && it->Key == key && after.empty()) {
            // The word itself is no completion.
        }
        if (ReadEntry(d, it->Offset, &head, &text)) c->Add(head, text, wordList);
    }
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// ---------------------------------------------------------------------------
// The pop-up window

LRESULT CALLBACK PopupProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        HBRUSH brush = CreateSolidBrush(PopupBack);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        HGDIOBJ old = SelectObject(dc, PopupFont ? PopupFont : GetStockObject(SYSTEM_FIXED_FONT));
        SetTextColor(dc, PopupColor);
        SetBkMode(dc, TRANSPARENT);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        int y = 2;
        std::istringstream in(PopupText);
        for (std::string line; std::getline(in, line); y += tm.tmHeight) TextOut(dc, 4, y, line.c_str(), int(line.size()));
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void ShowPopup(int x, int y)
{
    if (!Popup) return;
    HDC dc = GetDC(Popup);
    HGDIOBJ old = SelectObject(dc, PopupFont ? PopupFont : GetStockObject(SYSTEM_FIXED_FONT));
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int width = 0, lines = 0;
    std::istringstream in(PopupText);
    for (std::string line; std::getline(in, line); lines++) {
        SIZE size{};
        GetTextExtentPoint(dc, line.c_str(), int(line.size()), &size);
        width = std::max(width, int(size.cx));
    }
    SelectObject(dc, old);
    ReleaseDC(Popup, dc);
    width += 10;
    int height = lines * tm.tmHeight + 6;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    width = std::min(width, screenW);
    height = std::min(height, screenH);
    // Below the point when it fits, else above the word, else as low as fits.
    if (x + width > screenW) x = screenW - width;
    if (y + height > screenH) y = y - height - 24 >= 0 ? y - height - 24 : screenH - height;
    SetWindowPos(Popup, HWND_TOPMOST, std::max(0, x), std::max(0, y), width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(Popup, nullptr, TRUE);
}

}  // namespace

VJDIC_EXPORT HWND INITDICTIONARY()
{
    WNDCLASS wc{};
    wc.lpfnWndProc = PopupProc;
    wc.lpszClassName = kPopupClass;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    RegisterClass(&wc);
    Popup = CreateWindowEx(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, 0, 0, 10, 10, 0, 0, 0, nullptr);
    return Popup;
}

VJDIC_EXPORT void ENDDICTIONARY()
{
    if (Popup) DestroyWindow(Popup);
    Popup = 0;
    // The class names this library's procedure, which goes with the library.
    UnregisterClass(kPopupClass, 0);
    Loaded.clear();
}

VJDIC_EXPORT int16_t DICVERSION(char* text)
{
    if (text) std::strcpy(text, kVersionText);
    return DICTIONARY_VERSION;
}

VJDIC_EXPORT int16_t DICSTART(const char* word, const char* context, int16_t x, int16_t y, int16_t popup, int16_t limit,
                              char* result, DictionaryRequest* request)
{
    if (!request) return 0;
    request->Shown = 0;
    Collector c;
    c.Limit = limit > 0 ? limit : 1;
    c.Room = DICTIONARY_RESULT_LIMIT;
    const std::string w = word ? word : "";
    const std::vector<std::string> following = Words(context ? context : "");
    bool usable = false;
    for (int i = 0; i < DICTIONARY_COUNT && !w.empty(); i++) {
        if (!request->UseFlags[i]) continue;
        const Dictionary* d = Open(request->FileNames[i], request->Owner);
        if (!d) continue;
        usable = true;
        if (request->WordList) {
            FindPrefix(*d, w, "", true, &c);
            continue;
        }
        if (request->Idiom) {
            // The longest phrase of the word and the words after it first.
            for (size_t n = following.size(); n > 0; n--) {
                std::string phrase = w;
                for (size_t k = 0; k < n; k++) phrase += " " + following[k];
                FindWord(*d, phrase, request->Fuzzy != 0, &c);
            }
        }
        FindWord(*d, w, request->Fuzzy != 0, &c);
        if (request->EnglishForms[i] && IsAsciiWord(w))
            for (const std::string& stem : EnglishStems(w)) FindWord(*d, stem, request->Fuzzy != 0, &c);
        if (request->Idiom) FindPrefix(*d, w, " ", false, &c);
    }
    request->Usable = usable ? 1 : 0;
    if (!c.Entries) {
        if (result && !popup) result[0] = 0;
        return 0;
    }
    if (popup) {
        PopupText = c.Text;
        PopupFont = request->Font;
        PopupColor = request->TextColor;
        PopupBack = request->BackColor;
        ShowPopup(x, y);
        request->Shown = 1;
    }
    if (result) std::memcpy(result, c.Text.c_str(), c.Text.size() + 1);
    return 1;
}

VJDIC_EXPORT int16_t DICMAKEINDEX(HWND owner, const char* source, const char* index, int16_t format)
{
    const char f = char(std::toupper(format & 0xFF));
    if (f != 'T' && f != 'S' && f != 'P') {
        MessageBox(owner, "この形式の辞書には対応していません\nTAB区切り・Space区切り・2行１組形式の辞書を使用して下さい",
                   "インデックスの作成", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    struct stat st{};
    Dictionary d;
    d.Path = source ? source : "";
    d.Format = f;
    if (!Stat(d.Path, &st) || !Scan(&d)) {
        MessageBox(owner, (d.Path + "\nを読めません").c_str(), "インデックスの作成", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    std::ofstream out(index, std::ios::binary | std::ios::trunc);
    out << kIndexMagic << ' ' << f << ' ' << (d.Utf8 ? 1 : 0) << ' ' << (long long)st.st_size << ' '
        << (long long)st.st_mtime << '\n';
    for (const Entry& e : d.Entries) out << e.Key << '\t' << e.Offset << '\n';
    out.close();
    if (!out) {
        MessageBox(owner, (std::string(index) + "\nを書けません").c_str(), "インデックスの作成", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    Loaded.erase(d.Path);
    return 1;
}
