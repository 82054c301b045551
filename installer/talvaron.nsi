; The per-user installer of Talvaron: the program folder goes to the user's local application data
; (so the settings the program keeps next to its executable are writable without elevation), with
; a Start-menu shortcut, an optional start with Windows and an uninstaller registered for the
; user. Built by the Windows build, which passes:
;   VERSION          the program's version
;   OUTFILE          the installer to write
;   INSTALL_FILES    File lines of the program folder
;   UNINSTALL_FILES  Delete/RMDir lines of the same files
;   ICON             the program icon
;   TEXTS            the installer's texts in the program's four languages and its choice of
;                    language, made from the program's language tables
; The installer and the uninstaller speak the language the program itself would show: the one stored
; in the program folder's config.ini, else the one of the Windows user language.
; Silent use: Talvaron-Setup.exe /S [/D=folder]; Uninstall.exe /S [/REMOVECONFIG].

; A 64-bit installer for the 64-bit program (Wine's wine64 runs it without a 32-bit Wine).
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define PRODUCT "Talvaron"
!define PRODUCT_TITLE "Talvaron Wireless Gaming Mouse"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Talvaron"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "${PRODUCT_TITLE}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${PRODUCT}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\Talvaron.exe"
; The program starts in the notification area: the finish page says where to find it.
!define MUI_FINISHPAGE_TEXT "$(MUI_TEXT_FINISH_INFO_TEXT)$\r$\n$\r$\n$(TextWaitsInTray)"
!define MUI_FINISHPAGE_TEXT_LARGE
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; English first: the language of a user whose language is none of these.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "TradChinese"
!insertmacro MUI_LANGUAGE "Russian"
!include "${TEXTS}"

; Sets $LANGUAGE as the program chooses its language table: the Windows user language, unless the
; program folder's config.ini stores a language.
!macro ChooseLanguage UN
  System::Call 'kernel32::GetUserDefaultLangID() i .r0'
  IntOp $0 $0 & 0xFFFF
  ClearErrors
  ReadINIStr $1 "$INSTDIR\config.ini" "Setting" "Language"
  ${If} ${Errors}
    StrCpy $1 ""
  ${EndIf}
  Call ${UN}TalvaronChooseLanguage
!macroend

; Ends a copy of the program that runs before its files are replaced or removed (a running
; executable cannot be written or deleted): the program's own "Destroy" hand-over asks the running
; copy to close and ends it by force when it does not; then this waits until the executable is free.
; When it stays in use (a copy that cannot be reached), the user is asked to close it; cancelling,
; or a silent run, stops without touching the files.
!macro EndRunningCopyFunction UN
Function ${UN}EndRunningCopy
  ${IfNot} ${FileExists} "$INSTDIR\Talvaron.exe"
    Return
  ${EndIf}
  again:
  ; Only when a copy runs: a copy started with "Destroy" reads (and so may create) config.ini.
  FindWindow $0 "TForm1" "${PRODUCT_TITLE}"
  ${If} $0 <> 0
    ExecWait '"$INSTDIR\Talvaron.exe" Destroy'
  ${EndIf}
  ; A copy ended by force lets go of its executable a moment after.
  StrCpy $1 0
  ${Do}
    ClearErrors
    FileOpen $2 "$INSTDIR\Talvaron.exe" a
    ${IfNot} ${Errors}
      FileClose $2
      Return
    ${EndIf}
    ${If} $1 >= 100
      ${ExitDo}
    ${EndIf}
    IntOp $1 $1 + 1
    Sleep 100
  ${Loop}
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(TextStillRunning)" /SD IDCANCEL IDRETRY again
  Abort
FunctionEnd
!macroend
!insertmacro EndRunningCopyFunction ""
!insertmacro EndRunningCopyFunction "un."

Function .onInit
  !insertmacro ChooseLanguage ""
FunctionEnd

Section "${PRODUCT}" SecProgram
  SectionIn RO
  SetShellVarContext current
  Call EndRunningCopy
  !include "${INSTALL_FILES}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Talvaron.exe" "" "$INSTDIR\Talvaron.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_TITLE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Talvaron.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "$(TextStartWithWindows)" SecAutostart
  ; Started hidden: the program waits in the tray.
  WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\Talvaron.exe" Hide'
SectionEnd

Section "-RemoveAutostartWhenNotChosen"
  ${IfNot} ${SectionIsSelected} ${SecAutostart}
    DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  ${EndIf}
SectionEnd

; ---- uninstaller

Section "un.${PRODUCT}" UnSecProgram
  SectionIn RO
  SetShellVarContext current
  Call un.EndRunningCopy
  !include "${UNINSTALL_FILES}"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; Off unless chosen (or /REMOVECONFIG): the profiles, macros and settings stay for a later install.
Section /o "un.$(TextRemoveSettings)" UnSecSettings
  RMDir /r "$INSTDIR\config"
  Delete "$INSTDIR\config.ini"
  Delete "$INSTDIR\currentDpi.ini"
SectionEnd

Section "-un.RemoveFolder"
  ; Only when empty: whatever else the user keeps there stays.
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  !insertmacro ChooseLanguage "un."
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/REMOVECONFIG" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UnSecSettings}
  ${EndIf}
FunctionEnd
