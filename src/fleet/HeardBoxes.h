#pragma once
// The boxes heard announcing themselves, as the fleet needs them: whoever
// listens (the main window's list, ruze3-cli's wait) hands them over in this
// form, so the fleet does not depend on how they are heard.
#include <QDateTime>
#include <QString>
#include <vector>

namespace fleet {

struct HeardBox {
  QString address;
  QString name;
  QDateTime heardAt;
};

class HeardBoxes {
 public:
  virtual ~HeardBoxes() = default;
  virtual std::vector<HeardBox> Heard() const = 0;
};

}  // namespace fleet
