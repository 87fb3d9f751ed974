#pragma once
// Resource ids of the cleanup windows (cleanup.rc): dialogs 400-499, controls
// 4000-4999.

// "Dateitypen auswählen" (F_SelFileTypes). "&Weiter  >>" is IDOK (Enter),
// "&Abbrechen" IDCANCEL (Escape).
#define IDD_SELFILETYPES 400
#define IDC_SEL_TEMPLATE_LABEL 4000
#define IDC_SEL_TEMPLATE 4001      // combo box of the templates of the current kind
#define IDC_SEL_NEWTEMPLATE 4002
#define IDC_SEL_DELTEMPLATE 4003
#define IDC_SEL_TYPEFRAME 4010     // "Zu su&chende Dateitypen:"
#define IDC_SEL_CHECKLIST 4011     // the template's types
#define IDC_SEL_ADD 4012           // "<= &Hinzufügen"
#define IDC_SEL_REMOVE 4013        // "&Entfernen =>"
#define IDC_SEL_STDLABEL 4014
#define IDC_SEL_STDLIST 4015       // standard types and user types
#define IDC_SEL_NEWTYPEFRAME 4016  // "Neuer Typ:"
#define IDC_SEL_EXTLABEL 4017
#define IDC_SEL_EXT 4018
#define IDC_SEL_DESCRLABEL 4019
#define IDC_SEL_DESCR 4020
#define IDC_SEL_INSERTTYPE 4021    // "Typ e&insetzen" / "Typ &ändern"
#define IDC_SEL_DELTYPE 4022       // "T&yp entfernen"
#define IDC_SEL_EXFRAME 4030       // excluded drives and directories
#define IDC_SEL_EXLIST 4031
#define IDC_SEL_EXADD 4032         // "Hin&zufügen..."
#define IDC_SEL_EXREMOVE 4033      // "En&tfernen"

// "Software-Deinstallationsliste aufräumen" (F_CleanDeInst). "&Abbrechen" is
// IDCANCEL (Escape).
#define IDD_CLEANDEINST 410
#define IDC_DEINST_LIST 4100
#define IDC_DEINST_DELETE 4101  // "&Markierte Einträge löschen"
