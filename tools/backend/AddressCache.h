#pragma once
// Where each queue's box was last found, kept between jobs in the spooler's
// cache folder: a first line "ruze3-addresses 2", then one line per queue,
// "QUEUE SERIAL URI-HOST ADDRESS [MAC]" ("-" for no queue or no host). An
// entry counts only for the URI it was made for: a job whose queue now
// names another serial or host drops its queue's entry, so the entry never
// comes back when the queue is pointed back. Other queues' entries stay,
// also for the same box at another of its addresses. MAC is the hardware
// address the box reported at the URI's host, for queues whose URI does
// not hold one. The file is only a hint: missing, unreadable, damaged or
// of an earlier form, it costs the search. Concurrent jobs change it one
// at a time (a lock beside it), so none loses another's entry.
#include <optional>
#include <string>

namespace backend {

struct CacheEntry {
  std::string queue;            // the spooler's queue ("" when the backend runs without one)
  std::string serial;           // of the queue's URI when the entry was made
  std::string uriHost;          // the host of that URI ("" for none)
  std::string address;          // where the box answered last
  std::string hardwareAddress;  // learned at uriHost; may be empty
};

// $CUPS_CACHEDIR/ruze3-addresses; empty when the spooler gave no cache folder.
std::string AddressCachePath();

// The queue's entry when it was made for serial at uriHost; nullopt when
// there is none, it was made for another URI, or the file holds nothing
// usable for it.
std::optional<CacheEntry> CachedEntry(const std::string& path, const std::string& queue, const std::string& serial,
                                      const std::string& uriHost);

// Keeps entry in place of its queue's, with the other lines (a bounded
// number of them). Read, changed and written whole under another name and
// renamed while holding the lock, so a backend reading at the same time
// sees the old file or the new one, and one writing waits its turn. False
// when the file could not be written.
bool Remember(const std::string& path, const CacheEntry& entry);

// Drops the queue's entry when it was made for another serial or host than
// these: the queue's URI has changed since. True when nothing had to go or
// it went.
bool ForgetOtherUris(const std::string& path, const std::string& queue, const std::string& serial,
                     const std::string& uriHost);

}  // namespace backend
