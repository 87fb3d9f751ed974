; A setup that only writes an entry of the Control Panel's uninstall list, the
; way installers do, and leaves no program behind: the uninstall-list window's
; test runs it silently (/S) and treats the entry as a stale one.
!ifndef TARGET
  !define TARGET amd64-unicode
!endif
Target ${TARGET}
Name "Varnix Deinstallationstest"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall silent
InstallDir "$TEMP\VxDeinstTest"

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VxDeinstTest"

Section
  WriteRegStr HKLM "${KEY}" "DisplayName" "Varnix Deinstallationstest 1.0"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninst.exe"'
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "1.0"
  WriteRegStr HKLM "${KEY}" "Publisher" "Varnix-Tests"
  WriteRegExpandStr HKLM "${KEY}" "DisplayIcon" "%SystemRoot%\notepad.exe"
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegBin HKLM "${KEY}" "Kennung" DEADBEEF00
SectionEnd
