; Installer of the Windows build: per machine, under Program Files, with a
; Start-menu shortcut for the window and an uninstaller that removes exactly
; what was installed. It speaks Simplified Chinese and English: the user
; picks one at the start (the system's language is the default), and the
; uninstaller speaks the one picked. /S installs (and uninstalls) silently.
;
; Neither installs over nor removes a running program: Windows keeps its
; files locked, so a part of them would stay behind. They ask the user to
; close it; in silent mode they end with status 2 and change nothing. The
; uninstall entry is dropped only once every installed file is gone.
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
!include "MUI2.nsh"
!include "LogicLib.nsh"

!define PRODUCT "Locator Writer"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\LocatorWriter"
; The exit status of a run that was stopped, as NSIS's own "aborted by script".
!define STATUS_STOPPED 2

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright (C) 2026 Locator Writer developers. Apache License 2.0."

!define MUI_ICON "${__FILEDIR__}/../../resources/locator-writer.ico"
!define MUI_UNICON "${__FILEDIR__}/../../resources/locator-writer.ico"
!define MUI_ABORTWARNING
; The language picked at installation, read back by the uninstaller.
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Installer Language"
!define MUI_LANGDLL_WINDOWTITLE "${PRODUCT} / 网位仪写码软件"
!define MUI_LANGDLL_INFO "Please select a language.$\r$\n请选择安装语言。"

!insertmacro MUI_PAGE_LICENSE "${STAGE_DIR}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

; The first language is the default when the system's is neither.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "SimpChinese"

LangString ProgramRunning ${LANG_ENGLISH} "Locator Writer is running (the window, or locator-cli in a \
command prompt).$\r$\n$\r$\nClose it, then press Retry."
LangString ProgramRunning ${LANG_SIMPCHINESE} "网位仪写码软件正在运行（窗口，或命令提示符中的 \
locator-cli）。$\r$\n$\r$\n请先关闭它，再按“重试”。"
LangString FilesRemain ${LANG_ENGLISH} "Some files of Locator Writer could not be removed: a program \
in $INSTDIR is probably running.$\r$\n$\r$\nClose it and uninstall again; Locator Writer stays \
listed under Apps until then."
LangString FilesRemain ${LANG_SIMPCHINESE} "网位仪写码软件的部分文件无法删除：$INSTDIR 中的程序可能仍在运行。\
$\r$\n$\r$\n请关闭它后再次卸载；在此之前，“应用”列表中仍保留本软件。"
LangString OtherInstallation ${LANG_ENGLISH} "This uninstaller belongs to the installation in $R0, \
not to $INSTDIR: nothing was removed. Uninstall Locator Writer from Settings → Apps, or with the \
uninstall.exe in $R0."
LangString OtherInstallation ${LANG_SIMPCHINESE} "此卸载程序属于安装在 $R0 中的软件，而不是 $INSTDIR：\
未删除任何文件。请在“设置 → 应用”中卸载网位仪写码软件，或运行 $R0 中的 uninstall.exe。"
LangString ShortcutName ${LANG_ENGLISH} "${PRODUCT}"
LangString ShortcutName ${LANG_SIMPCHINESE} "网位仪写码软件"

; Windows refuses to open a running program's file for writing, so a
; program whose file cannot be opened so is running. Sets $R0 to 1 then.
!macro PROGRAM_CHECKS un
Function ${un}isRunning ; $R1: the program's file
  StrCpy $R0 0
  ${If} ${FileExists} $R1
    ClearErrors
    FileOpen $R2 $R1 a
    ${If} ${Errors}
      StrCpy $R0 1
    ${Else}
      FileClose $R2
    ${EndIf}
  ${EndIf}
FunctionEnd

; Returns once neither program runs; otherwise asks the user to close them,
; and ends the run when the user cancels (or at once in silent mode).
Function ${un}waitForProgramsClosed
  check:
    StrCpy $R1 "$INSTDIR\locator-writer.exe"
    Call ${un}isRunning
    StrCmp $R0 1 running
    StrCpy $R1 "$INSTDIR\locator-cli.exe"
    Call ${un}isRunning
    StrCmp $R0 1 running
    Return
  running:
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(ProgramRunning)" /SD IDCANCEL IDRETRY check
    SetErrorLevel ${STATUS_STOPPED}
    Quit
FunctionEnd
!macroend
!insertmacro PROGRAM_CHECKS ""
!insertmacro PROGRAM_CHECKS "un."

Function .onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_LANGDLL_DISPLAY
FunctionEnd

Function un.onInit
  SetShellVarContext all
  SetRegView 64
  !insertmacro MUI_UNGETLANGUAGE
  ; A copy of the uninstaller started elsewhere would find nothing to delete
  ; there and then drop the entry of the real installation.
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
  ${AndIf} $R0 != $INSTDIR
    MessageBox MB_OK|MB_ICONSTOP "$(OtherInstallation)" /SD IDOK
    SetErrorLevel ${STATUS_STOPPED}
    Quit
  ${EndIf}
  Call un.waitForProgramsClosed
FunctionEnd

Section "Install"
  ; An update over a running program would leave old and new files mixed.
  Call waitForProgramsClosed
  SetOutPath "$INSTDIR"
  !include "${FILE_LISTS}\install-files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  SetOutPath "$INSTDIR"
  ; Made in the other language by an earlier installation.
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\网位仪写码软件.lnk"
  CreateShortCut "$SMPROGRAMS\$(ShortcutName).lnk" "$INSTDIR\locator-writer.exe" "" "$INSTDIR\locator-writer.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Locator Writer developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\locator-writer.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Also in silent mode, which shows no page that would save it.
  WriteRegStr ${MUI_LANGDLL_REGISTRY_ROOT} "${MUI_LANGDLL_REGISTRY_KEY}" "${MUI_LANGDLL_REGISTRY_VALUENAME}" $LANGUAGE
SectionEnd

Section "Uninstall"
  ; The window may have been started while the confirmation page was shown.
  Call un.waitForProgramsClosed
  ClearErrors
  !include "${FILE_LISTS}\uninstall-files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
    ; Keep the entry and the shortcut: they are the user's way to finish.
    MessageBox MB_OK|MB_ICONSTOP "$(FilesRemain)" /SD IDOK
    SetErrorLevel ${STATUS_STOPPED}
    Abort
  ${EndIf}
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\网位仪写码软件.lnk"
  ; Folders go only when empty: nothing a user put there is removed.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
