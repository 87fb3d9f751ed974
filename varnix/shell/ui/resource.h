#pragma once
// Resource ids of the program shell's windows. Ranges per subsystem keep the
// .rc files of all subsystems apart (they are linked into one program):
//   shell 100-199 (dialogs) / 1000-1999 (controls; the main window in varnix/app/ui
//   keeps 120-139 / 1300-1399 of this range), log 200-299 / 2000-2999,
//   result 300-399 / 3000-3999, cleanup 400-499 / 4000-4999 (control ids may
//   repeat between dialogs). String-table ids are the program's own text numbers.
#define IDI_VARNIX 1

#define IDD_INPUTBOX 100
#define IDC_INPUT_PROMPT 1000
#define IDC_INPUT_TEXT 1001
