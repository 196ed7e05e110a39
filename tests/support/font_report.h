// What InitText adds to the report of a font.ftb it cannot open: the folder it
// looked in, in full, and the installed copy of the font.
#pragma once

#include <filesystem>
#include <string>

inline std::string FontReportNote(const std::filesystem::path& folder) {
  return " (looked in " + std::filesystem::canonical(folder).string() + "; the installed copy is " +
         RASTER_INSTALLED_FONT_FILE + ")";
}
