// File preview and the sorted file list.  The preview reads the start of a
// file, decodes Shift-JIS, EUC-JP or JIS into Shift-JIS lines of at most 80
// columns and shows them in a read-only text control; one decoder serves
// the preview dialog and the resident list's preview.  "[EOF]" is shown
// only when every byte read was converted and the file ended there.
#include "textstore/filepreview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/wjis.h"
#include "common/wstr.h"
#include "search/services.h"
#include "shell/services.h"
#include "textstore/dialogrun.h"
#include "textstore/document.h"
#include "textstore/errorlog.h"
#include "textstore/filepath.h"
#include "textstore/loader.h"
#include "textstore/msgbox.h"
#include "textstore/opendlg.h"
#include "textstore/scratch.h"
#include "textstore/settings.h"
#include "textstore/winutil.h"
#include "win.h"

// Shows the start of a file as decoded text and fills list boxes with sorted directory entries.
// For a preview, RunFilePreview leaves path and code in two globals that the dialog procedure and
// LoadFilePreview read; the loader then feeds the bytes to DecodePreviewText in two passes, with
// the PreviewDecoder carrying position, shift state and column from one to the next. For a list,
// FillFileListSorted gathers files and then directories into one table, sorts it with
// CompareFileEntries and sends formatted lines to the list box, freeing the names as it goes.
[[maybe_unused]] static const char Version[] = "@(#)filepreview.cpp version=1";

// Values 1 to 3 name the code to read the file in; with others LoadFilePreview passes 0 to
// DetectKanjiCode. It keeps its value after the dialog closes.
int PreviewTextCode;

namespace {

constexpr int MAX_READ = 59392;
constexpr int MIN_READ = 2048;
constexpr int EARLY_SHOW = 20480;
constexpr int MAX_ENTRIES = 1024;

// Borrowed from the caller of RunFilePreview and set only while the dialog runs, so one preview
// dialog at a time can use it.
const char* PreviewPath;

void PutLineEnd(char* out, int& length, PreviewDecoder* d)
{
    out[length++] = '\r';
    out[length++] = '\n';
    d->Column = 0;
}

// Writes one character; b is its second byte, or -1 for a single-byte one. A two-byte character
// takes two columns.
void PutChar(char* out, int& length, PreviewDecoder* d, uint8_t a, int b)
{
    const int width = b >= 0 ? 2 : 1;
    // At column 79 just one column is left, so the line is broken first and the character starts
    // the next line, leaving Column at 2.
    if (width == 2 && d->Column >= 79) PutLineEnd(out, length, d);
    out[length++] = char(a);
    if (b >= 0) out[length++] = char(b);
    d->Column += width;
    // Breaking as soon as 80 is reached keeps Column between 0 and 79 for the next character.
    if (d->Column >= 80) PutLineEnd(out, length, d);
}

void PutJis(char* out, int& length, PreviewDecoder* d, uint8_t high, uint8_t low)
{
    uint16_t sjis = JisToSjis(high, low);
    PutChar(out, length, d, uint8_t(sjis >> 8), sjis & 0xFF);
}

}  // namespace

