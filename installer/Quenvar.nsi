; Quenvar-setup.exe: installs quenvar.exe, quenvar-cli.exe and the Explorer extension
; Dovrelle.dll for all users of the machine, registers the extension and records the
; program's folder for it; the uninstaller undoes all of that.
;
; The build passes the files and names in:
;   VERSION     the product version, for the uninstall entry and the version block
;   PROGRAM     quenvar.exe            CLI  quenvar-cli.exe
;   EXTENSION   Dovrelle.dll           OUTFILE  where Quenvar-setup.exe is written
;   ICON        the program's icon (optional)
;   LICENCES    the text of the licence page (installer/Licences.txt)
;   PACKAGE     the signed Explorer package Quenvar.msix (optional) and
;   ASSETS      the folder of its logos: with them Windows 11's context menu gets the
;               commands too, through the package registered with the installation
;               folder as its external location; without them only the classic menu
;               (Windows 10, and "Show more options" on Windows 11) has them
;
; Command line, besides NSIS's own /S (silent) and /D=folder (install folder, given last):
;   uninstall.exe /REMOVESETTINGS   also deletes the saved settings (kept otherwise)

Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Quenvar"
!define PUBLISHER "Tellbrook"
; The program's own key: its unnamed default value holds the program folder, which the
; Explorer extension reads; every other value there is a saved setting of the program.
!define PROGRAM_KEY "Software\Tellbrook\Quenvar"
!define PUBLISHER_KEY "Software\Tellbrook"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quenvar"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
!define PACKAGE_NAME "Tellbrook.Quenvar"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
; A reinstall offers the folder of the installation it replaces.
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "${PUBLISHER}"

!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC

; The licences of the libraries built into the programs.
!define MUI_LICENSEPAGE_TEXT_TOP "The programs contain these libraries, under their licences:"
!define MUI_LICENSEPAGE_BUTTON "&Next >"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Click Next to continue."
!insertmacro MUI_PAGE_LICENSE "${LICENCES}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

; The machine-wide parts (Program Files, HKEY_CLASSES_ROOT, the uninstall entry, the
; shortcut for all users) need an administrator; say so at once instead of failing halfway.
!macro RequireAdministrator
  SetShellVarContext all
  SetRegView 64
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "admin"
    MessageBox MB_ICONSTOP "${PRODUCT} is installed for all users and needs administrator rights." /SD IDOK
    SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro RequireAdministrator
FunctionEnd

Section "${PRODUCT}" SectionProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  File "/oname=quenvar.exe" "${PROGRAM}"
  File "/oname=quenvar-cli.exe" "${CLI}"
  File "/oname=Dovrelle.dll" "${EXTENSION}"
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortCut "${SHORTCUT}" "$INSTDIR\quenvar.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quenvar.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0

  ; Where the extension finds the program ("<folder>//quenvar.exe").
  WriteRegStr HKCU "${PROGRAM_KEY}" "" "$INSTDIR"

  ; The extension writes its own keys under HKEY_CLASSES_ROOT (DllRegisterServer). A
  ; failure leaves the program usable, so the installation goes on, but it is reported and
  ; the exit code says so.
  ClearErrors
  RegDLL "$INSTDIR\Dovrelle.dll"
  ${If} ${Errors}
    DetailPrint "Could not register the Explorer extension Dovrelle.dll."
    MessageBox MB_ICONEXCLAMATION "The Explorer command $\"Open Quenvar Here...$\" could not be registered." /SD IDOK
    SetErrorLevel 2
  ${EndIf}

!ifdef PACKAGE
  ; Windows 11's menu lists only commands that a registered package declares. The package
  ; holds the manifest alone; its logos and Dovrelle.dll are taken from this folder. The
  ; folder reaches PowerShell through the environment, so no character of it needs quoting.
  SetOutPath "$INSTDIR\Assets"
  File "${ASSETS}\*.png"
  SetOutPath "$INSTDIR"
  File "/oname=Quenvar.msix" "${PACKAGE}"
  System::Call 'Kernel32::SetEnvironmentVariable(t "QUENVAR_FOLDER", t "$INSTDIR")'
  nsExec::ExecToLog 'powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command "Add-AppxPackage -Path (Join-Path $$env:QUENVAR_FOLDER Quenvar.msix) -ExternalLocation $$env:QUENVAR_FOLDER"'
  Pop $0
  ${If} $0 != 0
    ; Windows before 10 version 2004 knows no such packages: the classic entries serve.
    DetailPrint "The Explorer package was not registered ($0); the classic context menu entries stay."
  ${EndIf}
!endif
SectionEnd

Section "-un.${PRODUCT}"
!ifdef PACKAGE
  nsExec::ExecToLog 'powershell.exe -NoProfile -NonInteractive -ExecutionPolicy Bypass -Command "Get-AppxPackage -Name ${PACKAGE_NAME} | Remove-AppxPackage"'
  Pop $0
  Delete "$INSTDIR\Quenvar.msix"
  Delete "$INSTDIR\Assets\*.png"
  RMDir "$INSTDIR\Assets"
!endif

  ClearErrors
  UnRegDLL "$INSTDIR\Dovrelle.dll"
  ${If} ${Errors}
    DetailPrint "Could not unregister the Explorer extension Dovrelle.dll."
  ${EndIf}

  ; Explorer may still hold the extension: then it goes at the next restart.
  Delete /REBOOTOK "$INSTDIR\Dovrelle.dll"
  Delete "$INSTDIR\quenvar.exe"
  Delete "$INSTDIR\quenvar-cli.exe"
  Delete "$INSTDIR\${UNINSTALLER}"
  ; Only when empty: files the user put there stay.
  RMDir /REBOOTOK "$INSTDIR"

  Delete "${SHORTCUT}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"

  ; The program folder goes with the program, unless it names another installation.
  ReadRegStr $0 HKCU "${PROGRAM_KEY}" ""
  ${If} $0 == $INSTDIR
    DeleteRegValue HKCU "${PROGRAM_KEY}" ""
  ${EndIf}
  DeleteRegKey /ifempty HKCU "${PROGRAM_KEY}"
  DeleteRegKey /ifempty HKCU "${PUBLISHER_KEY}"
SectionEnd

; Off unless chosen on the components page or with /REMOVESETTINGS.
Section /o "un.Saved settings" SectionSettings
  DeleteRegKey HKCU "${PROGRAM_KEY}"
  DeleteRegKey /ifempty HKCU "${PUBLISHER_KEY}"
SectionEnd

Function un.onInit
  !insertmacro RequireAdministrator
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SectionSettings}
  ${EndIf}
FunctionEnd
