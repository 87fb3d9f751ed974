/*
 * Numeric resource ids for the program icon, the menu images and the controls of two dialogs.
 */
#pragma once
// Resource ids of Vavuduv.

#define IDI_VAVUDUV 1
// Menu images (16 x 16).
#define IDI_IMG_VARNIX 11
#define IDI_IMG_INSTWATCH 12
#define IDI_IMG_WECKER 13
#define IDI_IMG_SETUP 14
#define IDI_IMG_ABOUT 15
#define IDI_IMG_ENDE 16

// Appointment manager.
#define IDD_TERMINE 100
// Each dialog's control ids follow its own dialog id (100 and 200), so the two ranges do not
// overlap.
#define IDC_T_LIST 101
#define IDC_T_DAY 102
#define IDC_T_TIME 103
#define IDC_T_TEXT 104
#define IDC_T_ADD 105
#define IDC_T_DEL 106

// Settings dialog.
#define IDD_SETUP 200
#define IDC_S_TAB 201
#define IDC_S_MENU 202
#define IDC_S_SHUTDOWN 203
#define IDC_S_FRAME 204
#define IDC_S_CAPTION_LABEL 205
#define IDC_S_CAPTION 206
#define IDC_S_STANDARD 207
#define IDC_S_UP 208
#define IDC_S_DOWN 209
#define IDC_S_NEW 210
#define IDC_S_DELETE 211
#define IDC_S_COMMAND_LABEL 212
#define IDC_S_BROWSE 213
#define IDC_S_COMMAND 214
#define IDC_S_HELP 215
#define IDC_S_INSERT 216
#define IDC_S_OPTIONS 217
#define IDC_S_ICONS 218
#define IDC_S_DESKTOP 219
#define IDC_S_LEFT 220
#define IDC_S_RIGHT 221
#define IDC_S_TERMINE 222
