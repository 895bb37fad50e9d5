/*
 * Holds the source folder's controls and turns a path from outside into the folder shown there. A
 * dropped path reaches ShowSourceFolder through TakeDroppedPath, and the view calls it directly
 * for the command line. It changes the text box and leaves the store alone.
 */
#include "ui/panels/PanelSource.h"

#include "platform/Files.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

namespace {
// C:\Photos\a.jpg gives C:\Photos\ (with its separator), C:a.jpg gives C:, a.jpg gives "".
std::wstring DriveAndFolder(const std::wstring& path) {
  // Either kind of separator counts, whichever comes last. Keeping it matters for a root: C:\a.jpg
  // gives C:\, whereas C: alone would mean the current folder of that drive.
  const size_t lastSeparator = path.find_last_of(L"\\/");
  if (lastSeparator != std::wstring::npos) return path.substr(0, lastSeparator + 1);
  if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
  return std::wstring();
}
}  // namespace

CPanelSource::CPanelSource(SettingsStore& store) : APanel(store, IDD_PANEL_SOURCE) {
  sourcePath.Register(IDC_SOURCE_PATH, keys::SourcePath, this);
  includingSubfolders.Register(IDC_INCLUDING_SUBFOLDERS, keys::IncludingSubfolders, this);
  saveFolderStructure.Register(IDC_SAVE_FOLDER_STRUCTURE, keys::SaveFolderStructure, this);
}

void CPanelSource::ShowSourceFolder(const std::wstring& path) {
  shownPath = path;
  if (path.empty()) return;
  std::wstring shown = path;
  // Only an existing file is shown as its folder; a missing path stays as typed.
  if (platform::FileExists(path) && !platform::IsFolder(path)) shown = DriveAndFolder(path);
  sourcePath.SetControlText(shown);
}

void CPanelSource::OnCommand(int controlId, int) {
  if (controlId == IDC_SOURCE_BROWSE) PickFolder(sourcePath);
  if (controlId == IDC_SOURCE_EXPLORE) ExploreFolder(sourcePath);
}

INT_PTR CPanelSource::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // A drop that OnDropFiles does not take goes on to the base class like other messages.
  if (message == WM_DROPFILES && OnDropFiles(Handle(), reinterpret_cast<HDROP>(wParam))) return TRUE;
  return APanel::HandleMessage(message, wParam, lParam);
}
