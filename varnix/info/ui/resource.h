#pragma once
// Resource ids of the information windows (info.rc): dialogs 900-949, menus
// 950-999, controls 9000-9999.

// "Varnix Verzeichnis-Info" (F_FileSize). "&Schließen" is IDCANCEL (Escape).
#define IDD_FILESIZE 900
#define IDC_FS_DRIVE 9000      // drive list ("&Pfad:")
#define IDC_FS_DIRS 9001       // directory list
#define IDC_FS_SHOWN 9002      // the shown path ("&Dateien in:")
#define IDC_FS_SHOW 9003       // "&Anzeigen"
#define IDC_FS_SCAN 9004       // "&Unterverzeichnisse scannen"
#define IDC_FS_LEVELS 9005     // scroll bar "&Ebenen:"
#define IDC_FS_LEVELTEXT 9006  // its display ("Alle", 1 .. 20)
#define IDC_FS_LIST 9007       // the rows
#define IDC_FS_NFILES 9010     // "Anzahl Dateien:"
#define IDC_FS_TOTALFILES 9011 // "Dateien gesamt:"
#define IDC_FS_NDIRS 9012      // "Anzahl Verzeichnisse"
#define IDC_FS_BYTES 9013      // "Anzahl Bytes:"
#define IDC_FS_ALLOC 9014      // "Bytes belegt:"
#define IDC_FS_LOSS 9015       // "Verlust in Prozent:"

// Pop-up menu of a row.
#define IDM_FS_POPUP 950
#define IDM_FS_FILEINFO 9100
#define IDM_FS_DELFILE 9101
#define IDM_FS_UNINSTFILE 9102
#define IDM_FS_SHOWDIR 9103
#define IDM_FS_DELDIR 9104
#define IDM_FS_UNINSTDIR 9105

// "Datei-Info" (F_FileInfo). "&OK" is IDOK (Enter; Escape closes too).
#define IDD_FILEINFO 901
#define IDC_FI_PANEL 9200      // frame "Datei-Eigenschaften": the description
#define IDC_FI_ICONFRAME 9201  // frame "Symbole:"
#define IDC_FI_LARGE 9202      // 32 x 32 symbol
#define IDC_FI_SMALL 9203      // 16 x 16 symbol
#define IDC_FI_LIBFRAME 9204   // frame "Benötigte Bibliotheken:"
#define IDC_FI_LIBS 9205       // the library list
#define IDC_FI_MORE 9206       // "&Weitere Infos..."
#define IDC_FI_SHOW 9207       // show button ("&Ansicht" as designed)
