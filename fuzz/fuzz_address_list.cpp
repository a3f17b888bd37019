// A list of box addresses as a user's file gives it: every line is an
// address taken once, or a bad line reported with its number; nothing else.
#include <cstdint>

#include "FuzzInput.h"
#include "fleet/AddressList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const fleet::AddressList list = fleet::ReadAddressList(text);
  const qsizetype lines = text.count(QLatin1Char('\n')) + 1;
  fuzz::Check(list.addresses.size() + qsizetype(list.bad.size()) <= lines);
  QStringList once = list.addresses;
  fuzz::Check(once.removeDuplicates() == 0);
  int previous = 0;
  for (const fleet::BadLine& bad : list.bad) {
    fuzz::Check(bad.line > previous && bad.line <= lines && !bad.why.isEmpty());
    previous = bad.line;
  }
  fleet::DescribeBadLines(list.bad);
  return 0;
}
