#pragma once
// One file through the steps a run takes, in a row on the calling thread, for tests that
// look at what one conversion makes.
#include <string>

#include "engine/ConvertOneFile.h"

// The source is sourceRoot + relativeFolder + "/" + fileName (relativeFolder is "" or
// "/a/b"). True when the output file was saved; `outcome` says what happened.
inline bool ConvertThroughSteps(const ConversionOptions& options, NameTemplate& nameTemplate,
                                const std::wstring& sourceRoot, const std::wstring& relativeFolder,
                                const std::wstring& fileName, ConversionOutcome& outcome) {
  LoadedSource source;
  return LoadSourcePicture(options, sourceRoot + relativeFolder + L"/" + fileName, source, outcome) &&
         NameOutput(options, nameTemplate, sourceRoot, relativeFolder, fileName, source, outcome) &&
         !KeepsExistingOutput(options, outcome) && WriteOutput(options, source, outcome);
}
