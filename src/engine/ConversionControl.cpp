#include "engine/ConversionControl.h"

#include "engine/ConvertJob.h"
#include "settings/StoredSettings.h"

void ConversionControl::Start(SettingsStore& store) {
  links_.processor.Post(1, new ConvertJob(links_, store.Flags(keys::IncludingSubfolders), store));
}

void ConversionControl::Cancel() {
  generation_.Advance();
  links_.processor.CancelAll();
  links_.progressBar.SetPosition(0);
  links_.listener.OnFinished();
}
