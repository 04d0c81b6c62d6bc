// The door of the display: what the text store and editing take from it.
// Status messages, the status line's position pane, text measuring, the
// hanging indent of itemised lines, document fonts, comment states, the
// bar windows, and the display's command handlers for the command table.
#pragma once

#include <cstdint>

#include "textstore/document.h"
#include "win.h"
#include "display/barwindow.h"

// ---------------------------------------------------------------------------
// Status messages in the status bar

// A command sets the pending message; the dispatcher shows it when the
// command ends, so only its last message appears.  Texts are cut to 119
// bytes at a character boundary; a null text or format empties the pending
// message.
void SetStatusMessage(const char* text);
void SetStatusMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void AppendStatusMessage(const char* text);
// Shows the text now (null: the pending message) and empties the pending one.
void ShowStatusMessage(const char* text);
void ShowStatusMessageF(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetAndShowStatusMessage(const char* text);
// Empties the pending message.
void ClearStatusMessage();
// Paints the status bar's pending repaint at once.
void UpdateStatusBar();
// The message waiting to be shown, else the one the message pane shows.
const char* GetStatusMessage();
// The pending message (120 bytes).
char* GetPendingStatusBuffer();
// The last non-empty text set or shown while echo was on (@LastStatusMessage$).
const char* GetStatusEchoBuffer();
void SetStatusEcho(int on);

// ---------------------------------------------------------------------------
// The window status line

// Fills the position pane when asked for and the window status text into
// out (nothing when out is null); the length written.
int BuildStatusLine(Document* doc, char* out);
// Points the status bar's position pane at a text that stays valid.
void SetPositionPaneText(const char* text);
// Draws the status line with text and the ruler above the window's text;
// full 0 only moves the ruler's inverted cursor cell.
void DrawStatusLineAndRuler(HDC dc, Document* doc, const char* text, int full);

// ---------------------------------------------------------------------------
// Measuring text in a document's font

void SelectMeasureFont(Document* doc);
int GetTextPixelWidth(Document* doc, const char* text, int count);

// The hanging indent of an itemised line, in columns.
int GetLineHangingIndent(Document* doc, const char* text, int length);

// ---------------------------------------------------------------------------
// Document fonts

void ApplyDocumentFont(Document* doc);
void SetDocumentFont(Document* doc, const char* face, int size);
void SetDocumentFontNoRedraw(Document* doc, const char* face, int size);

// ---------------------------------------------------------------------------
// Comment states across lines

// Reads the whole document when its language needs comment states.
void LoadAllForCommentState(Document* doc);
// 1 when visible line flags changed and the window was invalidated.
int UpdateCommentState(Document* doc, int32_t firstRow, int32_t endRow);

// ---------------------------------------------------------------------------
// Display toggles

// The replay of a key-macro line of a Mode toggle ("ModePrintTab 1"); 0
// when the line names none.
int ApplyModeArgument(Document* doc, const char* line);
// View mode: the cursor-up and cursor-down commands scroll the view.
extern int ViewMode;

// ---------------------------------------------------------------------------
// The bars in the frame; written by the bar module when it creates and
// destroys them.

extern HWND ToolBarWindow;    // 0 while there is no tool bar
extern HWND StatusBarWindow;  // 0 while there is no status bar
// The tool bar's search box (its combo box), 0 while there is none.
HWND GetToolBarSearchCombo();
// The command id of item index of the tool bar (ofToolBar 1) or the status
// bar: 0 for an item without one (function keys, separators, fields), -1
// past the last item.
int BarItemCommandId(int ofToolBar, int index);

// The items of the two bars (arrays end at an item whose X is negative);
// the function-key number (1..20) of an item, else 0 (status-bar indexes
// count the four panes first).
BarItem* GetToolBarItems();
BarItem* GetStatusBarItems();
int GetBarItemImage(int index, int ofToolBar);

// ---------------------------------------------------------------------------
// Command handlers, named by the command table

void Font(Document* doc);
void ModeArticleIndent(Document* doc);
void ModeMailText(Document* doc);
void ModeMailTextArticle(Document* doc);
void ModeMailTextAuto(Document* doc);
void ModePageLine(Document* doc);
void ModePrintComment(Document* doc);
void ModePrintEOF(Document* doc);
void ModePrintFold(Document* doc);
void ModePrintFunctionKey(Document* doc);
void ModePrintHScroll(Document* doc);
void ModePrintKeyword(Document* doc);
void ModePrintModify(Document* doc);
void ModePrintNumber(Document* doc);
void ModePrintReturn(Document* doc);
void ModePrintRuler(Document* doc);
void ModePrintStatusBar(Document* doc);
void ModePrintStatusLine(Document* doc);
void ModePrintString(Document* doc);
void ModePrintTab(Document* doc);
void ModePrintToolBar(Document* doc);
void ModePrintUnderEOF(Document* doc);
void ModePrintUnderline(Document* doc);
void ModePrintVScroll(Document* doc);
// Re-apply the document's scroll bars to both of its windows.
void ApplyVScrollBar(Document* doc);
void ApplyHScrollBar(Document* doc);
void ModePrintWidthRule(Document* doc);
void ModePrintZenSpace(Document* doc);
void ModeReadOnly(Document* doc);
void ModeStatusBarPos(Document* doc);
void ModeSwitchToolBar(Document* doc);
void ModeTateYoko(Document* doc);
void ModeView(Document* doc);
void SetDocumentFont(Document* doc, const char* face, int size);
void SetDocumentFontNoRedraw(Document* doc, const char* face, int size);
void ToolBarSet(Document* doc);
