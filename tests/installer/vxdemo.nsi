; A small setup of our own that installs a test application the way real
; setups do, for the end-to-end removal test. Built with Debian's makensis:
;   makensis -DTARGET=amd64-unicode -DSRC=<dir with the four programs> -DOUT=<setup.exe> vxdemo.nsi
; and run silently under Wine: <setup.exe> /S
;
; What it leaves behind (everything the removal must find, and one thing it must keep):
;   $PROGRAMFILES64\VxDemo\       VxDemo.exe, VxPriv.dll (private), VxDemo.ini, Uninstall.exe
;   $SYSDIR\VxDemoSys.dll         imported only by VxDemo.exe
;   $SYSDIR\VxShared.dll          imported by VxDemo.exe and by VxOther.exe
;   $PROGRAMFILES64\VxOther\      VxOther.exe (another program: keeps VxShared.dll)
;   Start menu folder "VxDemo" with two shortcuts, one desktop shortcut
;   $WINDIR\VxDemo.ini            INI file named after the program
;   WIN.INI section [VxDemo]      Pfad=<install dir>
;   HKLM\Software\VxDemo, HKCU\Software\VxDemo   values naming the install dir
;   HKLM\...\Uninstall\VxDemo     uninstall entry
;   .vxd1 -> VxDemo.Dokument      file-type association with shell\open\command
; The stub is chosen by TARGET (amd64-unicode: a 64-bit setup, which 64-bit
; Wine runs without the 32-bit packages).
!ifdef TARGET
  Target ${TARGET}
!else
  Unicode true
!endif
!ifndef SRC
  !error "SRC (folder of VxDemo.exe, VxPriv.dll, VxDemoSys.dll, VxShared.dll, VxOther.exe) missing"
!endif
!ifndef OUT
  !define OUT "VxDemoSetup.exe"
!endif

Name "VxDemo"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\VxDemo"
RequestExecutionLevel admin
SilentInstall silent
ShowInstDetails nevershow

!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VxDemo"

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${SRC}\VxDemo.exe"
  File "${SRC}\VxPriv.dll"
  WriteINIStr "$INSTDIR\VxDemo.ini" "Einstellungen" "Daten" "$INSTDIR\Daten"

  SetOutPath "$SYSDIR"
  File "${SRC}\VxDemoSys.dll"
  File "${SRC}\VxShared.dll"

  SetOutPath "$PROGRAMFILES64\VxOther"
  File "${SRC}\VxOther.exe"

  CreateDirectory "$SMPROGRAMS\VxDemo"
  CreateShortCut "$SMPROGRAMS\VxDemo\VxDemo.lnk" "$INSTDIR\VxDemo.exe" "" "$INSTDIR\VxDemo.exe" 0
  CreateShortCut "$SMPROGRAMS\VxDemo\VxDemo entfernen.lnk" "$INSTDIR\Uninstall.exe"
  CreateShortCut "$DESKTOP\VxDemo.lnk" "$INSTDIR\VxDemo.exe"

  WriteINIStr "$WINDIR\VxDemo.ini" "VxDemo" "Verzeichnis" "$INSTDIR"
  WriteINIStr "$WINDIR\win.ini" "VxDemo" "Pfad" "$INSTDIR"

  WriteRegStr HKLM "Software\VxDemo" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "Software\VxDemo" "Version" "1.0"
  WriteRegStr HKCU "Software\VxDemo" "LetzteDatei" "$INSTDIR\Beispiel.vxd1"

  WriteRegStr HKCR ".vxd1" "" "VxDemo.Dokument"
  WriteRegStr HKCR "VxDemo.Dokument" "" "VxDemo-Dokument"
  WriteRegStr HKCR "VxDemo.Dokument\shell\open\command" "" '"$INSTDIR\VxDemo.exe" "%1"'

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "VxDemo"
  WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
SectionEnd

Section "Uninstall"
  RMDir /r "$INSTDIR"
SectionEnd
