#pragma once
// The backend's command line as the spooler gives it, read before anything
// else runs: no library may take options out of it first (a job titled
// like an option must not shift the file name or the copies).
//   ruze3                                         list the printers
//   ruze3 job-id user title copies options [file]
#include <string>

namespace backend {

struct JobArguments {
  enum class Mode { List, Print, Wrong };
  Mode mode = Mode::Wrong;
  std::string deviceUri;  // DEVICE_URI, else argv[0]
  std::string jobId, user, title, options;
  // Copies the backend makes itself: those asked for when the job is a
  // file, 1 when it comes on standard input (the filters made them).
  int copies = 1;
  std::string file;   // empty: the job comes on standard input
  std::string wrong;  // why Mode::Wrong
};

JobArguments ReadJobArguments(int argc, const char* const* argv, const char* deviceUriVariable);

}  // namespace backend
