/*
 * Runs a saved preset over the selected paths, one run at a time, and counts the outcomes.
 * PlanRuns sorts the paths into runs in the constructor; WM_INITDIALOG starts the first, and the
 * end of each is posted back as kRunFinished, which starts the next or shows the summary. The runs
 * report from their own threads, so the counts, the last file and the details are kept under the
 * lock and the window is told by posted messages. Cancel lets the files under way finish, then
 * shows the summary, after which the same button closes the dialog.
 */
#include "ui/preset/PresetRunDlg.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/Files.h"
#include "platform/Strings.h"
#include "settings/StoredSettings.h"
#include "ui/res/resource.h"

namespace {

// Posted to the dialog by the runs' threads: a file is done, a run has ended.
constexpr UINT kFileDone = WM_APP + 1;
constexpr UINT kRunFinished = WM_APP + 2;

std::wstring WhyNotConverted(const ConversionOutcome& outcome) {
  switch (outcome.result) {
    case FileOutcome::SkippedExisting:
      return L"skipped: " + outcome.outputPath + L" exists";
    case FileOutcome::NotAPicture:
      return L"skipped: not a picture" + (outcome.reason.empty() ? L"" : L" (" + platform::FromUtf8(outcome.reason) + L")");
    case FileOutcome::Failed:
      return L"failed: " + (outcome.reason.empty() ? std::wstring(L"not written") : platform::FromUtf8(outcome.reason));
    case FileOutcome::NotRegularFile:
      return L"skipped: not a regular file";
    case FileOutcome::Converted:
      break;
  }
  return {};
}

// The engine joins paths with "/"; people read Windows paths with "\".
std::wstring Shown(const std::wstring& path) {
  std::wstring shown = path;
  std::replace(shown.begin(), shown.end(), L'/', L'\\');
  return shown;
}

}  // namespace

CPresetRunDlg::CPresetRunDlg(SettingsStore& store, JobProcessor& processor, const PresetRequest& request)
    : store(store),
      presetName(request.presetName),
      navigateAfterConversion(store.Flags(keys::NavigateAfterConversion)),
      runs(processor, indicator, *this, this) {
  // No lock is needed while planning: no run has started, so no other thread touches the counts
  // yet.
  PlanRuns(request.paths);
}

void CPresetRunDlg::Show() { RunModal(nullptr, IDD_PRESET_RUN); }

void CPresetRunDlg::PlanRuns(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    if (platform::IsFolder(path)) {
      planned.push_back({path, {}});
      continue;
    }
    const size_t separator = path.find_last_of(L"\\/");
    if (!platform::FileExists(path) || separator == std::wstring::npos) {
      ++failed;
      details.push_back(path + L": failed: no such file or folder");
      continue;
    }
    // "C:\a.jpg" lives in "C:\", not in the drive's current folder "C:".
    const std::wstring folder = path.substr(0, separator == 2 && path[1] == L':' ? 3 : separator);
    const std::wstring name = path.substr(separator + 1);
    // Only runs over selected files take another name. Adding one to a whole-folder run, whose set
    // is empty, would narrow it to that single file.
    auto run = std::find_if(planned.begin(), planned.end(),
                            [&](const Run& r) { return !r.files.empty() && r.folder == folder; });
    if (run == planned.end()) {
      planned.push_back({folder, {name}});
    } else {
      run->files.insert(name);
    }
  }
}

void CPresetRunDlg::StartNextRun() {
  // With nothing planned, because every path failed or none was given, the summary comes at once.
  if (cancelled || nextRun == planned.size()) {
    ShowSummary();
    return;
  }
  // The index moves on here, so below it is the number of this run counted from 1.
  const Run& run = planned[nextRun++];
  if (planned.size() > 1) {
    SetDlgItemTextW(Handle(), IDC_PRESET_STEP,
                    (L"Part " + std::to_wstring(nextRun) + L" of " + std::to_wstring(planned.size()) + L": " + run.folder)
                        .c_str());
  } else {
    SetDlgItemTextW(Handle(), IDC_PRESET_STEP, run.folder.c_str());
  }
  // The run takes its snapshot of the store when it starts, before the next one is set.
  store.SetString(keys::SourcePath, run.folder);
  // The destination has to be set before it is looked up in destinationsOpened below.
  if (store.Flags(keys::UseSourceFolder)) store.SetString(keys::DestPath, run.folder);
  // Several runs often write into one folder: it opens once, after the first of them.
  store.SetFlag(keys::NavigateAfterConversion,
                navigateAfterConversion && destinationsOpened.insert(store.Strings(keys::DestPath)).second);
  runs.Start(store, run.files);
}

void CPresetRunDlg::OnFinished() {
  HWND dialog = Handle();
  if (dialog == nullptr) return;
  if (GetWindowThreadProcessId(dialog, nullptr) == GetCurrentThreadId()) return;  // Cancel handles its own end
  // A run's thread only posts, so the next run starts on the dialog's thread.
  PostMessageW(dialog, kRunFinished, 0, 0);
}

