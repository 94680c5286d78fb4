; The Windows installer of Mirtal, built by makensis from the folder the
; portable zip is made of:
;   makensis -DVERSION=1.2.0.0 -DSTAGE=<folder> -DOUTFILE=<setup.exe> -DICON=<mirtal.ico> -DLICENSE=<LICENSE> mirtal.nsi
; Installs into Program Files for every user; the Start-menu shortcut starts
; the program in the user's Documents folder, where bd.txt is kept. The
; installer copies nothing into a profile: the program itself copies the
; starter word base (starter-base.txt beside it) into a working folder that
; has no bd.txt, for whichever user starts it. A bd.txt that is there is the
; user's: no install, upgrade or uninstall touches it.
; /S runs it silently, as it does the uninstaller.
; A 64-bit installer for a 64-bit program: Qt 6 has no 32-bit Windows.
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Mirtal"

Name "Mirtal"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Mirtal"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductName" "Mirtal"
VIAddVersionKey /LANG=1049 "FileDescription" "Mirtal: установка"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "Mirtal"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
; The program's licence first. The GPL asks for no consent to install, so
; the page only shows it, with a button to go on.
!define MUI_LICENSEPAGE_BUTTON "Далее >"
!define MUI_PAGE_HEADER_SUBTEXT "Mirtal распространяется на условиях GNU GPL версии 3 или более поздней."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Лицензия не требует согласия для установки. Нажмите «Далее»."
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  SetRegView 64
FunctionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Mirtal"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The shortcut belongs to the user who installs; its working folder is that
  ; user's Documents, so the word base lives with the user's texts.
  SetShellVarContext current
  SetOutPath "$DOCUMENTS"
  CreateShortcut "$SMPROGRAMS\Mirtal.lnk" "$INSTDIR\mirtal.exe" "" "$INSTDIR\mirtal.exe" 0
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Mirtal"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Mirtal"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\mirtal.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
SectionEnd

Section "Uninstall"
  ; The user's bd.txt stays: it is the user's, not the program's.
  SetShellVarContext current
  Delete "$SMPROGRAMS\Mirtal.lnk"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\imageformats"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\mirtal.exe"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\starter-base.txt"
  Delete "$INSTDIR\starter-base-notices.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
