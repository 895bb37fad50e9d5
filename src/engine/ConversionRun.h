#pragma once
// What the jobs of one conversion run share: where they report, the run's options
// taken from one snapshot of the store, its rename template, its file counts and the
// files under way. The jobs run one at a time on the worker, so the counts need no
// lock; the files under way take turns at the template (FilePipeline).
#include <cstdint>
#include <string>

#include "engine/ConversionOptions.h"
#include "engine/ConversionOutcome.h"
#include "engine/ConversionPool.h"
#include "engine/FilePipeline.h"
#include "engine/JobProcessor.h"
#include "engine/ProgressIndicator.h"
#include "engine/ProgressListener.h"
#include "engine/RunGeneration.h"
#include "naming/NameTemplate.h"

// The parts of a front end that a run talks to; all outlive the run.
struct RunLinks {
  JobProcessor& processor;
  ProgressIndicator& progressBar;
  ProgressListener& listener;
  const RunGeneration& generation;
  ConversionPool& pool;  // converts the files; as many at once as it has threads
  FileOutcomeObserver* observer = nullptr;  // per-file outcomes; the window passes none
};

struct ConversionRun {
  ConversionRun(const RunLinks& links, uint32_t generation, const std::wstring& renameCommand)
      : links(links), generation(generation), nameTemplate(renameCommand) {}

  bool IsCancelled() const { return !links.generation.IsCurrent(generation); }

  const RunLinks links;
  const uint32_t generation;
  ConversionOptions options;
  bool navigateAfterConversion = false;
  NameTemplate nameTemplate;
  std::wstring sourceRoot;
  int filesFound = 0;
  int filesStarted = 0;
  FilePipeline files{*this};
};