// Decodes from d->Used on and returns the new output length. The limit is tested before each step,
// and a step adds at most 4 bytes (a line break and a two-byte character), so the result can pass
// the limit by up to 4 and out must have that room. No null is written.
int DecodePreviewText(PreviewDecoder* d, const uint8_t* in, int n, char* out, int length, int limit)
{
    int i = d->Used;
    while (i < n && length <= limit) {
        const uint8_t c = in[i];
        if (c == 0x1B) {
            // JIS control sequences; any other ESC goes alone.
            if (i + 2 < n && in[i + 1] == '$' && (in[i + 2] == 'B' || in[i + 2] == '@')) {
                d->Shift = 1;
                i += 3;
            } else if (i + 2 < n && in[i + 1] == '(' && (in[i + 2] == 'B' || in[i + 2] == 'J')) {
                d->Shift = 0;
                i += 3;
            } else if (i + 2 < n && in[i + 1] == '(' && in[i + 2] == 'I') {
                d->Shift = 2;
                i += 3;
            } else {
                i++;
            }
            continue;
        }
        // Shift Out and Shift In switch to half-width katakana and back.
        if (c == 0x0E) {
            d->Shift = 2;
            i++;
            continue;
        }
        if (c == 0x0F) {
            d->Shift = 0;
            i++;
            continue;
        }
        if (c == '\t') {
            out[length++] = '\t';
            // Moves to the next multiple of 8: column 13 gives (13 / 8 + 1) * 8 = 16. From 72 on
            // the result is 80, which ends the line.
            d->Column = (d->Column / 8 + 1) * 8;
            if (d->Column >= 80) PutLineEnd(out, length, d);
            i++;
            continue;
        }
        // A '\r' followed by '\n' is not taken here but dropped as a control byte below, so the
        // pair makes one line break. A lone '\r' makes one too.
        if (c == '\n' || (c == '\r' && !(i + 1 < n && in[i + 1] == '\n'))) {
            PutLineEnd(out, length, d);
            i++;
            continue;
        }
        // Drops the remaining control bytes; a zero byte kept in the output would end the text
        // early in the control.
        if (c < 0x20) {
            i++;
            continue;
        }
        if (c < 0x80) {
            if (d->Code == KANJI_JIS && d->Shift == 1) {
                // Half a character at the end of the data is used up without output, so Used can
                // still reach n.
                if (i + 1 >= n) {
                    i++;
                    continue;
                }
                PutJis(out, length, d, c, in[i + 1]);
                i += 2;
            } else if (d->Code == KANJI_JIS && d->Shift == 2) {
                // Seven-bit katakana is moved to its Shift-JIS byte: 0x31 becomes 0xB1.
                PutChar(out, length, d, uint8_t(c + 0x80), -1);
                i++;
            } else {
                if (c != 0x7F) PutChar(out, length, d, c, -1);
                i++;
            }
            continue;
        }
        if (d->Code == KANJI_EUC || (d->Code == KANJI_JIS && d->Shift == 1)) {
            if (i + 1 >= n) {
                i++;
                continue;
            }
            const uint8_t next = in[i + 1];
            // In EUC, 0x8E announces one half-width katakana in the next byte, which has the same
            // value in Shift-JIS.
            if (c == 0x8E && d->Code == KANJI_EUC) {
                if (next >= 0xA0 && next <= 0xDF) PutChar(out, length, d, next, -1);
            } else if (c >= 0xA1 && c <= 0xFE && next >= 0xA1 && next <= 0xFE) {
                // Clearing the top bits gives the JIS pair: 0xB0 0xA1 becomes 0x30 0x21, which is
                // 0x88 0x9F in Shift-JIS.
                PutJis(out, length, d, uint8_t(c & 0x7F), uint8_t(next & 0x7F));
            }
            // Both bytes are used up even when they form no valid character.
            i += 2;
            continue;
        }
        if (d->Code == KANJI_JIS) {
            // Outside two-byte mode, eight-bit katakana in a JIS file shows only with the Jis1Kana
            // setting on.
            if (c >= 0xA1 && c <= 0xDF && CommonSettings.Jis1Kana) PutChar(out, length, d, c, -1);
            i++;
            continue;
        }
        // Shift-JIS.
        if (c == 0x80 || c >= 0xFD) {
            i++;
            continue;
        }
        if (IsLeadByte(c)) {
            if (i + 1 < n && IsTrailByte(in[i + 1])) {
                PutChar(out, length, d, c, in[i + 1]);
                i += 2;
            } else {
                // Only the lead byte is dropped. The byte after it is decoded on its own, so a
                // line end there is not lost.
                i++;
            }
            continue;
        }
        PutChar(out, length, d, c, -1);
        i++;
    }
    d->Used = i;
    return length;
}

