/*
 * Connects the resizing controls to the stored settings and greys out those that have no effect.
 * The constructor registers the controls that need no window; OnInitDialog sets the spin ranges,
 * then binds and fills the lists. After AllToControls has loaded the values, and again when the
 * user changes the type or the padding, the enabling is worked out from what the controls show,
 * not from the store. The colour button is drawn by OnDrawItem from the same setting that
 * OnCommand changes.
 */
#include "ui/panels/PanelResizing.h"

#include <commctrl.h>

#include <iterator>

#include "engine/EngineTables.h"
#include "settings/StoredSettings.h"
#include "ui/controls/ColourPicker.h"
#include "ui/res/resource.h"
#include "ui/window/Dpi.h"

namespace {
// The shapes offered; others can be typed.
constexpr const wchar_t* kCropTexts[] = {CropSetting::kOff, L"1:1", L"4:3", L"3:2", L"16:9", L"9:16"};
// The quarter turns, as the Rotate setting holds them.
constexpr int32_t kRotateValues[] = {0, 90, 180, 270};
constexpr const wchar_t* kRotateTexts[] = {L"0\u00B0", L"90\u00B0", L"180\u00B0", L"270\u00B0"};
// In the order of the stored anchor positions (OutputShape's kAnchorNames).
constexpr const wchar_t* kAnchorTexts[] = {L"Centre", L"Top",         L"Top right", L"Right",   L"Bottom right",
                                           L"Bottom", L"Bottom left", L"Left",      L"Top left"};
// The list position is what gets stored, so a name added to one array without the other must stop
// the build.
static_assert(std::size(kAnchorTexts) == std::size(kAnchorNames));

void FillList(HWND list, const auto& texts) {
  for (const wchar_t* text : texts) SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
}
}  // namespace

CPanelResizing::CPanelResizing(SettingsStore& store) : APanel(store, IDD_PANEL_RESIZING) {
  width.Register(IDC_WIDTH, keys::Width, this);
  height.Register(IDC_HEIGHT, keys::Height, this);
  percentage.Register(IDC_PERCENTAGE, keys::Percentage, this);
  shrinkOnly.Register(IDC_SHRINK_ONLY, keys::ShrinkOnly, this);
  fastShrink.Register(IDC_FAST_SHRINK, keys::ShrinkOnLoad, this);
  crop.Register(IDC_CROP, keys::CropRatio, this);
  padCanvas.Register(IDC_PAD_CANVAS, keys::PadCanvas, this);
  canvasColour.BindTransparent(IDC_CANVAS_TRANSPARENT);
  canvasColour.Register(IDC_CANVAS_COLOUR, keys::CanvasColour, this);
  resolution.Register(IDC_RESOLUTION, keys::Resolution, this);
}

void CPanelResizing::OnInitDialog() {
  widthSpin = Item(IDC_WIDTH_SPIN);
  heightSpin = Item(IDC_HEIGHT_SPIN);
  percentageSpin = Item(IDC_PERCENTAGE_SPIN);
  for (HWND spin : {widthSpin, heightSpin, percentageSpin}) {
    SendMessageW(spin, UDM_SETRANGE32, kSpinMinimum, kSpinMaximum);
  }
  resolutionSpin = Item(IDC_RESOLUTION_SPIN);
  // Unlike the sizes above, which start at 1, the resolution may be 0.
  SendMessageW(resolutionSpin, UDM_SETRANGE32, 0, kSpinMaximum);
  HWND list = Item(IDC_RESIZE_TYPE);
  resizeType.Bind(list);
  resizeType.Register(IDC_RESIZE_TYPE, keys::ResizeType, this);
  const ResizerTable& resizers = GetEngineTables().resizers;
  // The entries follow the table's order, because ApplyResizeType uses the list position as the
  // index into the same table.
  for (int32_t i = 0; i < resizers.Count(); ++i) {
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(resizers.At(i)->Name().c_str()));
  }

  FillList(Item(IDC_CROP), kCropTexts);
  anchor.Bind(Item(IDC_ANCHOR));
  anchor.Register(IDC_ANCHOR, keys::CropAnchor, this);
  FillList(Item(IDC_ANCHOR), kAnchorTexts);
  // Here position and value differ, so the values go along: the third entry, at position 2, stands
  // for 180.
  rotate.Bind(Item(IDC_ROTATE), {std::begin(kRotateValues), std::end(kRotateValues)});
  rotate.Register(IDC_ROTATE, keys::Rotate, this);
  FillList(Item(IDC_ROTATE), kRotateTexts);
}

