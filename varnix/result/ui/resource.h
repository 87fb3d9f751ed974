#pragma once
// Resource ids of the result window (result range: dialogs 300-399, controls
// 3000-3999).
#define IDD_RESULT 300

#define IDC_RES_TYPES 3000
#define IDC_RES_ENTRIES 3001
#define IDC_RES_INFOFRAME 3002
#define IDC_RES_INFOICON 3003
#define IDC_RES_INFOLABEL 3004
#define IDC_RES_SAMPLE 3005
#define IDC_RES_TOOLBAR 3006
#define IDC_RES_STATUS 3007
#define IDC_RES_HINT 3008

// Toolbar buttons.
#define IDC_RES_INFO 3100
#define IDC_RES_VIEW 3101
#define IDC_RES_MARKMENU 3102
#define IDC_RES_MARKNONE 3103
#define IDC_RES_OPTIONS 3104
#define IDC_RES_COPYMENU 3105
#define IDC_RES_DIRINFO 3106

// "Markieren..." menu: the listed kind, then every kind.
#define IDM_RES_KIND_MARK 3200
#define IDM_RES_KIND_UNMARK 3201
#define IDM_RES_KIND_GREEN 3202
#define IDM_RES_KIND_GREENYELLOW 3203
#define IDM_RES_ALL_MARK 3204
#define IDM_RES_ALL_UNMARK 3205
#define IDM_RES_ALL_GREEN 3206
#define IDM_RES_ALL_GREENYELLOW 3207

// Filter menu ("Einstellungen"); the bit is the id's distance from the first.
#define IDM_RES_FILTER_SIZE 3300
#define IDM_RES_FILTER_DATE 3301
#define IDM_RES_FILTER_VERSION 3302
#define IDM_RES_FILTER_REMOVABLE 3303
#define IDM_RES_FILTER_TMP 3304
#define IDM_RES_FONT_TOGGLE 3310

// "Kopieren..." menu.
#define IDM_RES_CLIPBOARD 3400
#define IDM_RES_SAVE 3401