int LoadFilePreview(HWND dialog, const char* path, int kb)
{
    // A setting of 1 gives 1024 and is raised to 2048; 100 gives 102400 and is lowered to 59392.
    const int readSize = std::clamp(kb * 1024, MIN_READ, MAX_READ);
    auto* in = static_cast<uint8_t*>(std::calloc(1, size_t(readSize) + 100));
    if (!in) {
        LOG_ERROR0();
        return 0;
    }
    // The output can pass readSize by a few bytes, and the tail and its null follow; the extra 200
    // bytes hold them.
    char* out = static_cast<char*>(std::calloc(1, size_t(readSize) + 200));
    if (!out) {
        LOG_ERROR0();
        std::free(in);
        return 0;
    }
    OFSTRUCT of{};
    HFILE file = path ? OpenFile(path, &of, OF_READ | OF_SHARE_DENY_NONE) : HFILE_ERROR;
    if (file == HFILE_ERROR) {
        SetDlgItemText(dialog, IDC_PREVIEW_TEXT, "読み込めませんでした");
        std::free(out);
        std::free(in);
        return 0;
    }
    PreviewDecoder d{};
    d.Code = DetectKanjiCode(path, file, PreviewTextCode >= 1 && PreviewTextCode <= 3 ? PreviewTextCode : 0);
    // An answer outside the three known codes is treated as Shift-JIS.
    if (d.Code < KANJI_SJIS || d.Code > KANJI_JIS) d.Code = KANJI_SJIS;
    UINT got = _lread(file, in, UINT(readSize));
    // A failed read counts as no data.
    int n = got == UINT(HFILE_ERROR) ? 0 : int(got);
    // Whether the file ends with what was read: a further read finds nothing.
    uint8_t probe = 0;
    // With readSize 2048, a 2048-byte file fills the buffer and the probe reads nothing, so it
    // ended; a 2049-byte file gives the probe one byte, so it did not.
    const bool ended = n < readSize || _lread(file, &probe, 1) == 0;
    _lclose(file);

    int length = DecodePreviewText(&d, in, n, out, 0, EARLY_SHOW);
    // On a long text the first part is painted before the rest is decoded. The null written here
    // is overwritten when the second pass continues at the same length.
    if (length > EARLY_SHOW && d.Used < n) {
        out[length] = 0;
        SetDlgItemText(dialog, IDC_PREVIEW_TEXT, out);
        UpdateWindow(GetDlgItem(dialog, IDC_PREVIEW_TEXT));
    }
    length = DecodePreviewText(&d, in, n, out, length, readSize);
    // Line breaks can make the output longer than the input, so decoding may stop at the limit
    // with bytes left over; the omission mark then appears even though the file was read to its
    // end.
    const char* tail = d.Used >= n && ended ? "[EOF]" : "\r\n-----以下省略";
    const int room = readSize + 200 - length - 1;
    std::snprintf(out + length, size_t(room > 0 ? room : 0), "%s", tail);
    SetDlgItemText(dialog, IDC_PREVIEW_TEXT, out);
    std::free(out);
    std::free(in);
    return 1;
}

BOOL CALLBACK PreviewDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetProductCaption(dialog);
        CheckDlgButton(dialog, IDC_PREVIEW_CONFIRM, CommonSettings.QueryDelPreView != 0);
        SetDlgItemText(dialog, IDC_PREVIEW_PATH, PreviewPath ? PreviewPath : "");
        SetItemFixedFontRedraw(dialog, IDC_PREVIEW_TEXT);
        LoadFilePreview(dialog, PreviewPath, CommonSettings.PVSize);
        // Posted, not sent, so that it is handled after the dialog has set its first focus; the
        // text then starts unselected with the caret at the top.
        PostMessage(GetDlgItem(dialog, IDC_PREVIEW_TEXT), EM_SETSEL, 0, 0);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            LastDialogResult = uint16_t(LOWORD(wParam));
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_PREVIEW_CONFIRM:
            // The setting changes with the click, so closing by Cancel does not take it back.
            CommonSettings.QueryDelPreView = IsDlgButtonChecked(dialog, IDC_PREVIEW_CONFIRM) ? 1 : 0;
            return TRUE;
        case IDC_PREVIEW_DELETE: {
            if (!PreviewPath) return TRUE;
            if (IsDlgButtonChecked(dialog, IDC_PREVIEW_CONFIRM) &&
                MessageDialogPrintf("ファイルの削除", MD_YES | MD_NO | MD_ESCAPE | MD_ICON, 425,
                                    "%s\n削除します\nよろしいですか？", PreviewPath) != IDYES)
                return TRUE;
            bool deleted = false;
            // A file open in a document, found by its name or as the same file, is not deleted;
            // the user gets the same failure message.
            if (FindDocumentByName(PreviewPath) < 0 && FindDocumentByFile(PreviewPath) < 0) {
                deleted = ForceDeleteFile(PreviewPath) == 0;
                if (!deleted) {
                    // A second try after the attributes are reset, for a read-only file.
                    _dos_setfileattr(PreviewPath, _A_ARCH);
                    deleted = ForceDeleteFile(PreviewPath) == 0;
                }
            }
            if (!deleted) {
                MessageDialogPrintf("ファイルの削除", MD_OK | MD_ESCAPE | MD_ICON, 426, "%s", "削除できませんでした");
                return TRUE;
            }
            LastDialogResult = IDC_PREVIEW_DELETE;
            // Result 1 tells RunFilePreview that the file was deleted; IDOK and IDCANCEL end with
            // 0.
            EndDialog(dialog, 1);
            PostToolListRefresh(1);
            return TRUE;
        }
        }
        return FALSE;
    }
    return FALSE;
}

