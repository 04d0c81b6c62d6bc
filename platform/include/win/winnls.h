// The input method as the layer sees it: enabling it per program and the
// requests of SendIMEMessageEx.  Composed strings arrive as WM_IME_REPORT.
#pragma once

#include "win/types.h"

// IMESTRUCT.fnc
#define IME_GETIMECAPS 0x03
#define IME_SETOPEN 0x04
#define IME_GETOPEN 0x05
#define IME_GETVERSION 0x07
#define IME_SETCONVERSIONWINDOW 0x08
#define IME_MOVEIMEWINDOW IME_SETCONVERSIONWINDOW
#define IME_SETCONVERSIONMODE 0x10
#define IME_GETCONVERSIONMODE 0x11
#define IME_SET_MODE 0x12
#define IME_SENDVKEY 0x13
#define IME_ENTERWORDREGISTERMODE 0x18
#define IME_SETCONVERSIONFONTEX 0x19

// IME_SETCONVERSIONWINDOW wParam
#define MCW_DEFAULT 0x00
#define MCW_RECT 0x01
#define MCW_WINDOW 0x02
#define MCW_SCREEN 0x04
#define MCW_VERTICAL 0x08
#define MCW_HIDDEN 0x10

// Conversion modes
#define IME_MODE_ALPHANUMERIC 0x0001
#define IME_MODE_KATAKANA 0x0002
#define IME_MODE_HIRAGANA 0x0004
#define IME_MODE_SBCSCHAR 0x0008
#define IME_MODE_DBCSCHAR 0x0010
#define IME_MODE_ROMAN 0x0020
#define IME_MODE_NOROMAN 0x0040
#define IME_MODE_CODEINPUT 0x0080
#define IME_MODE_NOCODEINPUT 0x0100

// Results of SendIMEMessageEx in IMESTRUCT.wParam
#define IME_RS_ERROR 0x01
#define IME_RS_NOIME 0x02
#define IME_RS_TOOLONG 0x05
#define IME_RS_ILLEGAL 0x06
#define IME_RS_NOTFOUND 0x07
#define IME_RS_NOROOM 0x0a
#define IME_RS_DISKERROR 0x0e
#define IME_RS_INVALID 0x11
#define IME_RS_NEST 0x12
#define IME_RS_SYSTEMMODAL 0x13

// WM_IME_REPORT wParam
#define IR_STRINGSTART 0x100
#define IR_STRINGEND 0x101
#define IR_OPENCONVERT 0x120
#define IR_CHANGECONVERT 0x121
#define IR_CLOSECONVERT 0x122
#define IR_FULLCONVERT 0x123
#define IR_IMESELECT 0x130
#define IR_STRING 0x140
#define IR_DBCSCHAR 0x160
#define IR_UNDETERMINE 0x170
#define IR_STRINGEX 0x180

// The request record, passed in a global block (lParam of SendIMEMessageEx);
// 22 bytes, as programs allocate it.
struct __attribute__((packed)) IMESTRUCT {
    WORD fnc;
    WORD wParam;
    WORD wCount;
    WORD dchSource;
    WORD dchDest;
    LONG lParam1;
    LONG lParam2;
    LONG lParam3;
};
typedef IMESTRUCT* LPIMESTRUCT;

BOOL WINNLSEnableIME(HWND hwnd, BOOL enable);
BOOL WINNLSGetEnableStatus(HWND hwnd);
LRESULT SendIMEMessageEx(HWND hwnd, LPARAM imeStruct);