// The base class has to go first: both calls after it read the controls it has just filled.
void CPanelResizing::AllToControls() {
  APanel::AllToControls();
  ApplyResizeType();
  ApplyPadding();
}

void CPanelResizing::ApplyPadding() {
  const bool padding = IsDlgButtonChecked(Handle(), IDC_PAD_CANVAS) != BST_UNCHECKED;
  const bool transparent = IsDlgButtonChecked(Handle(), IDC_CANVAS_TRANSPARENT) != BST_UNCHECKED;
  EnableWindow(Item(IDC_CANVAS_TRANSPARENT), padding);
  EnableWindow(Item(IDC_CANVAS_COLOUR), padding && !transparent);
}

void CPanelResizing::ApplyResizeType() {
  // Without a selection CB_GETCURSEL gives -1; when the table has no resizer for the index, the
  // boxes keep their state.
  const auto selected = static_cast<int32_t>(SendDlgItemMessageW(Handle(), IDC_RESIZE_TYPE, CB_GETCURSEL, 0, 0));
  const Resizer* resizer = GetEngineTables().resizers.At(selected);
  if (resizer == nullptr) return;
  const auto enable = [this](int box, HWND spin, bool used) {
    EnableWindow(Item(box), used);
    EnableWindow(spin, used);
  };
  enable(IDC_WIDTH, widthSpin, resizer->UsesWidth());
  enable(IDC_HEIGHT, heightSpin, resizer->UsesHeight());
  enable(IDC_PERCENTAGE, percentageSpin, resizer->UsesPercentage());
}

void CPanelResizing::OnCommand(int controlId, int notification) {
  switch (controlId) {
    case IDC_RESIZE_TYPE:
      if (notification == CBN_SELCHANGE) ApplyResizeType();
      break;
    case IDC_CROP:
      // Looked at only when the focus leaves, since a ratio being typed passes through unfinished
      // texts such as "16:".
      if (notification == CBN_KILLFOCUS) crop.RefuseUnreadable();
      break;
    case IDC_PAD_CANVAS:
    case IDC_CANVAS_TRANSPARENT:
      ApplyPadding();
      break;
    case IDC_CANVAS_COLOUR: {
      COLORREF colour = canvasColour.Colour();
      // The picker works on a copy, so the setting stays as it was unless it returns true.
      if (ui::PickColour(Handle(), colour)) canvasColour.SetColour(colour);
      break;
    }
    default:
      break;
  }
}

void CPanelResizing::OnDrawItem(const DRAWITEMSTRUCT& item) {
  if (item.CtlID != IDC_CANVAS_COLOUR) return;
  // A push button with the colour as its face; a disabled one shows no colour.
  RECT face = item.rcItem;
  UINT state = DFCS_BUTTONPUSH;
  if (item.itemState & ODS_SELECTED) state |= DFCS_PUSHED;
  DrawFrameControl(item.hDC, &face, DFC_BUTTON, state);
  const int inset = ui::Scaled(4, ui::WindowDpi(Handle()));
  InflateRect(&face, -inset, -inset);
  const bool enabled = (item.itemState & ODS_DISABLED) == 0;
  ui::UniqueBrush swatch(CreateSolidBrush(enabled ? canvasColour.Colour() : GetSysColor(COLOR_BTNFACE)));
  FillRect(item.hDC, &face, swatch.get());
  // System brushes belong to Windows and must not be deleted, so this one has no owner object,
  // unlike the swatch.
  FrameRect(item.hDC, &face, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  if (item.itemState & ODS_FOCUS) {
    // Half the inset back out: with an inset of 4 the focus rectangle lies 2 pixels outside the
    // swatch.
    InflateRect(&face, inset / 2, inset / 2);
    DrawFocusRect(item.hDC, &face);
  }
}