int RunFilePreview(HWND owner, const char* path, int code)
{
    PreviewTextCode = code;
    PreviewPath = path;
    int r = RunDialog(PreviewDlgProc, IDD_FILE_PREVIEW, owner);
    PreviewPath = nullptr;
    return r == 1 ? 1 : 0;
}

int ShowFilePreview(HWND owner, const char* path) { return RunFilePreview(owner, path, 0); }

// ---------------------------------------------------------------------------
// The sorted file list

namespace {

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Ignores case for ASCII letters only. Bytes are compared unsigned, so those above 0x7F sort after
// ASCII, and a name that is the start of another comes first.
int CompareNames(const char* a, const char* b)
{
    for (;; a++, b++) {
        char x = FoldCase(*a), y = FoldCase(*b);
        if (x != y || !x) return uint8_t(x) - uint8_t(y);
    }
}

// Drives without an entry are skipped; a list box that takes no more lines ends the loop.
void AddDrives(HWND listBox)
{
    for (int drive = 0; drive < 26; drive++) {
        char line[64];
        if (!DriveEntry(drive, line, sizeof line)) continue;
        LRESULT r = SendMessage(listBox, LB_ADDSTRING, 0, LPARAM(line));
        if (r == LB_ERR || r == LB_ERRSPACE) return;
    }
}

}  // namespace

int CompareFileEntries(const FileListEntry* a, const FileListEntry* b, int sort)
{
    const bool da = a->Name[0] == '/', db = b->Name[0] == '/';
    // A leading '/' marks a directory, and directories follow the files in every sort order.
    if (da != db) return da ? 1 : -1;
    auto byName = [&] {
        int c = CompareNames(a->Name, b->Name);
        // Names that differ only in case get a fixed order: "Memo" comes before "memo".
        return c ? c : std::strcmp(a->Name, b->Name);
    };
    switch (sort) {
    case 1: {
        const char* ea = std::strrchr(a->Name, '.');
        const char* eb = std::strrchr(b->Name, '.');
        // A name without a dot is compared as a single space, so "makefile" comes before "a.c".
        int c = CompareNames(ea ? ea + 1 : " ", eb ? eb + 1 : " ");
        return c ? c : byName();
    }
    case 2:
    case 3: {
        const uint32_t ta = uint32_t(a->Date) << 16 | a->Time, tb = uint32_t(b->Date) << 16 | b->Time;
        // Order 2 puts the oldest first and order 3 the newest first; equal times fall back to the
        // name.
        if (ta != tb) return (ta < tb) == (sort == 2) ? -1 : 1;
        return byName();
    }
    default: return byName();
    }
}

