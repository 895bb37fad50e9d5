/*
 * Sets up the destination panel in two stages. The constructor registers the settings that need
 * only an identifier; OnInitDialog binds and registers the combo boxes, whose handles exist only
 * with the dialog, and fills their lists. That has to happen before AllToControls, because a combo
 * box can select only an item it already has. ApplyFormat comes after the settings are shown,
 * since it reads the format from the list's selection.
 */
#include "ui/panels/PanelDestination.h"

#include <commctrl.h>

#include "engine/EngineTables.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

CPanelDestination::CPanelDestination(SettingsStore& store) : APanel(store, IDD_PANEL_DESTINATION) {
  destPath.Register(IDC_DEST_PATH, keys::DestPath, this);
  navigateAfterConversion.Register(IDC_NAVIGATE_AFTER, keys::NavigateAfterConversion, this);
  useSourceFolder.Register(IDC_USE_SOURCE_FOLDER, keys::UseSourceFolder, this);
  overwriteExistingFile.Register(IDC_OVERWRITE, keys::OverwriteExistingFile, this);
  quality.Register(IDC_QUALITY, keys::Quality, this);
  keepFileDates.Register(IDC_KEEP_FILE_DATES, keys::KeepFileDates, this);
  // The check box is not registered as a setting of its own: it has no stored flag, and its
  // unchecked state is stored as a limit of 0.
  maxFileSize.BindCheckBox(IDC_MAX_FILE_SIZE_ON);
  maxFileSize.Register(IDC_MAX_FILE_SIZE, keys::MaxFileSize, this);
}

void CPanelDestination::EnableDestPath(bool sourceFolder) { EnableWindow(Item(IDC_DEST_PATH), !sourceFolder); }

void CPanelDestination::OnInitDialog() {
  // The check box has not been filled from the store yet, so the stored flag decides here.
  EnableDestPath(Store().Flags(keys::UseSourceFolder));
  HWND list = Item(IDC_FORMAT);
  format.Bind(list);
  format.Register(IDC_FORMAT, keys::Format, this);
  const FormatTable& formats = GetEngineTables().formats;
  for (int32_t i = 0; i < formats.Count(); ++i) {
    // Added in table order, because ApplyFormat uses the selected index as the index into the same
    // table.
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(formats.At(i)->description.c_str()));
  }
  SendMessageW(Item(IDC_QUALITY_SPIN), UDM_SETRANGE32, kLowestQuality, kHighestQuality);
  HWND choices = Item(IDC_METADATA);
  metadata.Bind(choices);
  metadata.Register(IDC_METADATA, keys::Metadata, this);
  // In the order of the stored values.
  for (const wchar_t* text : {L"Keep all", L"Remove location", L"Remove all"}) {
    SendMessageW(choices, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  HWND raw = Item(IDC_RAW_DEVELOP);
  rawDevelop.Bind(raw);
  rawDevelop.Register(IDC_RAW_DEVELOP, keys::RawDevelop, this);
  // In the order of the stored values.
  for (const wchar_t* text : {L"Auto", L"Preview only", L"Full develop"}) {
    SendMessageW(raw, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // What checking "At most:" offers until a limit of the user's own is stored.
  SetDlgItemInt(Handle(), IDC_MAX_FILE_SIZE, kOfferedFileSizeKb, FALSE);
}

void CPanelDestination::AllToControls() {
  APanel::AllToControls();
  ApplyFormat();
}

void CPanelDestination::ApplyFormat() {
  const auto selected = static_cast<int32_t>(SendDlgItemMessageW(Handle(), IDC_FORMAT, CB_GETCURSEL, 0, 0));
  const FormatEntry* entry = GetEngineTables().formats.At(selected);
  // An entry of type kImageNone keeps the quality controls usable even when its own `lossy` is
  // false; a null entry disables them.
  const bool lossy = entry != nullptr && (entry->typeCode == kImageNone || entry->lossy);
  EnableWindow(Item(IDC_QUALITY), lossy);
  EnableWindow(Item(IDC_QUALITY_SPIN), lossy);
}

void CPanelDestination::OnCommand(int controlId, int notification) {
  switch (controlId) {
    case IDC_DEST_BROWSE:
      PickFolder(destPath);
      break;
    case IDC_DEST_EXPLORE:
      ExploreFolder(destPath);
      break;
    case IDC_FORMAT:
      // The list also sends notifications for focus and for opening or closing, which leave the
      // format as it is.
      if (notification == CBN_SELCHANGE) ApplyFormat();
      break;
    case IDC_MAX_FILE_SIZE_ON:
      // Needs no check of the notification: it only reads the box's present state, so repeating it
      // changes nothing.
      maxFileSize.ApplyCheckBox();
      break;
    case IDC_USE_SOURCE_FOLDER:
      // Asks the control and not the store, because the click has not been stored at this point.
      EnableDestPath(IsDlgButtonChecked(Handle(), IDC_USE_SOURCE_FOLDER) != BST_UNCHECKED);
      break;
    default:
      break;
  }
}
