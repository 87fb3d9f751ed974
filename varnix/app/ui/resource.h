/*
 * Numeric ids for the main window's page dialogs (120..126), its controls (1300..1374) and its two
 * menu commands (1380, 1381), built on the shell's ids included first.
 */
#pragma once
// Resource ids of the main window (mainwindow.cpp, main.rc); they keep their
// place in the shell's range (see varnix/shell/ui/resource.h).
#include "varnix/shell/ui/resource.h"

// Its pages are child dialogs.
#define IDD_MAIN_WELCOME 120
#define IDD_MAIN_FUNCTIONS 121
#define IDD_MAIN_SERVICES 122
#define IDD_MAIN_OPTIONS 123
#define IDD_MAIN_BACKUP 124
#define IDD_MAIN_UPDATE 125
#define IDD_MAIN_SCRIPTS 126

// Controls of the tab control and of the welcome and function pages. The six function buttons are
// addressed as IDC_MAIN_BUTTON0 plus an index, so no other id may take 1321..1325.
#define IDC_MAIN_TABS 1300
#define IDC_MAIN_WELCOME_TEXT 1301
#define IDC_MAIN_WELCOME_BESEN 1302
#define IDC_MAIN_WELCOME_HELP 1303
#define IDC_MAIN_SHOWWELCOME 1304
#define IDC_MAIN_FUNC_BESEN 1310
#define IDC_MAIN_FUNC_HELP 1311
#define IDC_MAIN_BUTTON0 1320  // function buttons 1320..1325
#define IDC_MAIN_SUBTABS 1330

// From here on, each page's controls fill their own block of ten. The options block already uses
// all of 1340..1349.
#define IDC_OPT_UNINSTALLVERB 1340
#define IDC_OPT_USAGEVERB 1341
#define IDC_OPT_AUTOSTART 1342
#define IDC_OPT_NOSETTINGS 1343
#define IDC_OPT_PATTERN 1344
#define IDC_OPT_TOUCHSOUND 1345
#define IDC_OPT_TALK 1346
#define IDC_OPT_ASSISTENT 1347
#define IDC_OPT_SAVEPOS 1348
#define IDC_OPT_DEFAULTS 1349

#define IDC_BAK_DOBACKUP 1350
#define IDC_BAK_PATH 1351
#define IDC_BAK_BROWSE 1352
#define IDC_BAK_ZIP 1353
#define IDC_BAK_ARCHLABEL 1354
#define IDC_BAK_ARCHPATH 1355
#define IDC_BAK_ARCHBROWSE 1356
#define IDC_BAK_DEFAULTS 1357

#define IDC_UPD_HOMEPAGE 1360
#define IDC_UPD_TEXT 1361

#define IDC_SCR_START 1370
#define IDC_SCR_EDIT 1371
#define IDC_SCR_NEW 1372
#define IDC_SCR_HELP 1373
#define IDC_SCR_TEXT 1374

#define IDM_MAIN_HELP 1380
#define IDM_MAIN_SETTINGS 1381
