#pragma once
// Where each box was last found, kept between jobs in the spooler's cache
// folder: one "SERIAL ADDRESS" line per box. A box that moved is asked at
// its new address first, without listening for announcements again. The
// file is only a hint: missing, unreadable or damaged, it costs the search.
#include <optional>
#include <string>

namespace backend {

// $CUPS_CACHEDIR/ruze3-addresses; empty when the spooler gave no cache folder.
std::string AddressCachePath();

// The address last remembered for serial; nullopt when there is none or
// the file holds nothing usable for it.
std::optional<std::string> CachedAddress(const std::string& path, const std::string& serial);

// Remembers serial at address, keeping the other boxes' lines (a bounded
// number of them). Written whole under another name and renamed, so that a
// backend reading at the same time sees the old file or the new one.
// False when the file could not be written.
bool RememberAddress(const std::string& path, const std::string& serial, const std::string& address);

}  // namespace backend