void CPresetRunDlg::OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) {
  const std::wstring shown = Shown(sourcePath);
  {
    std::lock_guard guard(lock);
    lastFile = shown;
    switch (outcome.result) {
      case FileOutcome::Converted:
        ++converted;
        break;
      case FileOutcome::SkippedExisting:
      case FileOutcome::NotAPicture:
      case FileOutcome::NotRegularFile:
        ++skipped;
        break;
      case FileOutcome::Failed:
        ++failed;
        break;
    }
    if (outcome.result != FileOutcome::Converted) details.push_back(shown + L": " + WhyNotConverted(outcome));
  }
  // Posting does not wait for the dialog. By the time the message is handled lastFile may already
  // name a later file, which is then the one shown.
  PostMessageW(Handle(), kFileDone, 0, 0);
}

// A folder that cannot be listed may hold pictures: it counts as failed.
void CPresetRunDlg::OnFolderPassedOver(const std::wstring& folderPath, FolderPassedOver why, const std::string& reason) {
  std::lock_guard guard(lock);
  // Noted without being counted, so the summary can say failed 0 and still offer the details.
  if (why == FolderPassedOver::AlreadyVisited) {
    details.push_back(Shown(folderPath) + L": not followed (folder already visited)");
    return;
  }
  ++failed;
  details.push_back(Shown(folderPath) + L": failed: cannot list the folder: " + platform::FromUtf8(reason));
}

void CPresetRunDlg::ShowSummary() {
  if (done) return;  // a run's end can still arrive after a cancel
  done = true;
  std::lock_guard guard(lock);
  std::wstring text = L"Converted " + std::to_wstring(converted) + L", skipped " + std::to_wstring(skipped) +
                      L", failed " + std::to_wstring(failed) + L".";
  if (cancelled) text += L" Cancelled.";
  SetDlgItemTextW(Handle(), IDC_PRESET_FILE, text.c_str());
  SetDlgItemTextW(Handle(), IDC_PRESET_STEP, (L"Done with the preset " + presetName + L".").c_str());
  // A range of 0 to 1 makes the bar full or empty, whatever the last run left in it.
  SendMessageW(bar, PBM_SETRANGE32, 0, 1);
  SendMessageW(bar, PBM_SETPOS, cancelled ? 0 : 1, 0);
  HWND list = Item(IDC_PRESET_DETAILS);
  for (const std::wstring& line : details) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  EnableWindow(Item(IDC_PRESET_DETAILS_BUTTON), !details.empty());
  SetDlgItemTextW(Handle(), IDCANCEL, L"Close");
}

void CPresetRunDlg::ToggleDetails() {
  detailsShown = !detailsShown;
  HWND list = Item(IDC_PRESET_DETAILS);
  RECT window{}, listArea{};
  GetWindowRect(Handle(), &window);
  GetWindowRect(list, &listArea);
  const int listHeight = listArea.bottom - listArea.top;
  // The gap is 7 vertical dialog units, 8 of which make the height of a system font character:
  // with 16 pixels, 7 * 16 / 8 = 14. The window grows and shrinks by the same amount.
  const int margin = MulDiv(7, HIWORD(GetDialogBaseUnits()), 8);
  const int height = window.bottom - window.top + (detailsShown ? listHeight + margin : -(listHeight + margin));
  SetWindowPos(Handle(), nullptr, 0, 0, window.right - window.left, height, SWP_NOMOVE | SWP_NOZORDER);
  ShowWindow(list, detailsShown ? SW_SHOW : SW_HIDE);
  SetDlgItemTextW(Handle(), IDC_PRESET_DETAILS_BUTTON, detailsShown ? L"Hide details" : L"Details");
}

INT_PTR CPresetRunDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      bar = Item(IDC_PRESET_PROGRESS);
      ShowWindow(Item(IDC_PRESET_DETAILS), SW_HIDE);
      SetWindowTextW(Handle(), (L"Quenvar - " + presetName).c_str());
      StartNextRun();
      return TRUE;
    case kFileDone: {
      std::lock_guard guard(lock);
      // The summary uses the same text field, so a message still queued must not overwrite it.
      if (!done) SetDlgItemTextW(Handle(), IDC_PRESET_FILE, lastFile.c_str());
      return TRUE;
    }
    case kRunFinished:
      StartNextRun();
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDCANCEL:
          // Escape and the close box arrive as IDCANCEL too. The first press stops the runs; once
          // the summary is up, the next ends the dialog.
          if (done) {
            EndDialog(Handle(), IDCANCEL);
          } else {
            // Set before the runs are stopped, so a kRunFinished still in the queue cannot start
            // another run.
            cancelled = true;
            runs.Cancel();
            // The files under way are written and reported before the summary counts them.
            runs.FinishFilesUnderWay();
            ShowSummary();
          }
          return TRUE;
        case IDC_PRESET_DETAILS_BUTTON:
          ToggleDetails();
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}
