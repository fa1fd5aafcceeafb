; The Windows installer, built by scripts/make-installer.sh from the folder
; that the zip packs. makensis gets:
;   VERSION       the program's version without "v" (1.0.7)
;   STAGE         the staged program folder
;   OUTFILE       the installer to write
;   SIZE_KB       the installed size, for "应用和功能"
;   FILE_LIST     an include file deleting exactly the staged files and folders
;   ICON          the installer's icon
;   LICENSE_FILE  (optional) the program's licence, shown before installing
;
; Per user by default, without administrator rights, into
; %LOCALAPPDATA%\Programs\Filora with HKCU keys; /ALLUSERS (or the choice on
; the first page) installs for every user into Program Files with HKLM keys,
; asking for administrator rights. Uninstalling keeps the journal
; (%LOCALAPPDATA%\Filora) and the presets (%APPDATA%\Filora) unless the box on
; its page is ticked or /PURGE is given.

Unicode true
; The program is x64 only; so is the installer (and it sees the 64-bit
; registry and Program Files without redirection).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include x64.nsh

!define PRODUCT "澄序·批量文件重命名工具"
!define PUBLISHER "澄序工作室"
!define SENDTO_NAME "澄序批量重命名"
!define MENU_TEXT "用澄序批量重命名"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Filora"
!define APP_KEY "Software\Classes\Applications\filora.exe"
!define FILE_VERB_KEY "Software\Classes\*\shell\Filora"
!define FOLDER_VERB_KEY "Software\Classes\Directory\shell\Filora"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Filora"
BrandingText "${PRODUCT} v${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

Var AllUsers      ; 1: for every user (HKLM, Program Files)
Var Purge         ; 1: uninstalling also removes the journal and presets
Var ScopeMine
Var PurgeBox

!insertmacro MUI_PAGE_WELCOME
!ifdef LICENSE_FILE
  !insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!endif
Page custom ScopePageShow ScopePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\filora.exe"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
UninstPage custom un.PurgePageShow un.PurgePageLeave
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "© ${PUBLISHER}"

; Whether this process may write Program Files and HKLM.
!macro IsAdmin out
  UserInfo::GetAccountType
  Pop ${out}
  ${If} ${out} == "Admin"
    StrCpy ${out} 1
  ${Else}
    StrCpy ${out} 0
  ${EndIf}
!macroend

; Starts this program again with administrator rights (the system asks the
; user) and ends this one; once only, so a refusal does not loop.
!macro Elevate exe params
  ${GetParameters} $R9
  ClearErrors
  ${GetOptions} $R9 "/ELEVATED" $R8
  ${IfNot} ${Errors}
    MessageBox MB_ICONSTOP|MB_OK "为所有用户安装或卸载需要管理员权限。" /SD IDOK
    SetErrorLevel 740
    Quit
  ${EndIf}
  ExecShell "runas" "${exe}" "${params} /ELEVATED $R9"
  Quit
!macroend

!macro RegView
  ${If} ${RunningX64}
    SetRegView 64
  ${EndIf}
!macroend

Function UseAllUsers
  ; The default folder follows the scope; a folder given with /D stays.
  ${If} $INSTDIR == "$LOCALAPPDATA\Programs\Filora"
    SetShellVarContext all
    StrCpy $INSTDIR "$PROGRAMFILES64\Filora"
  ${Else}
    SetShellVarContext all
  ${EndIf}
  StrCpy $AllUsers 1
FunctionEnd

; Where an earlier install of the same scope lives, the new one goes there.
Function TakeEarlierFolder
  ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 != ""
    StrCpy $INSTDIR $R0
  ${EndIf}
FunctionEnd

Function .onInit
  !insertmacro RegView
  StrCpy $AllUsers 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/ALLUSERS" $R1
  ${IfNot} ${Errors}
    !insertmacro IsAdmin $R2
    ${If} $R2 != 1
      !insertmacro Elevate "$EXEPATH" ""
    ${EndIf}
    StrCpy $R3 $INSTDIR
    Call UseAllUsers
    ${If} $R3 == "$LOCALAPPDATA\Programs\Filora"
      Call TakeEarlierFolder
    ${EndIf}
  ${Else}
    SetShellVarContext current
    ${If} $INSTDIR == "$LOCALAPPDATA\Programs\Filora"
      Call TakeEarlierFolder
    ${EndIf}
  ${EndIf}
FunctionEnd

Function ScopePageShow
  ; Chosen on the command line already.
  ${If} $AllUsers == 1
    Abort
  ${EndIf}
  !insertmacro MUI_HEADER_TEXT "选择安装方式" "为谁安装 ${PRODUCT}？"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 10u 100% 12u "仅为我安装（推荐，不需要管理员权限）"
  Pop $ScopeMine
  ${NSD_CreateRadioButton} 0 30u 100% 12u "为这台电脑的所有用户安装（需要管理员权限）"
  Pop $1
  ${NSD_Check} $ScopeMine
  nsDialogs::Show
