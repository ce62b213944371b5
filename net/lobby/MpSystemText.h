// MpSystemText.h - copying texts into the lobby client's fixed fields: cut to the field, always
// terminated.
#pragma once

#include <cstdio>
#include <string>

// Into a field of SIZE bytes at TO (nothing for a null TO).
inline void MpSystemCopyText(char* to, size_t size, const char* from)
{
  if (to && size)
    std::snprintf(to, size, "%s", from ? from : "");
}

template <size_t N>
void MpSystemCopyText(char (&to)[N], const char* from)
{
  std::snprintf(to, N, "%s", from ? from : "");
}

template <size_t N>
void MpSystemCopyText(char (&to)[N], const std::string& from)
{
  MpSystemCopyText(to, from.c_str());
}
