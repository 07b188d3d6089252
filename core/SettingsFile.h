#pragma once

#include <string>

class TKReg;

/// `kind` is the header's " - CONFIGURATIONFILE" in the language of the moment.
void ExportSettings(const TKReg& settings, const std::string& path, const std::string& kind);

/// Stores all of the file's values, or throws and stores none. Lines that the file lacks count as empty.
void ImportSettings(const TKReg& settings, const std::string& path);
