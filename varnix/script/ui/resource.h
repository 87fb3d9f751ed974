#pragma once
// Resource ids of the script windows (script.rc): dialogs 600-649, menus and
// accelerators 650-699, controls and commands 6000-6999.

// "Varnix Skript-Editor".
#define IDD_SCRIPT_EDITOR 600
#define IDR_SE_MENU 650
#define IDR_SE_ACCEL 651
#define IDC_SE_TEXT 6000
#define IDC_SE_CMDFRAME 6001
#define IDC_SE_COMMANDS 6002
#define IDC_SE_PHFRAME 6003
#define IDC_SE_PLACEHOLDERS 6004
#define IDC_SE_STATUS 6005
// Menu commands.
#define IDM_SE_NEW 6100
#define IDM_SE_LOAD 6101
#define IDM_SE_SAVE 6102
#define IDM_SE_SAVEAS 6103
#define IDM_SE_EXIT 6104
#define IDM_SE_INSERTCMD 6110
#define IDM_SE_INSERTPH 6111
#define IDM_SE_RUN 6120
#define IDM_SE_STEP 6121
#define IDM_SE_HELP 6130
#define IDM_SE_COMMANDHELP 6131
