; The Windows installer: both programs, NIVELEX.DBF and VELTRANA.chm in the folder the user
; chooses (Horavia's, beside Horavia.ini, by default Horavia's usual program folder), a
; Start-menu entry for the window program, and an uninstaller registered in Add/Remove Programs.
; makensis gets VERSION, BIN (the build's program folder), ICON and OUTFILE (packaging/windows/
; CMakeLists.txt).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "DuzezErozaraDiruzidu"
!define SETTINGS_KEY "Software\${PRODUCT}"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define UNINSTALLER "Desinstalar-${PRODUCT}.exe"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Horavia"
InstallDirRegKey HKLM "${SETTINGS_KEY}" "Carpeta"
BrandingText "${PRODUCT} ${VERSION}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Este asistente instala ${PRODUCT} ${VERSION}, el convertidor de horarios entre Veltrana y Horavia.$\r$\n$\r$\nCierre Horavia antes de continuar."
!define MUI_DIRECTORYPAGE_TEXT_TOP "Instale el convertidor en la carpeta de Horavia, junto a Horavia.ini: Horavia lo abre desde esa carpeta y lee en Horavia.ini el resultado de cada conversión. Elija la carpeta donde está instalado Horavia si no es la que se propone.$\r$\nUna NIVELEX.DBF que ya esté en la carpeta no se sustituye."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SPANISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SPANISH} "FileDescription" "Instalador de ${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SPANISH} "LegalCopyright" ""

; The size and time of a file as one text, in $R0: the uninstaller removes NIVELEX.DBF only when
; it is still the one this installer put there, never a list the school put in its place.
!macro FileStamp un
Function ${un}fileStamp
    Exch $R1
    Push $R2
    Push $R3
    Push $R4
    StrCpy $R0 ""
    IfFileExists "$R1" 0 done
    FileOpen $R2 "$R1" r
    FileSeek $R2 0 END $R3
    FileClose $R2
    GetFileTime "$R1" $R2 $R4
    StrCpy $R0 "$R3:$R2:$R4"
  done:
    Pop $R4
    Pop $R3
    Pop $R2
    Pop $R1
FunctionEnd
!macroend
!insertmacro FileStamp ""
!insertmacro FileStamp "un."

Section "${PRODUCT}"
    SetRegView 64
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${BIN}\${PRODUCT}.exe"
    File "${BIN}\${PRODUCT}-cli.exe"
    File "${BIN}\VELTRANA.chm"
    ; The school may have put the education authority's list there: it stays. Horavia.ini is
    ; Horavia's and is neither shipped nor touched.
    IfFileExists "$INSTDIR\NIVELEX.DBF" nivelexKept
        File "${BIN}\NIVELEX.DBF"
        Push "$INSTDIR\NIVELEX.DBF"
        Call fileStamp
        WriteRegStr HKLM "${SETTINGS_KEY}" "NivelexInstalado" "$R0"
  nivelexKept:
    WriteRegStr HKLM "${SETTINGS_KEY}" "Carpeta" "$INSTDIR"
    WriteUninstaller "$INSTDIR\${UNINSTALLER}"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0 \
        SW_SHOWNORMAL "" "Convertidor de horarios entre Veltrana y Horavia"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K /G=0" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
    SetRegView 64
    SetShellVarContext all
    Delete "$INSTDIR\${PRODUCT}.exe"
    Delete "$INSTDIR\${PRODUCT}-cli.exe"
    Delete "$INSTDIR\VELTRANA.chm"
    ReadRegStr $0 HKLM "${SETTINGS_KEY}" "NivelexInstalado"
    StrCmp $0 "" nivelexDone
    Push "$INSTDIR\NIVELEX.DBF"
    Call un.fileStamp
    StrCmp $0 $R0 0 nivelexDone
    Delete "$INSTDIR\NIVELEX.DBF"
  nivelexDone:
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    Delete "$INSTDIR\${UNINSTALLER}"
    ; Only when nothing else is left: the folder is Horavia's.
    RMDir "$INSTDIR"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    DeleteRegKey HKLM "${SETTINGS_KEY}"
SectionEnd
