#pragma once
// Resource ids of the progress window, the deletion confirmation and the text
// viewer (windows16.rc): dialogs 110-129, controls 1100-1299. The strings share
// one string-table block (1200-1215) so that no other .rc can collide with it.

// Animation clips, resource type "AVI".
#define IDR_ANIM_SEARCH 101  // animation 0: magnifying glass over a page
#define IDR_ANIM_BROOM 100   // animation 1: broom

#define IDD_PROGRESS 110
#define IDC_PROG_FRAME 1100   // sunken frame around the animation
#define IDC_PROG_STEPS 1101   // list view with a check box per step
#define IDC_PROG_TITLE 1102
#define IDC_PROG_BAR 1103
#define IDC_PROG_STATUS 1104  // status bar: panels Func, Hits, Dest
#define IDC_PROG_ANIMHOLDER 1105  // transparent frame that holds the animation
#define IDC_PROG_ANIM 1106        // the animation control inside it
// "&Abbrechen" is IDCANCEL, so that Escape presses it.

#define IDD_ASKDEL 111
#define IDC_ASKDEL_ICON 1120
#define IDC_ASKDEL_MESSAGE 1121
#define IDC_ASKDEL_LABEL 1122
#define IDC_ASKDEL_SESSION 1123
#define IDC_ASKDEL_BACKUP 1124
#define IDC_ASKDEL_SETTINGS 1125  // "&Grundeinstellungen...", hidden
// "&Löschen!" is IDOK (default button), "&Abbrechen" IDCANCEL.

#define IDD_TEXTVIEW 112
#define IDC_TEXTVIEW_TEXT 1140
// "Schließen" is IDCANCEL.

#define IDS_PROGRESS_DEFAULT_CAPTION 1200
#define IDS_PROGRESS_STOP_TIP 1201
#define IDS_PROGRESS_FUNC_TIP 1202
#define IDS_PROGRESS_HITS_TIP 1203
#define IDS_PROGRESS_DEST_TIP 1204
#define IDS_TEXTVIEW_FILE 1205
#define IDS_TEXTVIEW_SECTION 1206
#define IDS_TEXTVIEW_CLOSE_TIP 1207
