; Installer of the Windows build: per machine, under Program Files, with a
; Start-menu shortcut for the window and an uninstaller that removes exactly
; what was installed. /S installs (and uninstalls) silently.
;
; scripts/build-windows.sh passes:
;   VERSION      the tool's version, e.g. 1.0.0
;   STAGE_DIR    the folder the zip holds (programs, DLLs, plug-ins, texts)
;   FILE_LISTS   a folder holding install-files.nsh and uninstall-files.nsh,
;                generated from STAGE_DIR
;   OUT_FILE     the installer to write

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "x64.nsh"

!define PRODUCT "Locator Writer"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\LocatorWriter"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
Icon "${__FILEDIR__}/../../resources/locator-writer.ico"
UninstallIcon "${__FILEDIR__}/../../resources/locator-writer.ico"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 Locator Writer developers. Apache License 2.0."

LicenseData "${STAGE_DIR}/LICENSE.txt"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  !include "${FILE_LISTS}\install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\locator-writer.exe" "" "$INSTDIR\locator-writer.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Locator Writer developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\locator-writer.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  !include "${FILE_LISTS}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ; Folders go only when empty: nothing a user put there is removed.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
