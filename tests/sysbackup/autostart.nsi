; A setup that makes its program start with Windows the two usual ways: a Run
; value under HKEY_LOCAL_MACHINE and a shortcut in the user's start-up folder.
; The start-up manager's test runs it silently (/S) and takes both entries over.
!ifndef TARGET
  !define TARGET amd64-unicode
!endif
Target ${TARGET}
Name "Varnix Autostarttest"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
InstallDir "$TEMP\VxAutostart"

Section
  SetOutPath "$INSTDIR"
  FileOpen $0 "$INSTDIR\VxAuto.ini" w
  FileWrite $0 "[VxAuto]$\r$\nStart=1$\r$\n"
  FileClose $0
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Run" "VxAutostart" '"$WINDIR\notepad.exe" /p "$INSTDIR\VxAuto.ini"'
  CreateShortCut "$SMSTARTUP\VxAutostart.lnk" "$WINDIR\notepad.exe" '"$INSTDIR\VxAuto.ini"'
SectionEnd
