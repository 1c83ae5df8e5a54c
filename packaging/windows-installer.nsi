; The Windows x64 installer, built by scripts/package-windows with Debian's
; NSIS from the staged folder of the zip:
;   makensis -DVERSION=2.0.0 -DSTAGE=<folder of the zip's files> -DOUTFILE=<setup.exe> windows-installer.nsi
; It puts the VST3 where every host looks (Common Files\VST3), the Standalone
; and the renderer in Program Files\Ondrel, one Start-menu entry for all users,
; and an uninstaller that Windows lists under installed apps. /S installs and
; uninstalls silently. The uninstaller removes exactly the files installed here
; (and the VST3 folder only if this installer made it and it is empty again);
; the user's presets and preferences under %APPDATA%\QuilletAudio are never
; touched.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!define PRODUCT "Ondrel"
!define MAKER "Quillet Audio"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Ondrel"
!define VST3_FOLDER "$COMMONFILES\VST3"
!define VST3_BUNDLE "${VST3_FOLDER}\Ondrel.vst3"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; A 64-bit installer: $PROGRAMFILES and $COMMONFILES are the 64-bit folders.
InstallDir "$PROGRAMFILES\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${MAKER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GNU General Public License version 3"

!include "MUI2.nsh"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\INSTALL.txt"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetShellVarContext all
FunctionEnd

Section "Ondrel" main
    SectionIn RO

    ; Whether the VST3 folder is ours to remove again when empty.
    IfFileExists "${VST3_FOLDER}\*.*" vst3FolderThere
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "CreatedVST3Folder" 1
    vst3FolderThere:
    SetOutPath "${VST3_BUNDLE}\Contents\x86_64-win"
    File "${STAGE}\Ondrel.vst3\Contents\x86_64-win\Ondrel.vst3"

    SetOutPath "$INSTDIR"
    File "${STAGE}\Ondrel.exe"
    File "${STAGE}\ondrel-render.exe"
    File "${STAGE}\INSTALL.txt"
    File "${STAGE}\LICENSE.txt"
    WriteUninstaller "$INSTDIR\Uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Ondrel.exe" "" "$INSTDIR\Ondrel.exe" 0

    ; Listed under installed apps, with a silent uninstall for deployment tools.
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT} ${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Ondrel.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    Delete "${VST3_BUNDLE}\Contents\x86_64-win\Ondrel.vst3"
    RMDir "${VST3_BUNDLE}\Contents\x86_64-win"
    RMDir "${VST3_BUNDLE}\Contents"
    RMDir "${VST3_BUNDLE}"
    ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "CreatedVST3Folder"
    StrCmp $0 1 0 +2
    RMDir "${VST3_FOLDER}"

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"

    Delete "$INSTDIR\Ondrel.exe"
    Delete "$INSTDIR\ondrel-render.exe"
    Delete "$INSTDIR\INSTALL.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\Uninstall.exe"
    RMDir "$INSTDIR"

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
