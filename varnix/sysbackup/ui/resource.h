#pragma once
// Resource ids of the system backup and start-up windows (sysbackup.rc):
// dialogs 1800-1849, controls 18000-18999.

// "System-Sicherung" (F_SysSave). "&Abbrechen" is IDCANCEL.
#define IDD_SYSSAVE 1800
#define IDC_SS_BACKUPS 18000     // "&Bisherige Sicherungen:"
#define IDC_SS_SAVE 18001        // "Jetzt &sichern..."
#define IDC_SS_DELETE 18002      // "&Löschen..."
#define IDC_SS_RESTORE 18003     // "&Wiederherstellen..."
#define IDC_SS_TEMP 18004        // "Temporäres &Verzeichnis für Wiederherstellung:"
#define IDC_SS_TEMPLABEL 18005
#define IDC_SS_FILES 18006       // "Zu sichernde &Dateien:"
#define IDC_SS_ADD 18007         // "&Hinzufügen..."
#define IDC_SS_REMOVE 18008      // "&Entfernen"

// "Bei Windows-Start automatisch gestartete Programme" (F_AutoStart). "&Fertig"
// is IDCANCEL.
#define IDD_AUTOSTART 1801
#define IDC_AS_LIST 18100        // the entries
#define IDC_AS_DELETE 18101      // "&Markierte Einträge löschen"
#define IDC_AS_FRAME 18102       // frame captioned with the WinStart.BAT path
#define IDC_AS_TEXT 18103        // WinStart.BAT's text
#define IDC_AS_SAVE 18104        // "&Sichern" / "Er&stellen"
#define IDC_AS_DELBAT 18105      // "&Löschen"
