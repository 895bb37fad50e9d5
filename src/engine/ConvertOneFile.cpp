#include "engine/ConvertOneFile.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/EnginePaths.h"
#include "engine/EngineTables.h"
#include "engine/ShapeSteps.h"
#include "engine/WriteWithinSize.h"
#include "imaging/picture/CxImage.h"
#include "imaging/formats/Codecs.h"
#include "imaging/formats/ImageFormats.h"
#include "imaging/formats/LoadJpegHeader.h"
#include "imaging/formats/PictureFile.h"
#include "imaging/formats/jxl/JpegToJxl.h"
#include "imaging/operations/ReduceColours.h"
#include "imaging/colour/ToSrgb.h"
#include "imaging/formats/WrittenColours.h"
#include "naming/FileNameParts.h"
#include "platform/FileTimes.h"
#include "platform/Files.h"

namespace {

// Computed on the run's own copy of the box values, never on fields another thread
// may be writing.
TargetSize ComputeTargetSize(const ConversionOptions& options, const ImageFormat& output, int32_t pictureWidth,
                             int32_t pictureHeight) {
  const ResizerTable& resizers = GetEngineTables().resizers;
  const ResizeBoxes boxes{options.width, options.height, options.percentage};
  TargetSize target = EntryOrFirst(resizers, options.resizeType)->ComputeSize(boxes, pictureWidth, pictureHeight);
  // Only shrinking: a size that grows either side, aspect-changing exact sizes included,
  // leaves the picture as it is.
  if (options.shrinkOnly && (target.width > pictureWidth || target.height > pictureHeight)) {
    target = TargetSize{pictureWidth, pictureHeight};
  }
  // Formats with a size limit (WBMP and ICO: 255 x 255): fit larger results into that
  // box, starting again from the picture's own size, instead of failing the save.
  const int32_t limit = output.largestSide;
  if (limit > 0 && (target.width > limit || target.height > limit)) {
    const ResizeBoxes smallBox{limit, limit, 0};
    target = resizers.At(kResizeBestFit)->ComputeSize(smallBox, pictureWidth, pictureHeight);
  }
  return target;
}

// The depth the output format gets, starting from the requested one (0 = keep). Formats
// of black and white only are dithered here, before the effects.
int32_t OutputDepth(const ImageFormat& output, int32_t requestedBpp, CxImage& picture) {
  if (output.depthRule == DepthRule::DitheredTo1) picture.Dither(2);
  return EffectiveDepth(output.depthRule, requestedBpp);
}

void ApplyEffects(const ConversionOptions& options, CxImage& picture) {
  if (options.normalize) picture.HistogramNormalize();
  if (options.grayScale) picture.GrayScale();
  if (options.negative) picture.Negative();
  if (options.mirror) picture.Mirror();
  if (options.flip) picture.Flip();
}

void SetColourDepth(CxImage& picture, int32_t depth, const ImageFormat& output) {
  if (depth == 0) return;
  const int32_t current = picture.GetBpp();
  if (depth > current) {
    picture.IncreaseBpp(depth);
  } else if (depth < current) {
    if (output.depthRule == DepthRule::Grey16) {
      picture.DecreaseBpp(depth, false, nullptr, 0);
    } else {
      imaging::ReduceThroughQuantizer(picture, depth, 1u << depth);
    }
  }
}

void SetFramesDepth(CxImage& picture, int32_t depth, const ImageFormat& output) {
  for (uint32_t frame = 0; frame < picture.GetFrameCount(); ++frame) SetColourDepth(picture.GetFrame(frame), depth, output);
}

// The destination with "/" separators, as the run created it, so that a "\" in the
// stored path separates folders on every platform. A destination below each source's own
// folder follows the source tree already, mirrored or not.
std::wstring OutputFolder(const ConversionOptions& options, const std::wstring& sourceRoot,
                          const std::wstring& relativeFolder) {
  if (NamesSourceFolder(options.destPath)) {
    const std::wstring folder = NormaliseFolderPath(DestinationFolder(options.destPath, sourceRoot + relativeFolder)) + L"/";
    platform::CreateFolderWithParents(WithBackslashes(folder));
    return folder;
  }
  const std::wstring destination = NormaliseFolderPath(options.destPath);
  if (!options.saveFolderStructure) return destination + L"/";
  const std::wstring folder = destination + relativeFolder + L"/";
  platform::CreateFolderWithParents(WithBackslashes(folder));
  return folder;
}

const FormatEntry& ChosenFormat(const ConversionOptions& options) {
  return *EntryOrFirst(GetEngineTables().formats, options.format);
}

// The depth chosen in the list, before the output type's rule (0 = keep).
int32_t RequestedDepth(const ConversionOptions& options) {
  return EntryOrFirst(GetEngineTables().colourDepths, options.bpp)->bitsPerPixel;
}

// Every step up to the colour depth for one picture, or one frame of an animation or
// page of a document, each of which goes through the same steps on its own size: the
// steps in their order are upright (Load), turn and crop, resize, effects, the fill's
// cut, canvas, resolution; then the colour depth, and the size limit as the file is
// encoded. `depth` becomes the depth to set; false with a reason when a step fails.
bool ShapePicture(const ConversionOptions& options, const ImageFormat& output, CxImage& picture, int32_t& depth,
                  std::string& reason) {
  // Colours that the file will show as sRGB, or that are to be made grey, are made sRGB
  // before anything else works on them; Save makes sRGB whatever else needs it.
  if (imaging::SrgbBeforeEditing(picture, output, options.grayScale)) imaging::ConvertToSrgb(picture);
  if (!TurnAndCrop(options, picture, reason)) return false;
  // From the file's size: a picture decoded at a reduced scale is resized as the whole one.
  const TargetSize target = ComputeTargetSize(options, output, static_cast<int32_t>(picture.GetFileWidth()),
                                              static_cast<int32_t>(picture.GetFileHeight()));
  // Shrinking comes first so that the effects work on the smaller picture; growing
  // comes last for the same reason.
  const bool resizeEarly = int64_t{picture.GetWidth()} >= target.width && int64_t{picture.GetHeight()} >= target.height;
  if (resizeEarly) picture.Resample(target.width, target.height, 0);
  depth = OutputDepth(output, RequestedDepth(options), picture);
  ApplyEffects(options, picture);
  if (!resizeEarly) picture.Resample(target.width, target.height, 0);
  if (!CutToBox(options, output, picture, reason) || !PadToCanvas(options, output, picture, reason)) return false;
  SetResolution(options, picture);
  return true;
}

// A JPEG that libjxl can take goes as its DCT data when the options let it: the JPEG XL
// header turns it upright, and the metadata choice applies to its segments (JpegAsJxl).
bool PassesAsJpegData(const ConversionOptions& options, const codecs::JpegHeader& header) {
  // Orientations 5 to 8 turn the stored rows a quarter.
  const bool turned = header.orientation >= 5;
  const auto width = static_cast<int32_t>(turned ? header.height : header.width);
  const auto height = static_cast<int32_t>(turned ? header.width : header.height);
  return header.recompressible && OptionsPassJpegData(options, width, height, header.bpp);
}

// The header of a JPEG source whose file goes as its DCT data into the output the
// options make; none when the source is no such JPEG. `header` holds the file's header
// once read (empty when it is no JPEG), so that several outputs read it once.
std::optional<codecs::JpegHeader> PassedJpegHeader(const ConversionOptions& options, const std::string& contents,
                                                   std::optional<std::optional<codecs::JpegHeader>>& header) {
  if (OutputType(options, kImageJpg) != kImageJxl) return std::nullopt;
  if (!header) {
    const codecs::FileBytes file(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
    header.emplace(codecs::IsJpegFile(file) ? LoadJpegHeader(file) : std::nullopt);
  }
  if (!*header || !PassesAsJpegData(options, **header)) return std::nullopt;
  return **header;
}

// The JPEG XL file of a JPEG kept as its DCT data; false when libjxl cannot take it.
bool RecompressJpeg(const ConversionOptions& options, const LoadedSource& source, codecs::OutputBytes& jxl) {
  std::string error;
  try {
    return JpegAsJxl(source.JpegBytes(), source.jpegHeader, static_cast<MetadataPolicy>(options.metadata), jxl, error);
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// Decodes a JPEG kept as its DCT data from the file as read, which goes.
bool DecodeKeptJpeg(LoadedSource& source) {
  const std::string file = std::move(source.jpegFile);
  source.jpegFile.clear();
  return source.picture.Decode({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, kImageNone) &&
         source.picture.IsValid();
}

// How many files a source becomes: one, or with each frame as a file, one per frame or
// page for a format that holds one picture.
uint32_t FilesOfFrames(const ConversionOptions& options, const LoadedSource& source) {
  if (options.frames != kFramesEach || source.HoldsJpegData()) return 1;
  const bool oneFile = ImageFormatOf(OutputType(options, source.picture.GetType())).holdsFrames;
  return oneFile ? 1 : source.picture.GetFrameCount();
}

// Ends a conversion that failed, with the picture's reason.
bool PictureFailed(const CxImage& picture, ConversionOutcome& outcome) {
  outcome.result = FileOutcome::Failed;
  outcome.error = picture.GetLastErrorCode();
  outcome.reason = picture.GetLastError();
  return false;
}

// Sets the colour depth and saves to outcome.outputPath, within the size limit when
// there is one; false, with the outcome, when the file cannot be written.
bool WritePicture(const ConversionOptions& options, uint32_t outputType, const ImageFormat& output,
                  const SaveOptions& saveOptions, CxImage& picture, int32_t depth, ConversionOutcome& outcome) {
  if (options.maxFileSize > 0) {
    // Smaller trials start from the picture before its depth is set.
    const CxImage beforeDepth = depth != 0 ? picture : CxImage();
    SetFramesDepth(picture, depth, output);
    const auto finish = [&](CxImage& smaller) { SetFramesDepth(smaller, depth, output); };
    return WriteWithinSize(options, outputType, output, saveOptions, picture, depth != 0 ? beforeDepth : picture,
                           finish, outcome);
  }
  SetFramesDepth(picture, depth, output);
  if (!picture.Save(outcome.outputPath, outputType, saveOptions)) return PictureFailed(picture, outcome);
  return true;
}

// Ends a conversion whose picture could not take the shape asked.
bool ShapingFailed(const std::string& reason, ConversionOutcome& outcome) {
  outcome.result = FileOutcome::Failed;
  outcome.reason = reason;
  return false;
}

// Ends a conversion whose file is written: the source's dates when asked.
bool Converted(const ConversionOptions& options, ConversionOutcome& outcome) {
  // The picture is written whole; dates that cannot be set leave it as it is.
  if (options.keepFileDates && outcome.sourceTimes) {
    platform::SetFileTimes(outcome.outputPath, *outcome.sourceTimes);
    for (const std::wstring& path : outcome.framePaths) platform::SetFileTimes(path, *outcome.sourceTimes);
  }
  outcome.result = FileOutcome::Converted;
  return true;
}

// The size the options resize a picture of `type` and `size` to.
codecs::PixelSize ResampledSize(const ConversionOptions& options, uint32_t type, codecs::PixelSize size) {
  const auto side = [](uint32_t length) { return static_cast<int32_t>(std::min<uint32_t>(length, INT32_MAX)); };
  const TargetSize target = OutputSize(options, type, side(size.width), side(size.height));
  return codecs::PixelSize{static_cast<uint32_t>(std::max(target.width, 0)),
                           static_cast<uint32_t>(std::max(target.height, 0))};
}

// Camera raws are read as the options say, the embedded preview only where it covers the
// size the options resize the raw to. With fast shrink a JPEG learns that size too, after
// the turn asked, and may decode at a reduced scale; not when it is cropped, as the crop
// comes before the resize and is given in the file's pixels. Other formats learn no size
// and read as always.
LoadOptions LoadOptionsFor(const ConversionOptions& options) {
  LoadOptions load;
  load.rawDevelop = options.rawDevelop;
  const bool shrinksJpegs = options.shrinkOnLoad && options.crop.kind == CropChoice::Kind::None;
  load.resampledSize = [&options, shrinksJpegs](uint32_t type, codecs::PixelSize upright) {
    if (type == kImageRaw) return ResampledSize(options, type, upright);
    if (type != kImageJpg || !shrinksJpegs) return upright;
    // A quarter turn swaps the sides the resize sees.
    if (options.rotate != 90 && options.rotate != 270) return ResampledSize(options, type, upright);
    const codecs::PixelSize turned = ResampledSize(options, type, {upright.height, upright.width});
    return codecs::PixelSize{turned.height, turned.width};
  };
  // A format of one picture keeps the first frame or page, unless each becomes a file.
  load.keepsFurtherFrames = [&options](uint32_t type) {
    return options.frames != kFramesFirst || ImageFormatOf(OutputType(options, type)).holdsFrames;
  };
  return load;
}

// One decode of a source's file, for the outputs whose loads need the same thing. The
// reader asks the load options questions (the size a JPEG or raw is resized to, whether
// further frames are kept) and its picture follows from the answers alone, so another
// output's options that answer every question asked alike (and read raws alike, where
// the file is one or may be) would decode the very same picture.
class Decode {
 public:
  explicit Decode(LoadOptions options) : options_(std::move(options)), load(std::make_shared<SharedSource>()) {}

  void Run(std::span<const uint8_t> file) {
    LoadOptions asking = options_;
    asking.resampledSize = [this](uint32_t type, codecs::PixelSize upright) {
      sizesAsked_.push_back({type, upright});
      return options_.resampledSize(type, upright);
    };
    asking.keepsFurtherFrames = [this](uint32_t type) {
      framesAsked_.push_back(type);
      return options_.keepsFurtherFrames(type);
    };
    CxImage& picture = load->source.picture;
    ConversionOutcome& outcome = load->outcome;
    load->loaded = picture.Decode(file, kImageNone, asking) && picture.IsValid();
    if (!load->loaded) {
      // A file of a known format that cannot be read is a picture lost, not a stray file.
      outcome.result = picture.LoadRecognisedFormat() ? FileOutcome::Failed : FileOutcome::NotAPicture;
      outcome.error = picture.GetLastErrorCode();
      outcome.reason = picture.GetLastError();
      return;
    }
    outcome.decodeNote = picture.GetDecodeNote();
  }

  bool NeedsAlike(const LoadOptions& other) const {
    const bool rawAlike = other.rawDevelop == options_.rawDevelop || (load->loaded && load->source.picture.GetType() != kImageRaw);
    return rawAlike &&
           std::all_of(sizesAsked_.begin(), sizesAsked_.end(),
                       [&](const auto& asked) {
                         const codecs::PixelSize mine = options_.resampledSize(asked.first, asked.second);
                         const codecs::PixelSize theirs = other.resampledSize(asked.first, asked.second);
                         return mine.width == theirs.width && mine.height == theirs.height;
                       }) &&
           std::all_of(framesAsked_.begin(), framesAsked_.end(), [&](uint32_t type) {
             return options_.keepsFurtherFrames(type) == other.keepsFurtherFrames(type);
           });
  }

 private:
  const LoadOptions options_;
  std::vector<std::pair<uint32_t, codecs::PixelSize>> sizesAsked_;
  std::vector<uint32_t> framesAsked_;

 public:
  const std::shared_ptr<SharedSource> load;
};

}  // namespace

void LoadSourceForOutputs(std::span<const ConversionOptions* const> outputs, const std::wstring& sourcePath,
                          std::vector<std::shared_ptr<SharedSource>>& loads) {
  loads.assign(outputs.size(), nullptr);
  // A file no reader claims is read no further than its head.
  std::string contents;
  PictureFileFailure failure;
  if (!ReadPictureFile(sourcePath, kImageNone, contents, failure)) {
    auto unread = std::make_shared<SharedSource>();
    ConversionOutcome& outcome = unread->outcome;
    outcome.error = failure.code;
    outcome.reason = failure.reason;
    if (failure.open == platform::OpenFailure::NotRegularFile) {
      // Put in place of a listed file meanwhile.
      outcome.result = FileOutcome::NotRegularFile;
    } else if (failure.open != platform::OpenFailure::None) {
      // A file listed and then not to be read (gone, locked, refused) may be a picture lost.
      outcome.result = FileOutcome::Failed;
      outcome.reason = std::string("cannot read the file: ") + platform::OpenFailureText(failure.open);
    } else {
      outcome.result = failure.recognised ? FileOutcome::Failed : FileOutcome::NotAPicture;
    }
    for (auto& load : loads) load = unread;
    return;
  }
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
  std::optional<std::optional<codecs::JpegHeader>> jpegHeader;
  std::shared_ptr<SharedSource> jpegData;  // the outputs that take the JPEG as its DCT data
  std::vector<std::shared_ptr<SharedSource>> loaded;  // every load, in the order made
  std::vector<Decode> decodes;
  decodes.reserve(outputs.size());  // each decode's questions go to where it stays
  for (size_t output = 0; output < outputs.size(); ++output) {
    const ConversionOptions& options = *outputs[output];
    if (std::optional<codecs::JpegHeader> header = PassedJpegHeader(options, contents, jpegHeader)) {
      if (!jpegData) {
        jpegData = std::make_shared<SharedSource>();
        jpegData->loaded = true;
        jpegData->source.jpegHeader = std::move(*header);
        loaded.push_back(jpegData);
      }
      loads[output] = jpegData;
      continue;
    }
    const LoadOptions load = LoadOptionsFor(options);
    const auto same = std::find_if(decodes.begin(), decodes.end(),
                                   [&](const Decode& decode) { return decode.NeedsAlike(load); });
    if (same != decodes.end()) {
      loads[output] = same->load;
      continue;
    }
    Decode& decode = decodes.emplace_back(load);
    loads[output] = decode.load;
    loaded.push_back(decode.load);
    decode.Run(bytes);
  }
  // The file's times are read now: a conversion in place replaces the source when it saves.
  const std::optional<platform::FileTimes> sourceTimes = platform::ReadFileTimes(sourcePath);
  for (const std::shared_ptr<SharedSource>& load : loaded) {
    if (!load->loaded) continue;
    load->outcome.sourceTimes = sourceTimes;
    load->outcome.sourcePath = sourcePath;
  }
  if (jpegData) jpegData->source.jpegFile = std::move(contents);  // last: the decodes read it
}

bool LoadSourcePicture(const ConversionOptions& options, const std::wstring& sourcePath, LoadedSource& source,
                       ConversionOutcome& outcome) {
  const ConversionOptions* const outputs[] = {&options};
  std::vector<std::shared_ptr<SharedSource>> loads;
  LoadSourceForOutputs(outputs, sourcePath, loads);
  source = std::move(loads.front()->source);
  outcome = std::move(loads.front()->outcome);
  return loads.front()->loaded;
}

bool NameOutput(const ConversionOptions& options, NameTemplate& nameTemplate, const std::wstring& sourceRoot,
                const std::wstring& relativeFolder, const std::wstring& fileName, const LoadedSource& source, ConversionOutcome& outcome) {
  const FormatEntry& format = ChosenFormat(options);
  const int32_t requestedBpp = RequestedDepth(options);
  const FileNameParts parts = SplitFileName(fileName);
  const uint32_t files = FilesOfFrames(options, source);
  std::vector<std::wstring> names =
      files > 1 ? nameTemplate.MakeFrameNames(parts.title, WithoutDots(parts.extension), format.ResultExtension(),
                                              source.Bpp(), requestedBpp, files)
                : std::vector<std::wstring>{nameTemplate.MakeName(parts.title, WithoutDots(parts.extension),
                                                                  format.ResultExtension(), source.Bpp(),
                                                                  requestedBpp)};
  if (options.destPath.empty()) {
    // Never the root folder of the drive, which is where an empty path would lead.
    outcome.result = FileOutcome::Failed;
    outcome.reason = "no destination folder";
    return false;
  }
  const std::wstring folder = OutputFolder(options, sourceRoot, relativeFolder);
  for (std::wstring& name : names) {
    if (options.fileNameUppercase) name = ApplyUppercase(name);
    name = folder + name;
  }
  outcome.outputPath = std::move(names.front());
  outcome.framePaths.assign(std::make_move_iterator(names.begin() + 1), std::make_move_iterator(names.end()));
  return true;
}

bool KeepsExistingOutput(const ConversionOptions& options, ConversionOutcome& outcome) {
  if (options.overwriteExistingFile) return false;
  const bool exists = platform::FileExists(outcome.outputPath) ||
                      std::any_of(outcome.framePaths.begin(), outcome.framePaths.end(),
                                  [](const std::wstring& path) { return platform::FileExists(path); });
  if (!exists) return false;
  outcome.result = FileOutcome::SkippedExisting;
  return true;
}

bool WriteOutput(const ConversionOptions& options, LoadedSource& source, ConversionOutcome& outcome) {
  CxImage& picture = source.picture;
  if (source.HoldsJpegData()) {
    codecs::OutputBytes jxl;
    if (RecompressJpeg(options, source, jxl)) {
      outcome.jpegToJxl = JpegToJxl::Recompressed;
      if (!platform::ReplaceFileContents(outcome.outputPath,
                                         std::string_view(reinterpret_cast<const char*>(jxl.data()), jxl.size()))) {
        outcome.result = FileOutcome::Failed;
        outcome.reason = "Can't create file";
        return false;
      }
      return Converted(options, outcome);
    }
    // libjxl cannot take it: its pixels are encoded instead.
    if (!DecodeKeptJpeg(source)) return PictureFailed(picture, outcome);
  }
  const FormatEntry& format = ChosenFormat(options);
  const uint32_t outputType = format.OutputType(picture.GetType());
  const ImageFormat& output = ImageFormatOf(outputType);
  // A JPEG decoded on its way to JPEG XL: its pixels change, or libjxl could not take it.
  if (picture.GetType() == kImageJpg && outputType == kImageJxl) outcome.jpegToJxl = JpegToJxl::PixelsEncoded;
  // A format of one picture gets the first frame or page, and the others go to files of
  // their own when NameOutput named them.
  std::vector<CxImage> ownFiles;
  if (!output.holdsFrames) ownFiles = picture.TakeFurtherFrames();
  ownFiles.resize(std::min(ownFiles.size(), outcome.framePaths.size()));
  int32_t depth = 0;
  std::string reason;
  for (uint32_t frame = 0; frame < picture.GetFrameCount(); ++frame) {
    if (!ShapePicture(options, output, picture.GetFrame(frame), depth, reason)) return ShapingFailed(reason, outcome);
  }
  // Every lossy writer takes its quality from here.
  const SaveOptions saveOptions{.metadata = static_cast<MetadataPolicy>(options.metadata),
                                .quality = static_cast<uint8_t>(options.quality)};
  if (!WritePicture(options, outputType, output, saveOptions, picture, depth, outcome)) return false;
  // The other frames' files, one frame held at a time; outcome.outputPath stays the first.
  const std::wstring firstPath = outcome.outputPath;
  for (size_t i = 0; i < ownFiles.size(); ++i) {
    if (!ShapePicture(options, output, ownFiles[i], depth, reason)) return ShapingFailed(reason, outcome);
    outcome.outputPath = outcome.framePaths[i];
    const bool written = WritePicture(options, outputType, output, saveOptions, ownFiles[i], depth, outcome);
    outcome.outputPath = firstPath;
    if (!written) return false;
    ownFiles[i].Destroy();
  }
  return Converted(options, outcome);
}

bool OptionsPassJpegData(const ConversionOptions& options, int32_t width, int32_t height, int32_t bpp) {
  if (OutputType(options, kImageJpg) != kImageJxl) return false;
  const bool effects = options.normalize || options.grayScale || options.negative || options.mirror || options.flip;
  const TargetSize target = OutputSize(options, kImageJpg, width, height);
  const int32_t depth = EffectiveDepth(ImageFormatOf(kImageJxl).depthRule, RequestedDepth(options));
  return !effects && !options.ShapesPixels() && target.width == width && target.height == height &&
         (depth == 0 || depth == bpp);
}

uint32_t OutputType(const ConversionOptions& options, uint32_t loadedType) {
  return ChosenFormat(options).OutputType(loadedType);
}

TargetSize OutputSize(const ConversionOptions& options, uint32_t loadedType, int32_t width, int32_t height) {
  return ComputeTargetSize(options, ImageFormatOf(OutputType(options, loadedType)), width, height);
}
