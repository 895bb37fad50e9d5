#pragma once
// The engine joins paths with "/"; the folder-creation call gets "\" separators.
#include <string>

// "\" turned into "/" and one trailing "/" removed: C:\Photos\ and C:/Photos both give
// C:/Photos.
std::wstring NormaliseFolderPath(const std::wstring& path);

// Every "/" turned into "\".
std::wstring WithBackslashes(const std::wstring& path);

// A destination may start from the folder of each source file: "{source}/web" writes
// the files of C:/Photos/2024 into C:/Photos/2024/web. The destination with every
// "{source}" replaced by `sourceFolder`.
inline constexpr wchar_t kSourceFolderToken[] = L"{source}";
bool NamesSourceFolder(const std::wstring& destination);
std::wstring DestinationFolder(const std::wstring& destination, const std::wstring& sourceFolder);