// The low 16 bits of kind choose the sort order and a nonzero upper half lets binary files in.
// Returns 0 only when the table cannot be allocated; a path that matches nothing still gives
// directories and drives.
int FillFileListSorted(HWND listBox, const char* path, uint32_t kind, int showBackup, const char* binaryExt)
{
    auto* entries = static_cast<FileListEntry*>(std::calloc(MAX_ENTRIES, sizeof(FileListEntry)));
    if (!entries) {
        LOG_ERROR0();
        return 0;
    }
    int count = 0;
    char binaryList[96];
    std::snprintf(binaryList, sizeof binaryList, " %s ", binaryExt ? binaryExt : "");
    StrUprDbcs(binaryList);
    const bool showBinary = (kind >> 16) != 0;
    find_t found{};
    if (path && _dos_findfirst(path, _A_RDONLY | _A_ARCH, &found) == 0) {
        do {
            // Files and directories share the 1024 places and files come first, so directories get
            // what is left.
            if (count >= MAX_ENTRIES) break;
            // In this loop continue goes to the _dos_findnext test, so a skipped entry still moves
            // the search on.
            if (found.attrib & (_A_VOLID | _A_SUBDIR | _A_HIDDEN | _A_SYSTEM)) continue;
            if (!showBinary && IsBinaryFile(found.name, binaryList)) continue;
            if (!showBackup && IsBackupFile(found.name)) continue;
            char* name = static_cast<char*>(std::malloc(std::strlen(found.name) + 1));
            // Out of memory ends the gathering, and what was found so far is still listed.
            if (!name) break;
            std::strcpy(name, found.name);
            entries[count++] = {found.size, found.wr_time, found.wr_date, name, uint8_t(found.attrib)};
        } while (_dos_findnext(&found) == 0);
        _dos_findclose(&found);
    }
    char directory[PATH_SIZE + 8] = "";
    if (path) {
        CopyPathBounded(directory, path);
        char* slash = StrRChrDbcs(directory, '/');
        if (slash) slash[1] = 0;
        else directory[0] = 0;
    }
    char search[PATH_SIZE + 8];
    std::snprintf(search, sizeof search, "%s*.*", directory);
    if (_dos_findfirst(search, _A_RDONLY | _A_SUBDIR | _A_ARCH, &found) == 0) {
        do {
            if (count >= MAX_ENTRIES) break;
            // "." is left out, but ".." stays and is listed as "/..".
            if (!(found.attrib & _A_SUBDIR) || std::strcmp(found.name, ".") == 0) continue;
            char* name = static_cast<char*>(std::malloc(std::strlen(found.name) + 2));
            if (!name) break;
            std::snprintf(name, std::strlen(found.name) + 2, "/%s", found.name);
            entries[count++] = {found.size, found.wr_time, found.wr_date, name, uint8_t(found.attrib)};
        } while (_dos_findnext(&found) == 0);
        _dos_findclose(&found);
    }
    const int sort = int(kind & 0xFFFF);
    std::stable_sort(entries, entries + count,
                     [sort](const FileListEntry& a, const FileListEntry& b) { return CompareFileEntries(&a, &b, sort) < 0; });
    int i = 0;
    if (listBox) {
        char head[PATH_SIZE + 8];
        std::snprintf(head, sizeof head, "%s", path ? path : "");
        if (CanonicalizePath(head) == 0) {
            char* slash = StrRChrDbcs(head, '/');
            if (slash) slash[1] = 0;
        }
        SendMessage(listBox, LB_ADDSTRING, 0, LPARAM(head));
        for (; i < count; i++) {
            const FileListEntry& e = entries[i];
            char size[16];
            if (e.Name[0] == '/') std::strcpy(size, "        ");
            else std::snprintf(size, sizeof size, "%8ld", long(e.Size > 0x7FFFFFFF ? 0x7FFFFFFF : e.Size));
            auto flag = [&](unsigned bit, char c) { return (e.Attributes & bit) ? c : '-'; };
            char line[PATH_SIZE + 64];
            // Unpacks the DOS date and time. Date 0x5866 holds year 44, month 3 and day 6: (44 +
            // 80) % 100 is 24, shown as 24/03/06. Seconds are stored halved, hence the * 2.
            std::snprintf(line, sizeof line, "%s\t%s %02u/%02u/%02u %02u:%02u:%02u %c%c%c%c", e.Name, size,
                          unsigned(((e.Date >> 9) + 80) % 100), unsigned((e.Date >> 5) & 0x0F), unsigned(e.Date & 0x1F),
                          unsigned(e.Time >> 11), unsigned((e.Time >> 5) & 0x3F), unsigned((e.Time & 0x1F) * 2),
                          flag(_A_RDONLY, 'R'), flag(_A_HIDDEN, 'H'), flag(_A_SYSTEM, 'S'), flag(_A_ARCH, 'A'));
            std::free(e.Name);
            // Set to null so that the loop after the listing does not free the name twice; that
            // loop frees the names left when the list box fills up or none was given.
            entries[i].Name = nullptr;
            LRESULT r = SendMessage(listBox, LB_ADDSTRING, 0, LPARAM(line));
            if (r == LB_ERR || r == LB_ERRSPACE) {
                i++;
                break;
            }
        }
    }
    for (int k = 0; k < count; k++) std::free(entries[k].Name);
    std::free(entries);
    if (listBox) AddDrives(listBox);
    return 1;
}

// Packs the dialog settings into kind: Sort 2 with binary files shown gives 0x10002.
int FillFileList(HWND listBox, const char* path)
{
    return FillFileListSorted(listBox, path, uint32_t(OpenSettings.Sort) | (uint32_t(OpenSettings.ShowBinary ? 1 : 0) << 16),
                              OpenSettings.ShowBackup, OpenSettings.BinaryExt);
}
