; The suite's files in the program directory, by the names the build gives them in
; its bin folder. The setup takes each one that exists there (a build may hold
; Varnix alone); the uninstaller removes every one of them.
;
; Program files are replaced on every upgrade. Settings files the programs write
; themselves are installed only where none exists yet, so an upgrade keeps them.
!macro VX_PROGRAM_FILES _action
  !insertmacro ${_action} "Varnix.exe"
  !insertmacro ${_action} "Vavuduv.exe"
  !insertmacro ${_action} "Zelvin.exe"
  !insertmacro ${_action} "EXCLUDES.LST"
  !insertmacro ${_action} "Varnix.htm"
  ; The update page is rewritten in place with the files' dates; the new
  ; version's page lists the new version's files.
  !insertmacro ${_action} "Aktuell.htm"
!macroend

; Shipped once, then owned by the user: Zelvin's options file (its options
; dialog records drives and keys in it).
!macro VX_SETTINGS_FILES _action
  !insertmacro ${_action} "Zelvin.INI"
!macroend

; The help pages by context number: a folder replaced whole on upgrade, so that
; a page the new version no longer has does not linger.
!define VX_HELP_DIR "Hilfe"

; What the user made in the program directory: kept by the uninstaller unless
; the user asks to remove it too. Settings files above belong here as well.
!macro VX_USER_FILES _action
  !insertmacro ${_action} "Varnix.LOG"
  !insertmacro ${_action} "Varnix.INI"
  !insertmacro ${_action} "Vavuduv.DEF"
  !insertmacro ${_action} "Wecker.DEF"
  !insertmacro ${_action} "*.VXP"
  !insertmacro ${_action} "*.VXR"
!macroend
; Backup copies, archived applications, system backups and the scanner's
; working directories.
!macro VX_USER_DIRS _action
  !insertmacro ${_action} "BACKUP"
  !insertmacro ${_action} "ARCHIV"
  !insertmacro ${_action} "SysSave"
  !insertmacro ${_action} "Scans"
  !insertmacro ${_action} "Drive"
  !insertmacro ${_action} "Copy"
  !insertmacro ${_action} "Save"
!macroend
