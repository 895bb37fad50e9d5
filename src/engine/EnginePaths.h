#pragma once
// The engine joins paths with "/"; the folder-creation call gets "\" separators.
#include <string>

// "\" turned into "/" and one trailing "/" removed: C:\Photos\ and C:/Photos both give
// C:/Photos.
std::wstring NormaliseFolderPath(const std::wstring& path);

// Every "/" turned into "\".
std::wstring WithBackslashes(const std::wstring& path);
