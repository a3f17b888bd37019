#pragma once
// Where each box was last found, kept between jobs in the spooler's cache
// folder, one line per queue's box: "SERIAL URI-HOST ADDRESS [MAC]". An
// entry counts only for a URI with that host: after `lpadmin -v` names
// another host it is passed over, and dropped at the next job. MAC is the hardware address the box
// reported at the URI's host, for queues whose URI does not hold one. The
// file is only a hint: missing, unreadable or damaged, it costs the search.
// Concurrent jobs change it one at a time (a lock beside it), so none loses
// another's entry.
#include <optional>
#include <string>

namespace backend {

struct CacheEntry {
  std::string serial;
  std::string uriHost;          // the host of the URI the entry was made for ("" for none)
  std::string address;          // where the box answered last
  std::string hardwareAddress;  // learned at uriHost; may be empty
};

// $CUPS_CACHEDIR/ruze3-addresses; empty when the spooler gave no cache folder.
std::string AddressCachePath();

// The entry for serial made for a URI with uriHost; nullopt when there is
// none or the file holds nothing usable for it.
std::optional<CacheEntry> CachedEntry(const std::string& path, const std::string& serial, const std::string& uriHost);

// Keeps entry in place of the one for its serial and URI host, with the
// other lines (a bounded number of them). Read, changed and written whole
// under another name and renamed while holding the lock, so a backend
// reading at the same time sees the old file or the new one, and one
// writing waits its turn. False when the file could not be written.
bool Remember(const std::string& path, const CacheEntry& entry);

// Drops the entries for serial made for a URI with another host than
// uriHost: the queue's address has changed since, and what was found or
// learned for the old one must not come back if the queue is pointed there
// again. True when nothing had to go or it went.
bool ForgetOtherHosts(const std::string& path, const std::string& serial, const std::string& uriHost);

}  // namespace backend