FunctionEnd

Function ScopePageLeave
  ${NSD_GetState} $ScopeMine $0
  ${If} $0 == ${BST_CHECKED}
    Return
  ${EndIf}
  !insertmacro IsAdmin $R2
  ${If} $R2 != 1
    !insertmacro Elevate "$EXEPATH" "/ALLUSERS"
  ${EndIf}
  Call UseAllUsers
  Call TakeEarlierFolder
FunctionEnd

Section "-Program"
  ; An earlier install in this folder is removed first, by its own
  ; uninstaller (journal and presets kept), so no file of an older version
  ; stays behind that no uninstaller knows.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  ${EndIf}

  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$SMPROGRAMS"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\filora.exe" "" "$INSTDIR\filora.exe" 0
  ; "发送到" is a folder of each user's own: the installing user's here.
  CreateDirectory "$SENDTO"
  CreateShortcut "$SENDTO\${SENDTO_NAME}.lnk" "$INSTDIR\filora.exe" "" "$INSTDIR\filora.exe" 0

  ; Explorer's menu entry for files and folders. Explorer starts it once per
  ; selected item; --gather makes them one window. "Player" keeps the entry
  ; for selections of more than 15 items.
  WriteRegStr SHCTX "${FILE_VERB_KEY}" "" "${MENU_TEXT}"
  WriteRegStr SHCTX "${FILE_VERB_KEY}" "Icon" '$INSTDIR\filora.exe,0'
  WriteRegStr SHCTX "${FILE_VERB_KEY}" "MultiSelectModel" "Player"
  WriteRegStr SHCTX "${FILE_VERB_KEY}\command" "" '"$INSTDIR\filora.exe" --gather "%1"'
  WriteRegStr SHCTX "${FOLDER_VERB_KEY}" "" "${MENU_TEXT}"
  WriteRegStr SHCTX "${FOLDER_VERB_KEY}" "Icon" '$INSTDIR\filora.exe,0'
  WriteRegStr SHCTX "${FOLDER_VERB_KEY}" "MultiSelectModel" "Player"
  WriteRegStr SHCTX "${FOLDER_VERB_KEY}\command" "" '"$INSTDIR\filora.exe" --gather "%1"'

  ; "打开方式" names the program by this.
  WriteRegStr SHCTX "${APP_KEY}" "FriendlyAppName" "${PRODUCT}"
  WriteRegStr SHCTX "${APP_KEY}\DefaultIcon" "" '$INSTDIR\filora.exe,0'
  WriteRegStr SHCTX "${APP_KEY}\shell\open\command" "" '"$INSTDIR\filora.exe" --gather "%1"'

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" '$INSTDIR\filora.exe,0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  !insertmacro RegView
  StrCpy $Purge 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/PURGE" $R1
  ${IfNot} ${Errors}
    StrCpy $Purge 1
  ${EndIf}
  ; Installed for every user when the machine's entry names this folder.
  ReadRegStr $R1 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 == $INSTDIR
    !insertmacro IsAdmin $R2
    ${If} $R2 != 1
      ; The copy that runs is a temporary one: the installed one is started.
      !insertmacro Elevate "$INSTDIR\uninstall.exe" ""
    ${EndIf}
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
FunctionEnd

Function un.PurgePageShow
  !insertmacro MUI_HEADER_TEXT "撤消记录和预设" "卸载后是否保留它们？"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateLabel} 0 0 100% 36u "卸载会删除程序文件、开始菜单和“发送到”中的快捷方式以及右键菜单项。撤消记录和重命名预设保存在你的用户文件夹中，默认保留，重新安装后仍可使用。"
  Pop $0
  ${NSD_CreateCheckbox} 0 44u 100% 12u "同时删除撤消记录和预设"
  Pop $PurgeBox
  ${If} $Purge == 1
    ${NSD_Check} $PurgeBox
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function un.PurgePageLeave
  ${NSD_GetState} $PurgeBox $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Purge 1
  ${Else}
    StrCpy $Purge 0
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Exactly the files and folders installed; a folder that holds anything
  ; else stays with it.
  !include "${FILE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SENDTO\${SENDTO_NAME}.lnk"
  DeleteRegKey SHCTX "${FILE_VERB_KEY}"
  DeleteRegKey SHCTX "${FOLDER_VERB_KEY}"
  DeleteRegKey SHCTX "${APP_KEY}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"

  ${If} $Purge == 1
    ; The user's own folders, whoever the program was installed for.
    SetShellVarContext current
    ${If} $LOCALAPPDATA != ""
      RMDir /r "$LOCALAPPDATA\Filora"
    ${EndIf}
    ${If} $APPDATA != ""
      RMDir /r "$APPDATA\Filora"
    ${EndIf}
  ${EndIf}
SectionEnd
