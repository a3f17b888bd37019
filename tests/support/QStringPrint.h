#pragma once
// Readable QString values in GoogleTest failure messages: as compared
// values (PrintTo) and streamed into a message (operator<<).
#include <QString>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline std::ostream& operator<<(std::ostream& os, const QString& s) { return os << s.toStdString(); }
