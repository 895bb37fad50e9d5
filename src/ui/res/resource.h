// Resource and control identifiers of quenvar.exe, shared by Quenvar.rc and the code.
#pragma once

#define IDR_MAINFRAME 128  // program icon and accelerator table

#define IDI_PANEL_EXPANDED 204
#define IDI_PANEL_COLLAPSED 205

#define IDD_PANEL_DESTINATION 204
#define IDD_PANEL_SOURCE 205
#define IDD_PANEL_RENAMING 206
#define IDD_PANEL_RESIZING 207
#define IDD_PANEL_EFFECTS 208
#define IDD_CONTROL_BAR 209
#define IDD_PRESET_NAME 210
#define IDD_ABOUTBOX 20000

// Source panel
#define IDC_SOURCE_PATH 1000
#define IDC_SOURCE_BROWSE 1001
#define IDC_SOURCE_EXPLORE 1032
#define IDC_INCLUDING_SUBFOLDERS 1043
#define IDC_SAVE_FOLDER_STRUCTURE 1044

// Destination panel
#define IDC_DEST_PATH 1002
#define IDC_DEST_BROWSE 1003
#define IDC_DEST_EXPLORE 1033
#define IDC_FORMAT 1004
#define IDC_NAVIGATE_AFTER 1034
#define IDC_USE_SOURCE_FOLDER 1041
#define IDC_OVERWRITE 1042
#define IDC_QUALITY 1045
#define IDC_QUALITY_SPIN 1046
#define IDC_METADATA 1047
#define IDC_KEEP_FILE_DATES 1048
#define IDC_MAX_FILE_SIZE_ON 1110
#define IDC_MAX_FILE_SIZE 1111
// How camera raws are read: IDs of their own, from 1300.
#define IDC_RAW_DEVELOP 1300
// The presets written in the same run: IDs of their own, from 1800.
#define IDC_ALSO_WRITE 1800

// Renaming panel
#define IDC_RENAME_COMMAND 1029
#define IDC_RENAME_MENU 1018
#define IDC_UPPERCASE 1040
// 1700 to 1709: frames and pages.
#define IDC_FRAMES 1700

// Resize panel
#define IDC_RESIZE_TYPE 1005
#define IDC_WIDTH 1006
#define IDC_HEIGHT 1007
#define IDC_WIDTH_SPIN 1009
#define IDC_HEIGHT_SPIN 1010
#define IDC_PERCENTAGE 1011
#define IDC_PERCENTAGE_SPIN 1012
#define IDC_SHRINK_ONLY 1049
#define IDC_FAST_SHRINK 1060
#define IDC_CROP 1100
#define IDC_ANCHOR 1101
#define IDC_PAD_CANVAS 1102
#define IDC_CANVAS_COLOUR 1103
#define IDC_CANVAS_TRANSPARENT 1104
#define IDC_ROTATE 1105
#define IDC_RESOLUTION 1106
#define IDC_RESOLUTION_SPIN 1107

// Effects panel
#define IDC_BPP 1030
#define IDC_NEGATIVE 1025
#define IDC_GRAYSCALE 1026
#define IDC_NORMALIZE 1027
#define IDC_MIRROR 1038
#define IDC_FLIP 1039

// Control bar
#define IDC_PROGRESS 1008
#define IDC_CONVERT 1036
#define IDC_CANCEL 1016
#define IDC_PRESET 1050
#define IDC_PRESET_SAVE 1051
#define IDC_PRESET_DELETE 1052

// Preset name dialog
#define IDC_PRESET_NAME 1053
#define IDC_PRESET_NAME_PROBLEM 1054
#define ID_APP_ABOUT 57664

// Standard document commands of the accelerator table; nothing in the program handles them.
#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_FILE_PRINT 57607
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681

// Progress of a conversion with a saved preset
#define IDD_PRESET_RUN 211
#define IDC_PRESET_STEP 1400
#define IDC_PRESET_FILE 1401
#define IDC_PRESET_PROGRESS 1402
#define IDC_PRESET_DETAILS_BUTTON 1403
#define IDC_PRESET_DETAILS 1404

#define IDC_STATIC -1
