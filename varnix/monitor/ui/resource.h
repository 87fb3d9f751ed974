#pragma once
// Resource ids of the installation monitor's windows (monitor.rc): dialogs
// 700-799, controls 7000-7999.

// "Installations-Überwachung": "&Start" is IDOK, "&Abbrechen" IDCANCEL.
#define IDD_MONITOR 700
#define IDC_MON_TEXT 7000
#define IDC_MON_FRAME 7001
#define IDC_MON_STEP1 7002
#define IDC_MON_STEP2 7003
#define IDC_MON_TITLELABEL 7004
#define IDC_MON_TITLE 7005
#define IDC_MON_DATELABEL 7006
#define IDC_MON_DATE 7007

// "Prüfung läuft": "&Abbrechen" is IDCANCEL. The scanner writes into the
// status and progress fields itself.
#define IDD_MONITOR_PROGRESS 701
#define IDC_MP_TITLELABEL 7010
#define IDC_MP_TITLE 7011
#define IDC_MP_STATUS 7012
#define IDC_MP_PROGRESS 7013
