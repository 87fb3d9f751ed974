; Setup of the Varnix suite: Varnix, the companion Vavuduv, the scanner Zelvin
; and their data in one program directory, the Start-menu folder, an optional
; desktop shortcut, the entry of the uninstall list and the uninstaller.
;
; Built by tools/package:
;   makensis -DTARGET=amd64-unicode -DBIN=<build>/bin -DOUTFILE=<setup.exe>
;            -DVERSION=1.0.0.0 packaging/varnix.nsi
; Command line of the setup:       /S (silent)  /D=<directory> (last, unquoted)
; Command line of the uninstaller: /S (silent)  /ALLES (remove the user's files too)

!ifndef TARGET
  !define TARGET amd64-unicode
!endif
Target ${TARGET}
!ifndef BIN
  !error "BIN (the build's bin folder) is not defined"
!endif
!ifndef OUTFILE
  !error "OUTFILE is not defined"
!endif
!ifndef VERSION
  !error "VERSION (four numbers, e.g. 1.0.0.0) is not defined"
!endif
!ifndef PUBLISHER
  !define PUBLISHER "Varnix"
!endif

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "nsDialogs.nsh"
!include "files.nsh"

!define PRODUCT "Varnix"
!define UNINSTALLER "Uninstall.exe"
; The entry of the uninstall list; the setup also reads its InstallLocation to
; find an installed version to upgrade.
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; The setup's own key: the Start-menu folder chosen at installation.
!define SETUP_KEY "Software\${PRODUCT}\Setup"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} - Installation"
UninstallCaption "${PRODUCT} - Deinstallation"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINST_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${PUBLISHER}"

Var StartMenuFolder
Var RemoveUserData      ; uninstaller: "1" when the user's files go too
Var RemoveUserDataBox
Var UnFinishText

!define MUI_ABORTWARNING
!define MUI_ICON "${NSISDIR}\Contrib\Graphics\Icons\modern-install.ico"
!define MUI_UNICON "${NSISDIR}\Contrib\Graphics\Icons\modern-uninstall.ico"

; ---- pages of the setup ---------------------------------------------------------
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_STARTMENUPAGE_DEFAULTFOLDER "${PRODUCT}"
!define MUI_STARTMENUPAGE_REGISTRY_ROOT HKLM
!define MUI_STARTMENUPAGE_REGISTRY_KEY "${SETUP_KEY}"
!define MUI_STARTMENUPAGE_REGISTRY_VALUENAME "Start Menu Folder"
!insertmacro MUI_PAGE_STARTMENU Application $StartMenuFolder
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Varnix.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Varnix jetzt starten"
!define MUI_FINISHPAGE_RUN_NOTCHECKED
!insertmacro MUI_PAGE_FINISH

; ---- pages of the uninstaller ----------------------------------------------------
!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.UserDataPage un.UserDataPageLeave
!insertmacro MUI_UNPAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "$UnFinishText"
!insertmacro MUI_UNPAGE_FINISH

!insertmacro MUI_LANGUAGE "German"

; ---- shared by setup and uninstaller ------------------------------------------------

