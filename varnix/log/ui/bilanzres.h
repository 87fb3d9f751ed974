#pragma once
// Resource ids of the window "Bilanz" (bilanz.rc). The log windows share the
// range dialogs 200-299, controls 2000-2999; "Bilanz" keeps to 250-299 and
// 2500-2999. "&OK" is IDOK (Enter and Escape close the window).
#define IDD_BILANZ 250
#define IDC_BIL_TEXT 2500     // the explanation above the list
#define IDC_BIL_LIST 2501     // the report list of the drives and "Summen:"
#define IDC_BIL_DETAILS 2502  // "&Details..."
#define IDC_BIL_RESET 2503    // "&Bilanz löschen..."
