; The per-user installer of the Windows program, built by build-dist with
; makensis. Given by -D: VERSION (the project's), STAGE (a folder holding
; Velmora.exe, LICENSE.txt and Velmora.installed), ICON and OUTFILE.
; No administrator rights: everything lands in the user's own folders and
; registry hive. The program itself writes nothing to the registry: the
; uninstall entry is the installer's, and starting at sign-in is a shortcut
; in the user's Startup folder.
; A 64-bit installer, as the program is: it runs where the program runs, and
; needs no 32-bit layer (WOW64) of the system.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINST "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
!define PUBLISHER "The Velmora developers"

Name "Velmora"
BrandingText "Velmora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Velmora"
; A new version goes where the last one is.
InstallDirRegKey HKCU "${UNINST}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "Velmora"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "Velmora ${VERSION} setup"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (c) 2026 the Velmora developers"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "Sections.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\Velmora.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
; The user's language where it is one of these, else the first.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

LangString ProgramSection ${LANG_ENGLISH} "Velmora"
LangString ProgramSection ${LANG_RUSSIAN} "Velmora"
LangString StartupSection ${LANG_ENGLISH} "Start Velmora when I sign in"
LangString StartupSection ${LANG_RUSSIAN} "Запускать Velmora при входе в систему"

Section "!$(ProgramSection)" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "${STAGE}\Velmora.exe"
  File "${STAGE}\LICENSE.txt"
  ; The mark of an installed copy: the program keeps its settings in
  ; %APPDATA%\Velmora, not beside itself, when this file is there.
  File "${STAGE}\Velmora.installed"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Velmora.lnk" "$INSTDIR\Velmora.exe"

  WriteRegStr HKCU "${UNINST}" "DisplayName" "Velmora"
  WriteRegStr HKCU "${UNINST}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINST}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegStr HKCU "${UNINST}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST}" "DisplayIcon" "$INSTDIR\Velmora.exe,0"
  WriteRegDWORD HKCU "${UNINST}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST}" "EstimatedSize" $0
SectionEnd

Section /o "$(StartupSection)" SecStartup
  CreateShortcut "$SMSTARTUP\Velmora.lnk" "$INSTDIR\Velmora.exe"
SectionEnd

; Unticked on a new install: the shortcut of an earlier one goes.
Section "-StartupOff"
  ${IfNot} ${SectionIsSelected} ${SecStartup}
    Delete "$SMSTARTUP\Velmora.lnk"
  ${EndIf}
SectionEnd

; "Start when I sign in" ticked when an earlier install set it up, or when
; the command line says /STARTUP (for a silent install: /S /STARTUP).
Function .onInit
  ${If} ${FileExists} "$SMSTARTUP\Velmora.lnk"
    !insertmacro SelectSection ${SecStartup}
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/STARTUP" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecStartup}
  ${EndIf}
FunctionEnd

; Everything the installer made, and nothing of the user's: the settings in
; %APPDATA%\Velmora stay, and the folder goes only when nothing else is in it.
Section "Uninstall"
  Delete "$SMSTARTUP\Velmora.lnk"
  Delete "$SMPROGRAMS\Velmora.lnk"
  Delete "$INSTDIR\Velmora.exe"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Velmora.installed"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  ; The user's programs folder, when this install made it and nothing else is in it.
  RMDir "$LOCALAPPDATA\Programs"
  DeleteRegKey HKCU "${UNINST}"
SectionEnd
