// Display toggles: the Mode commands that switch what document windows
// show (marks, colouring, line numbers, status line and ruler, scroll bars)
// and a few editor-wide display settings (the bars, the cursor underline).
// Each inverts its switch, or sets it to the value a replayed key-macro
// line hands over in ModeToggleArgument, and then makes the change visible.
#include "display/toggles.h"

#include <cstdio>
#include <cstring>

#include "display/bars.h"
#include "display/font.h"
#include "editing/keymacro.h"
#include "editing/menustate.h"
#include "editing/services.h"
#include "shell/services.h"
#include "textstore/edit.h"
#include "textstore/settings.h"

[[maybe_unused]] static const char Version[] = "@(#)toggles.cpp version=1";

int16_t ModeToggleArgument = -1;
int ViewMode;

namespace {

// Inverts or sets a switch by the common rule; the new value.
uint8_t Toggle(uint8_t* value, const char* name, bool record = true)
{
    if (ModeToggleArgument == -1) {
        *value = *value ? 0 : 1;
        if (record && KeyMacroRecording) RecordKeyMacroLine(0, "%s %u", name, unsigned(*value));
    } else {
        *value = ModeToggleArgument ? 1 : 0;
    }
    return *value;
}

void Relayout(Document* doc)
{
    UpdateTextTopOffset(doc);
    LayoutDocumentWindow(doc);
    InvalidateDocument(doc);
}

void RepaintAllDocuments()
{
    for (int i = 0; i < MAX_DOCUMENTS; ++i) {
        Document* d = &DocumentTable[size_t(i)];
        if (d->Window && d->Window != BUFFER_WINDOW_HIDDEN) InvalidateDocument(d);
    }
}

// The bars made again from the definitions read at start-up (the user's
// [ToolBar] and [StatusBar] lines), so that a shown or hidden status or
// function-key bar keeps every button and its command.
void RemakeBars()
{
    if (!FrameWindow) return;
    RecreateBars(nullptr, 0);
    RECT r;
    GetClientRect(FrameWindow, &r);
    SizeStatusPanes(r.right - r.left);
    LayoutFrameClient(1);
    InvalidateBarKeyState();
}

// Sets one scroll bar of the document's windows to 0..1000 or hides it.
void ApplyScrollBar(Document* doc, bool rows, uint8_t on)
{
    // In vertical writing rows run across the window: the bars exchange roles.
    int bar = (rows != (doc->TateYoko != 0)) ? SB_VERT : SB_HORZ;
    HWND windows[2] = {doc->Window, doc->SecondWindow};
    for (HWND w : windows)
        if (w && w != BUFFER_WINDOW_HIDDEN && IsWindow(w)) SetScrollRange(w, bar, 0, on ? 1000 : 0, TRUE);
    doc->RowThumbPos = doc->ColumnThumbPos = -1;
    if (doc->SecondView) doc->SecondView->RowThumbPos = doc->SecondView->ColumnThumbPos = -1;
    InvalidateDocument(doc);
}

void RewrapKeepingView(Document* doc)
{
    RememberViewLines(doc);
    RewrapDocument(doc);
    RestoreViewLines(doc);
    InvalidateDocument(doc);
}

}  // namespace

void ApplyVScrollBar(Document* doc) { ApplyScrollBar(doc, true, doc->PrintVScroll); }
void ApplyHScrollBar(Document* doc) { ApplyScrollBar(doc, false, doc->PrintHScroll); }

// A switch of the document whose change needs only a repaint.
static void RepaintToggle(Document* doc, uint8_t Document::*field, const char* name)
{
    if (!doc) return;
    Toggle(&(doc->*field), name);
    InvalidateDocument(doc);
}

void ModePrintTab(Document* doc) { RepaintToggle(doc, &Document::PrintTab, "ModePrintTab"); }
void ModePrintReturn(Document* doc) { RepaintToggle(doc, &Document::PrintReturn, "ModePrintReturn"); }
void ModePrintFold(Document* doc) { RepaintToggle(doc, &Document::PrintFold, "ModePrintFold"); }
void ModePrintEOF(Document* doc) { RepaintToggle(doc, &Document::PrintEOF, "ModePrintEOF"); }
void ModePrintUnderEOF(Document* doc) { RepaintToggle(doc, &Document::PrintUnderEOF, "ModePrintUnderEOF"); }
void ModePrintModify(Document* doc) { RepaintToggle(doc, &Document::PrintModify, "ModePrintModify"); }
void ModePrintString(Document* doc) { RepaintToggle(doc, &Document::ColorString, "ModePrintString"); }
void ModePrintComment(Document* doc) { RepaintToggle(doc, &Document::ColorComment, "ModePrintComment"); }
void ModePrintKeyword(Document* doc) { RepaintToggle(doc, &Document::ColorKeyword, "ModePrintKeyword"); }
void ModePrintWidthRule(Document* doc) { RepaintToggle(doc, &Document::PrintWidthRule, "ModePrintWidthRule"); }
void ModePrintZenSpace(Document* doc) { RepaintToggle(doc, &Document::PrintZenSpace, "ModePrintZenSpace"); }
void ModePageLine(Document* doc) { RepaintToggle(doc, &Document::PrintPage, "ModePageLine"); }