; Both work for every user of the machine: programs in the program folder,
; shortcuts in the Start menu of all users (on Windows 95/98, which have none,
; the system gives the user's own).
!macro VX_INIT
  SetShellVarContext all
  SetRegView 64
!macroend

; A running program cannot be replaced or deleted: ask to end it first. A
; running executable refuses to be opened for writing. Silent runs end with an
; error instead of leaving the old program in place.
!macro VX_DEFINE_ENSURE_NOT_RUNNING _prefix
Function ${_prefix}EnsureNotRunning
  Exch $0  ; file name
  Push $1
  retry:
  ${If} ${FileExists} "$INSTDIR\$0"
    ClearErrors
    FileOpen $1 "$INSTDIR\$0" a
    ${If} ${Errors}
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
        "$0 läuft noch.$\r$\nBitte beenden Sie das Programm und wählen Sie dann Wiederholen." \
        /SD IDCANCEL IDRETRY retry
      SetErrorLevel 2
      Quit
    ${EndIf}
    FileClose $1
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro VX_DEFINE_ENSURE_NOT_RUNNING ""
!insertmacro VX_DEFINE_ENSURE_NOT_RUNNING "un."

!macro VX_ENSURE_NOT_RUNNING _prefix
  Push "Varnix.exe"
  Call ${_prefix}EnsureNotRunning
  Push "Vavuduv.exe"
  Call ${_prefix}EnsureNotRunning
  Push "Zelvin.exe"
  Call ${_prefix}EnsureNotRunning
!macroend

!macro VX_REMOVE_SHORTCUTS _folder
  Delete "$SMPROGRAMS\${_folder}\Varnix.lnk"
  Delete "$SMPROGRAMS\${_folder}\Vavuduv.lnk"
  Delete "$SMPROGRAMS\${_folder}\Varnix-Hilfe.lnk"
  Delete "$SMPROGRAMS\${_folder}\Varnix deinstallieren.lnk"
  RMDir "$SMPROGRAMS\${_folder}"
!macroend

; ---- installation ------------------------------------------------------------------

Function .onInit
  !insertmacro VX_INIT
FunctionEnd

!macro VX_INSTALL_FILE _name
  !if /FileExists "${BIN}/${_name}"
    File "${BIN}/${_name}"
  !endif
!macroend

Section "Varnix (Programme und Hilfe)" SecProgram
  SectionIn RO
  !insertmacro VX_ENSURE_NOT_RUNNING ""
  SetOutPath "$INSTDIR"
  SetOverwrite on
  !insertmacro VX_PROGRAM_FILES VX_INSTALL_FILE
  SetOverwrite off
  !insertmacro VX_SETTINGS_FILES VX_INSTALL_FILE
  SetOverwrite on
  !if /FileExists "${BIN}/${VX_HELP_DIR}/*.*"
    RMDir /r "$INSTDIR\${VX_HELP_DIR}"
    SetOutPath "$INSTDIR\${VX_HELP_DIR}"
    File "${BIN}/${VX_HELP_DIR}/*.*"
    SetOutPath "$INSTDIR"
  !endif
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  ; An upgrade into another Start-menu folder takes the old shortcuts away.
  ReadRegStr $0 HKLM "${SETUP_KEY}" "Start Menu Folder"
  ${If} $0 != ""
  ${AndIf} $0 != $StartMenuFolder
    !insertmacro VX_REMOVE_SHORTCUTS $0
  ${EndIf}
  !insertmacro MUI_STARTMENU_WRITE_BEGIN Application
    CreateDirectory "$SMPROGRAMS\$StartMenuFolder"
    CreateShortcut "$SMPROGRAMS\$StartMenuFolder\Varnix.lnk" "$INSTDIR\Varnix.exe" \
      "" "$INSTDIR\Varnix.exe" 0 SW_SHOWNORMAL "" "Systempflege mit Varnix"
    ; The companion comes with the full build only (also an upgrade by a build
    ; without it keeps the one installed before).
    ${If} ${FileExists} "$INSTDIR\Vavuduv.exe"
      CreateShortcut "$SMPROGRAMS\$StartMenuFolder\Vavuduv.lnk" "$INSTDIR\Vavuduv.exe" \
        "" "$INSTDIR\Vavuduv.exe" 0 SW_SHOWNORMAL "" "VavuduvVarnix im Infobereich der Taskleiste"
    ${EndIf}
    ${If} ${FileExists} "$INSTDIR\${VX_HELP_DIR}\index.htm"
      CreateShortcut "$SMPROGRAMS\$StartMenuFolder\Varnix-Hilfe.lnk" \
        "$INSTDIR\${VX_HELP_DIR}\index.htm" "" "" 0 SW_SHOWNORMAL "" "Hilfe zu Varnix"
    ${EndIf}
    CreateShortcut "$SMPROGRAMS\$StartMenuFolder\Varnix deinstallieren.lnk" \
      "$INSTDIR\${UNINSTALLER}"
  !insertmacro MUI_STARTMENU_WRITE_END

  ; The entry of the uninstall list. The estimated size counts what the setup
  ; installs (in KB), not what the user's backups will grow to.
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\Varnix.exe,0"
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  SectionGetSize ${SecProgram} $0
  IntOp $0 $0 + 100  ; the uninstaller
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

Section "Verknüpfung auf dem Desktop" SecDesktop
  CreateShortcut "$DESKTOP\Varnix.lnk" "$INSTDIR\Varnix.exe" \
    "" "$INSTDIR\Varnix.exe" 0 SW_SHOWNORMAL "" "Systempflege mit Varnix"
SectionEnd

; Unticked on an upgrade: the shortcut of the earlier installation goes.
Section "-DesktopOff"
  ${IfNot} ${SectionIsSelected} ${SecDesktop}
    Delete "$DESKTOP\Varnix.lnk"
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} \
    "Varnix mit VavuduvVarnix, dem Installations-Scanner und der Hilfe; Startmenü-Ordner."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDesktop} "Eine Verknüpfung zu Varnix auf dem Desktop."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; ---- uninstallation ---------------------------------------------------------------

