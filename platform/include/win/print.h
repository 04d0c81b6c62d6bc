// Printing: device modes, the document and page calls of GDI, the older
// job escapes, and the entries of the layer's printer drivers.
//
// The layer has two kinds of printer.  "PDF" (driver "vjpdf") is always
// there: it writes the pages to a PDF file, asking for the file name at
// StartDoc unless its port or the DOCINFO names one (a port other than
// "FILE:" is taken as the file's path).  Every CUPS queue is a printer of
// driver "vjcups" with the queue's name as device and "CUPS:" as port; its
// pages go to the queue as one PDF at EndDoc.  CreateDC(driver, device,
// port, devmode) makes a printer DC drawing at 300 dpi on the printable
// area of the device mode's paper.  LoadLibrary("vjpdf.drv") and
// LoadLibrary("vjcups.drv") give modules whose ordinals 90 and 91 are the
// driver's ExtDeviceMode and DeviceCapabilities.
#pragma once

#include "win/types.h"

#define CCHDEVICENAME 32

struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    int16_t dmOrientation;
    int16_t dmPaperSize;
    int16_t dmPaperLength;   // tenths of a mm
    int16_t dmPaperWidth;
    int16_t dmScale;
    int16_t dmCopies;
    int16_t dmDefaultSource;
    int16_t dmPrintQuality;
    int16_t dmColor;
    int16_t dmDuplex;
    int16_t dmYResolution;
    int16_t dmTTOption;
};
typedef DEVMODE* LPDEVMODE;
static_assert(sizeof(DEVMODE) == 68, "a device mode is 68 bytes");

#define DM_SPECVERSION 0x30A

#define DM_ORIENTATION 0x0001
#define DM_PAPERSIZE 0x0002
#define DM_PAPERLENGTH 0x0004
#define DM_PAPERWIDTH 0x0008
#define DM_SCALE 0x0010
#define DM_COPIES 0x0100

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B4 12
#define DMPAPER_B5 13
#define DMPAPER_USER 256

// ExtDeviceMode modes.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_OUT_BUFFER DM_COPY
#define DM_IN_PROMPT DM_PROMPT
#define DM_IN_BUFFER DM_MODIFY

// DeviceCapabilities queries.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_PAPERNAMES 16
#define DC_COPIES 18

// ExtDeviceMode (ordinal 90): with no output buffer the size of the
// driver's device mode; else IDOK, or IDCANCEL when the prompt was
// cancelled, or -1.
typedef int (*LPFNDEVMODE)(HWND owner, HINSTANCE driver, LPDEVMODE out, LPSTR device, LPSTR port,
                           LPDEVMODE in, LPSTR profile, UINT mode);
// DeviceCapabilities (ordinal 91): the number of entries (papers: WORD
// codes; sizes: POINT pairs in tenths of a mm; names: 64-byte cells), -1
// when not supported.
typedef DWORD (*LPFNDEVCAPS)(LPSTR device, LPSTR port, UINT capability, LPSTR out, LPDEVMODE devmode);

struct DOCINFO {
    int16_t cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;   // a file to print to, or null
};
typedef DOCINFO* LPDOCINFO;

typedef BOOL (*ABORTPROC)(HDC dc, int code);

#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)

// Each returns a positive value, or SP_ERROR (StartDoc: a job number).
int StartDoc(HDC dc, const DOCINFO* info);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);
int StartPage(HDC dc);
int EndPage(HDC dc);
int SetAbortProc(HDC dc, ABORTPROC proc);

// The older job escapes.
#define NEWFRAME 1
#define ABORTDOC 2
#define SETABORTPROC 9
#define STARTDOC 10
#define ENDDOC 11
#define QUERYESCSUPPORT 8
int Escape(HDC dc, int escape, int count, LPCSTR in, void* out);
