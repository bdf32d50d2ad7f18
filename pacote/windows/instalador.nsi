; The Windows installer, per user: no administrator rights, the program in
; the user's own programs folder (%LOCALAPPDATA%\Programs\Quintabel), a Start
; menu entry, a desktop shortcut and an entry in "Aplicativos instalados",
; all under HKCU and the user's profile. Uninstalling removes the program and
; leaves the user's data (%APPDATA%\br.com.quintabel.app) and documents
; (Documentos\Quintabel) where they are.
;
; Built by host/windows/CMakeLists.txt with makensis, which defines VERSAO
; (x.y.z), PROGRAMA (quintabel.exe), ICONE and SAIDA.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh

!define CHAVE_DESINSTALAR "Software\Microsoft\Windows\CurrentVersion\Uninstall\br.com.quintabel.app"
!define DESINSTALADOR "Desinstalar Quintabel.exe"

Name "Quintabel"
OutFile "${SAIDA}"
InstallDir "$LOCALAPPDATA\Programs\Quintabel"
InstallDirRegKey HKCU "${CHAVE_DESINSTALAR}" "InstallLocation"
BrandingText "Quintabel ${VERSAO}"

!define MUI_ICON "${ICONE}"
!define MUI_UNICON "${ICONE}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\quintabel.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Abrir o Quintabel agora"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

VIProductVersion "${VERSAO}.0"
VIFileVersion "${VERSAO}.0"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductName" "Quintabel"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "ProductVersion" "${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileVersion" "${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "FileDescription" "Instalador do Quintabel ${VERSAO}"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "CompanyName" "Quintabel"
VIAddVersionKey /LANG=${LANG_PORTUGUESEBR} "LegalCopyright" "Quintabel"

; Shortcuts and Start menu of the user who installs, never of all users.
Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Quintabel"
  SetOutPath "$INSTDIR"
  File "/oname=quintabel.exe" "${PROGRAMA}"
  WriteUninstaller "$INSTDIR\${DESINSTALADOR}"

  CreateShortcut "$SMPROGRAMS\Quintabel.lnk" "$INSTDIR\quintabel.exe" "" "$INSTDIR\quintabel.exe" 0 \
    SW_SHOWNORMAL "" "Clientes, vendas, orçamentos e despesas"
  CreateShortcut "$DESKTOP\Quintabel.lnk" "$INSTDIR\quintabel.exe" "" "$INSTDIR\quintabel.exe" 0 \
    SW_SHOWNORMAL "" "Clientes, vendas, orçamentos e despesas"

  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayName" "Quintabel"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayVersion" "${VERSAO}"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "Publisher" "Quintabel"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "DisplayIcon" "$INSTDIR\quintabel.exe,0"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "UninstallString" '"$INSTDIR\${DESINSTALADOR}"'
  WriteRegStr HKCU "${CHAVE_DESINSTALAR}" "QuietUninstallString" '"$INSTDIR\${DESINSTALADOR}" /S'
  WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "NoModify" 1
  WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${CHAVE_DESINSTALAR}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\quintabel.exe"
  Delete "$INSTDIR\${DESINSTALADOR}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Quintabel.lnk"
  Delete "$DESKTOP\Quintabel.lnk"
  DeleteRegKey HKCU "${CHAVE_DESINSTALAR}"
  ; The data folder, the documents and the app window's profile are the
  ; user's: they stay.
SectionEnd
