#pragma once
// Resource ids of the application windows (apps.rc): dialogs 500-599, controls
// 5000-5999.

// "Anwendung auswählen" (F_SelectApp). "&Weiter  >>" is IDOK (Enter),
// "&Abbrechen" IDCANCEL (Escape).
#define IDD_SELECTAPP 500
#define IDC_SA_TREE 5000
#define IDC_SA_PATHLABEL 5001
#define IDC_SA_PATH 5002        // the chosen path
#define IDC_SA_FRAME 5003       // "Gewähltes Verzeichnis:"
#define IDC_SA_DIRINFO 5004     // "Verzeichnis-Informationen..."
#define IDC_SA_FILES 5005       // the files of the chosen path's directory
#define IDC_SA_FILEINFO 5006    // "Datei-&Info..."
#define IDC_SA_ONLYFILE 5007    // "&Nur diese Datei löschen!"
#define IDC_SA_DELRESULT 5008   // "Eintrag &löschen..."
#define IDC_SA_BROWSE 5009      // "&Durchsuchen..."
#define IDC_SA_FOLDER 5010      // "&Verzeichnis..."

// "Anwendung verschieben" (F_MoveDest). "&Verschieben" is IDOK (Enter),
// "&Abbrechen" IDCANCEL (Escape).
#define IDD_MOVEDEST 501
#define IDC_MD_SOURCE 5020  // the directory to move, shortened
#define IDC_MD_DEST 5021    // "&Zielverzeichnis:"
#define IDC_MD_BROWSE 5022  // "&Durchsuchen..."
