// Task notification and task and heap walking, for the programs this
// process starts (WinExec) and for the process itself.
#pragma once

#include "win/types.h"

#define NFY_UNKNOWN 0
#define NFY_LOADSEG 1
#define NFY_FREESEG 2
#define NFY_STARTDLL 3
#define NFY_STARTTASK 4
#define NFY_EXITTASK 5
#define NFY_DELMODULE 6
#define NFY_RIP 7
#define NFY_TASKIN 8
#define NFY_TASKOUT 9
#define NFY_INCHAR 10
#define NFY_OUTSTR 11
#define NFY_LOGERROR 12
#define NFY_LOGPARAMFAILURE 13

#define NF_NORMAL 0
#define NF_TASKSWITCH 1
#define NF_RIP 2

// For NFY_EXITTASK, data's low byte is the exit code of the task that ended;
// the callback runs with GetCurrentTask() answering that task.
typedef BOOL (*LPFNNOTIFYCALLBACK)(WORD id, DWORD data);

BOOL NotifyRegister(HTASK task, LPFNNOTIFYCALLBACK callback, WORD flags);
BOOL NotifyUnRegister(HTASK task);

#define MAX_MODULE_NAME 8
#define MAX_PATH255 255

struct TASKENTRY {
    DWORD dwSize;
    HTASK hTask;
    HTASK hTaskParent;
    HINSTANCE hInst;
    HMODULE hModule;
    WORD wSS;
    WORD wSP;
    WORD wStackTop;
    WORD wStackMinimum;
    WORD wStackBottom;
    WORD wcEvents;
    HGLOBAL hQueue;
    char szModule[MAX_MODULE_NAME + 1];
    WORD wPSPOffset;
    HANDLE hNext;
};

BOOL TaskFirst(TASKENTRY* entry);
BOOL TaskNext(TASKENTRY* entry);
HTASK TaskFindHandle(TASKENTRY* entry, HTASK task);

#define GLOBAL_ALL 0
#define GLOBAL_LRU 1
#define GLOBAL_FREE 2

#define GT_UNKNOWN 0
#define GT_DGROUP 1
#define GT_DATA 2
#define GT_CODE 3
#define GT_TASK 4
#define GT_RESOURCE 5
#define GT_MODULE 6
#define GT_FREE 7
#define GT_INTERNAL 8
#define GT_SENTINEL 9
#define GT_BURGERMASTER 10

struct GLOBALENTRY {
    DWORD dwSize;
    DWORD dwAddress;
    DWORD dwBlockSize;
    HGLOBAL hBlock;
    WORD wcLock;
    WORD wcPageLock;
    WORD wFlags;
    BOOL wHeapPresent;
    HGLOBAL hOwner;
    WORD wType;
    WORD wData;
    DWORD dwNext;
    DWORD dwNextAlt;
};

// Walks the global blocks of this process.
BOOL GlobalFirst(GLOBALENTRY* entry, WORD flags);
BOOL GlobalNext(GLOBALENTRY* entry, WORD flags);

struct SYSHEAPINFO {
    DWORD dwSize;
    WORD wUserFreePercent;
    WORD wGDIFreePercent;
    HGLOBAL hUserSegment;
    HGLOBAL hGDISegment;
};
BOOL SystemHeapInfo(SYSHEAPINFO* info);
