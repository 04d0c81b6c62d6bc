// Ids of the test resource script.
#pragma once

#define IDS_HELLO 1
#define IDS_QUOTE 2
#define IDD_ALL 100
#define IDM_MAIN 200
#define IDI_SQUARE 300
#define IDB_CHECKER 301

#define IDC_LABEL 1001
#define IDC_NAME 1002
#define IDC_GROUP 1003
#define IDC_RADIO1 1004
#define IDC_RADIO2 1005
#define IDC_CHECK 1006
#define IDC_STATE3 1007
#define IDC_LIST 1008
#define IDC_COMBO 1009
#define IDC_SCROLL 1010
#define IDC_PICTURE 1011
#define IDC_FRAME 1012
#define IDC_CUSTOM 1013

// Menu ids kept as enumerators, as the editor's command ids are.
enum : unsigned short {
    IDM_TEST_OPEN = 101,  // the first item of IDM_MAIN
    IDM_TEST_EXIT = 100 + 2,
};
