#pragma once
// The rename-template tokens offered by the renaming panel's menu, in menu order:
// the label shown and the text inserted into the template box.
#include <array>

struct RenameToken {
  const wchar_t* label;
  const wchar_t* token;
};

inline constexpr std::array<RenameToken, 11> kRenameTokens = {{
    {L"Default", L"{name}.{ext}"},
    {L"Original Image Name", L"{name}"},
    {L"Original Image Extension", L"{oext}"},
    {L"Result Image Extension", L"{ext}"},
    {L"Counter", L"{#}"},
    {L"Counter (2 digits)", L"{##}"},
    {L"Counter (3 digits)", L"{###}"},
    {L"Counter (4 digits)", L"{####}"},
    {L"Final bits per pixel", L"{bpp}"},
    {L"Requested bits per pixel", L"{rbpp}"},
    {L"Frame or page number", L"{frame}"},
}};