Function un.onInit
  !insertmacro VX_INIT
  StrCpy $RemoveUserData "0"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/ALLES" $1
  ${IfNot} ${Errors}
    StrCpy $RemoveUserData "1"
  ${EndIf}
FunctionEnd

; Says what stays and offers the box to remove it too.
Function un.UserDataPage
  !insertmacro MUI_HEADER_TEXT "Ihre eigenen Dateien" "Was nach der Deinstallation erhalten bleibt"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 96u "Die Deinstallation entfernt die Programme, die Hilfe und die \
Verknüpfungen.$\r$\n$\r$\nIhre eigenen Dateien im Programmverzeichnis bleiben erhalten: das \
Aktionsprotokoll Varnix.LOG, die Sicherheitskopien (BACKUP) und archivierten Anwendungen \
(ARCHIV), die Systemsicherungen (SysSave), die Einstellungen (Varnix.INI, Zelvin.INI, \
Vavuduv.DEF, Wecker.DEF), Skripts (*.VXP), gespeicherte Ergebnisse (*.VXR) und die Daten der \
Installationsüberwachung.$\r$\n$\r$\n$INSTDIR"
  Pop $0
  ${NSD_CreateCheckbox} 0 104u 100% 24u "Auch diese Dateien entfernen (gelöschte Dateien können \
danach nicht mehr wiederhergestellt werden)"
  Pop $RemoveUserDataBox
  ${If} $RemoveUserData == "1"
    ${NSD_Check} $RemoveUserDataBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function un.UserDataPageLeave
  ${NSD_GetState} $RemoveUserDataBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $RemoveUserData "1"
  ${Else}
    StrCpy $RemoveUserData "0"
  ${EndIf}
FunctionEnd

!macro VX_DELETE_FILE _name
  Delete "$INSTDIR\${_name}"
!macroend
!macro VX_DELETE_DIR _name
  RMDir /r "$INSTDIR\${_name}"
!macroend

; Removes a folder verb that Varnix registered for this program directory only.
!macro VX_REMOVE_VERB _verb _switch
  ReadRegStr $0 HKCR "Folder\Shell\${_verb}\command" ""
  ${If} $0 == "$INSTDIR\Varnix.EXE ${_switch} %1"
    DeleteRegKey HKCR "Folder\Shell\${_verb}"
  ${EndIf}
!macroend

Section "Uninstall"
  !insertmacro VX_ENSURE_NOT_RUNNING "un."
  ; Only the files the setup put there: the program directory may hold other
  ; things (never a recursive delete of $INSTDIR itself).
  !insertmacro VX_PROGRAM_FILES VX_DELETE_FILE
  RMDir /r "$INSTDIR\${VX_HELP_DIR}"
  Delete "$INSTDIR\${UNINSTALLER}"

  !insertmacro MUI_STARTMENU_GETFOLDER Application $StartMenuFolder
  !insertmacro VX_REMOVE_SHORTCUTS $StartMenuFolder
  Delete "$DESKTOP\Varnix.lnk"

  ; What Varnix itself hooked into the system for this directory: the two
  ; Explorer verbs and the companion's start-up shortcut of the current user.
  !insertmacro VX_REMOVE_VERB "Belegung" "/B"
  !insertmacro VX_REMOVE_VERB "Varnix" "/D"
  SetShellVarContext current
  Delete "$SMSTARTUP\VavuduvVarnix.Lnk"
  SetShellVarContext all

  ${If} $RemoveUserData == "1"
    !insertmacro VX_USER_FILES VX_DELETE_FILE
    !insertmacro VX_SETTINGS_FILES VX_DELETE_FILE
    !insertmacro VX_USER_DIRS VX_DELETE_DIR
  ${EndIf}
  RMDir "$INSTDIR"

  DeleteRegKey HKLM "${UNINST_KEY}"
  DeleteRegKey HKLM "${SETUP_KEY}"
  DeleteRegKey /ifempty HKLM "Software\${PRODUCT}"

  ${If} $RemoveUserData == "1"
    StrCpy $UnFinishText "Varnix wurde mit Ihren eigenen Dateien entfernt."
  ${ElseIf} ${FileExists} "$INSTDIR\*.*"
    StrCpy $UnFinishText "Varnix wurde entfernt.$\r$\n$\r$\nIhre eigenen Dateien (Protokoll, \
Sicherheitskopien, Einstellungen, Skripts, Ergebnisse) sind erhalten geblieben in:$\r$\n$INSTDIR"
  ${Else}
    StrCpy $UnFinishText "Varnix wurde vollständig entfernt."
  ${EndIf}
  DetailPrint $UnFinishText
SectionEnd
