/*
 * Starts runs by posting their first job, and cancels them through the run slot and the job
 * processor.
 */
#include "engine/ConversionControl.h"

#include "engine/ConvertJob.h"
#include "settings/StoredSettings.h"

void ConversionControl::Start(SettingsStore& store, std::set<std::wstring> chosenFiles,
                              std::vector<SettingsStore> furtherOutputs) {
  links_.processor.Post(1, new ConvertJob(links_, store.Flags(keys::IncludingSubfolders), store, std::move(chosenFiles),
                                          std::move(furtherOutputs)));
}

void ConversionControl::Stop() {
  // Comes before the queue is emptied: a job still running could otherwise post more after
  // CancelAll.
  runs_.Cancel();
  links_.processor.CancelAll();
}

void ConversionControl::Cancel() {
  Stop();
  links_.progressBar.SetPosition(0);
  links_.listener.OnFinished();
}