void ModePrintNumber(Document* doc)
{
    if (!doc) return;
    uint8_t on = doc->PrintNumber ? 1 : 0;
    Toggle(&on, "ModePrintNumber");
    doc->PrintNumber = on ? 6 : 0;
    InvalidateDocument(doc);
}

void ModePrintStatusLine(Document* doc)
{
    if (!doc) return;
    Toggle(&doc->PrintStatusLine, "ModePrintStatusLine");
    Relayout(doc);
}

void ModePrintRuler(Document* doc)
{
    if (!doc) return;
    Toggle(&doc->PrintRuler, "ModePrintRuler");
    Relayout(doc);
}

void ModePrintVScroll(Document* doc)
{
    if (!doc) return;
    Toggle(&doc->PrintVScroll, "ModePrintVScroll");
    ApplyVScrollBar(doc);
}

void ModePrintHScroll(Document* doc)
{
    if (!doc) return;
    Toggle(&doc->PrintHScroll, "ModePrintHScroll");
    ApplyHScrollBar(doc);
}

void ModePrintToolBar(Document*)
{
    Toggle(&CommonSettings.ToolBar, "ModePrintToolBar");
    LayoutFrameClient(1);
    InvalidateBarKeyState();
}

void ModePrintStatusBar(Document*)
{
    Toggle(&CommonSettings.StatusBar, "ModePrintStatusBar");
    RemakeBars();
}

void ModePrintFunctionKey(Document*)
{
    Toggle(&CommonSettings.FunctionKey, "ModePrintFunctionKey");
    RemakeBars();
}

void ModePrintUnderline(Document*)
{
    Toggle(&CommonSettings.CursorUnderline, "ModePrintUnderline");
    RepaintAllDocuments();
}

void ModeReadOnly(Document* doc)
{
    if (!doc) return;
    Toggle(&doc->ReadOnly, "ModeReadOnly");
}

// The mail and article toggles are recorded by the dispatcher under their
// bare names; they add no line of their own.
void ModeMailText(Document* doc)
{
    if (!doc) return;
    Toggle(&doc->MailText, "ModeMailText", false);
    RewrapKeepingView(doc);
}

void ModeMailTextAuto(Document* doc)
{
    if (!doc) return;
    if (Toggle(&doc->MailTextNeedCr, "ModeMailTextAuto", false)) doc->Modified = 1;
    InvalidateDocument(doc);
}

void ModeMailTextArticle(Document* doc)
{
    if (!doc) return;
    Toggle(&doc->ArticleFormat, "ModeMailTextArticle", false);
    RewrapKeepingView(doc);
}

void ModeArticleIndent(Document* doc) { ModeMailTextArticle(doc); }

void ModeTateYoko(Document* doc)
{
    if (!doc || !doc->Fontname) return;
    char face[FONT_NAME_SIZE + 1];
    if (doc->Fontname[0] == '@')
        std::snprintf(face, sizeof face, "%s", doc->Fontname + 1);
    else
        std::snprintf(face, sizeof face, "@%s", doc->Fontname);
    if (std::strlen(face) >= size_t(FONT_NAME_SIZE)) return;
    HDC dc = GetDC(0);
    int exists = FontExists(dc, face);
    ReleaseDC(0, dc);
    if (exists) SetDocumentFont(doc, face, doc->Fontsize);
}

void ModeView(Document*) { ViewMode = !ViewMode; }

const ModeNameEntry ModeNameTable[] = {
    {ModePrintTab, "ModePrintTab"},
    {ModePrintReturn, "ModePrintReturn"},
    {ModePrintFold, "ModePrintFold"},
    {ModePrintEOF, "ModePrintEOF"},
    {ModePrintUnderEOF, "ModePrintUnderEOF"},
    {ModePrintModify, "ModePrintModify"},
    {ModePrintString, "ModePrintString"},
    {ModePrintComment, "ModePrintComment"},
    {ModePrintKeyword, "ModePrintKeyword"},
    {ModePrintNumber, "ModePrintNumber"},
    {ModePrintStatusLine, "ModePrintStatusLine"},
    {ModePrintRuler, "ModePrintRuler"},
    {ModePrintVScroll, "ModePrintVScroll"},
    {ModePrintHScroll, "ModePrintHScroll"},
    {ModePrintToolBar, "ModePrintToolBar"},
    {ModePrintStatusBar, "ModePrintStatusBar"},
    {ModePrintFunctionKey, "ModePrintFunctionKey"},
    {ModePrintUnderline, "ModePrintUnderline"},
    {ModePrintWidthRule, "ModePrintWidthRule"},
    {ModeReadOnly, "ModeReadOnly"},
    {ModePrintZenSpace, "ModePrintZenSpace"},
    {ModePageLine, "ModePageLine"},
    {nullptr, nullptr},
};

int ApplyModeArgument(Document* doc, const char* line)
{
    if (!line) return 0;
    for (const ModeNameEntry* e = ModeNameTable; e->Handler; ++e) {
        size_t n = std::strlen(e->Name);
        if (std::strncmp(line, e->Name, n) != 0) continue;
        const char* p = line + n;
        while (*p == ' ' || *p == '\t') ++p;
        ModeToggleArgument = *p == '0' ? 0 : 1;
        e->Handler(doc);
        ModeToggleArgument = -1;
        return 1;
    }
    return 0;
}
