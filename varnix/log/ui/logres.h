#pragma once
// Resource ids of the log and undo window (dialogs 200-249, controls 2000-2499;
// the balance window of this subsystem uses 250-299 / 2500-2999).
#define IDD_UNDO 200

#define IDC_UNDO_LISTFRAME 2000
#define IDC_UNDO_BYDATE 2001
#define IDC_UNDO_BYSESSION 2002
#define IDC_UNDO_BYTYPE 2003
#define IDC_UNDO_SEARCH 2004
#define IDC_UNDO_TREE 2005
#define IDC_UNDO_DETAIL 2006
#define IDC_UNDO_DELETE 2007
#define IDC_UNDO_RESTORE 2008
#define IDC_UNDO_PRINT 2009
