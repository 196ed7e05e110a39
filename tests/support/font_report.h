// What InitText adds to the report of a font.ftb it cannot open: the folder it
// looked in, in full, and the installed copy of the font.
#pragma once

#include <filesystem>
#include <string>

// The installed copy that a program of the build names: the configured
// prefix's, or on Windows, where that prefix is a path of the system that
// built it, the copy's place in the package.
inline std::string InstalledFontCopyOfTheBuild() {
  if (std::filesystem::path(RASTER_INSTALLED_FONT_FILE).is_absolute()) return RASTER_INSTALLED_FONT_FILE;
  return std::filesystem::path("share/raster/font.ftb").make_preferred().string() +
         " in the folder the package was installed to";
}

inline std::string FontReportNote(const std::filesystem::path& folder, const std::string& installed_copy) {
  return " (looked in " + std::filesystem::canonical(folder).string() + "; the installed copy is " + installed_copy +
         ")";
}

inline std::string FontReportNote(const std::filesystem::path& folder) {
  return FontReportNote(folder, InstalledFontCopyOfTheBuild());
}
