#pragma once
// Pictures written at test time with our own encoders, and recorders for what a
// conversion run reports.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ConversionOutcome.h"
#include "engine/ProgressIndicator.h"
#include "engine/ProgressListener.h"
#include "imaging/picture/CxImage.h"
#include "platform/Files.h"
#include "platform/FolderListing.h"

// A 24-bit picture with smooth colour ramps and a little noise from a fixed seed, so
// that quantising and resampling have something to work on.
inline CxImage MakePhoto(uint32_t width, uint32_t height, uint32_t seed = 1) {
  CxImage picture;
  EXPECT_TRUE(picture.Create(width, height, 24));
  uint32_t state = seed;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      const uint8_t noise = static_cast<uint8_t>(state >> 28);
      RgbQuad colour;
      colour.red = static_cast<uint8_t>(x * 255 / (width > 1 ? width - 1 : 1) / 2 + noise);
      colour.green = static_cast<uint8_t>(y * 255 / (height > 1 ? height - 1 : 1) / 2 + noise);
      colour.blue = static_cast<uint8_t>(((x + y) * 7) & 0x7F);
      picture.SetPixelColor(x, y, colour);
    }
  }
  return picture;
}

// An 8-bit palette picture of vertical colour stripes.
inline CxImage MakeDrawing(uint32_t width, uint32_t height) {
  CxImage picture;
  EXPECT_TRUE(picture.Create(width, height, 8));
  for (uint32_t i = 0; i < 256; ++i) {
    picture.SetPaletteColor(static_cast<uint8_t>(i), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i),
                                                      static_cast<uint8_t>(i * 3), 0});
  }
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) picture.SetPixelIndex(x, y, static_cast<uint8_t>((x / 4) * 16 + y % 16));
  }
  return picture;
}

inline void WritePicture(const std::wstring& path, CxImage picture, uint32_t type) {
  ASSERT_TRUE(picture.Save(path, type)) << picture.GetLastError();
}

inline CxImage LoadPicture(const std::wstring& path) {
  CxImage picture;
  EXPECT_TRUE(picture.Load(path)) << picture.GetLastError();
  return picture;
}

inline std::string FileBytes(const std::wstring& path) {
  std::string contents;
  EXPECT_TRUE(platform::ReadWholeFile(path, contents));
  return contents;
}

// Every file below a folder: path below it ("/sub/a.png") -> contents.
using FileContents = std::map<std::wstring, std::string>;

inline void CollectFilesBelow(const std::wstring& folder, const std::wstring& relative, FileContents& files) {
  std::vector<platform::FolderEntry> entries;
  platform::ListFolder(folder + relative, entries);
  for (const auto& entry : entries) {
    if (entry.name == L"." || entry.name == L"..") continue;
    const std::wstring path = relative + L"/" + entry.name;
    if (entry.isLink) continue;  // what it leads to is counted where it lies, or is elsewhere
    if (entry.isFolder) {
      CollectFilesBelow(folder, path, files);
    } else {
      files[path] = FileBytes(folder + path);
    }
  }
}

inline FileContents CollectFiles(const std::wstring& folder) {
  FileContents files;
  CollectFilesBelow(folder, L"", files);
  return files;
}

inline void WriteText(const std::wstring& path, const std::string& text) {
  ASSERT_TRUE(platform::WriteWholeFileAtomically(path, text));
}

// Records every progress call as text ("range 0 3", "position 1"). `onPosition` runs
// inside SetPosition on the calling thread, before it returns.
class RecordingProgress : public ProgressIndicator {
 public:
  void SetRange(int minimum, int maximum) override {
    Record("range " + std::to_string(minimum) + " " + std::to_string(maximum));
  }
  void SetPosition(int position) override {
    {
      std::lock_guard guard(lock_);
      position_ = position;
      changed_.notify_all();
    }
    Record("position " + std::to_string(position));
    if (onPosition) onPosition(position);
  }
  std::vector<std::string> Events() {
    std::lock_guard guard(lock_);
    return events_;
  }
  // The bar's position once it has reached `position`, or when `patience` has passed.
  int WaitForPosition(int position, std::chrono::milliseconds patience) {
    std::unique_lock guard(lock_);
    changed_.wait_for(guard, patience, [&] { return position_ >= position; });
    return position_;
  }

  std::function<void(int)> onPosition;

 private:
  void Record(const std::string& event) {
    std::lock_guard guard(lock_);
    events_.push_back(event);
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> events_;
  int position_ = 0;
};

// Counts OnFinished calls and lets the test wait for the first.
class FinishedCounter : public ProgressListener {
 public:
  void OnFinished() override {
    std::lock_guard guard(lock_);
    ++count_;
    changed_.notify_all();
  }
  void WaitForFirst() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return count_ > 0; });
  }
  int Count() {
    std::lock_guard guard(lock_);
    return count_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int count_ = 0;
};

// The outcome of every file, and every folder passed over, in the order the run reported them.
class OutcomeLog : public FileOutcomeObserver {
 public:
  void OnFileDone(const std::wstring& sourcePath, const ConversionOutcome& outcome) override {
    std::lock_guard guard(lock_);
    entries.push_back({sourcePath, outcome});
  }
  void OnFolderPassedOver(const std::wstring& folderPath, FolderPassedOver why, const std::string& reason) override {
    std::lock_guard guard(lock_);
    folders.push_back({folderPath, why, reason});
  }
  struct Entry {
    std::wstring sourcePath;
    ConversionOutcome outcome;
  };
  struct Folder {
    std::wstring path;
    FolderPassedOver why;
    std::string reason;
  };
  std::vector<Entry> entries;
  std::vector<Folder> folders;

 private:
  std::mutex lock_;
};

// A gate a thread waits at until another opens it.
class Latch {
 public:
  void Open() {
    std::lock_guard guard(lock_);
    open_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};
