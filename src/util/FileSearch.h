#pragma once
// Finding files below a folder by their extension, as the driver folders
// are searched.
#include <QString>
#include <QStringList>
#include <functional>

namespace util {

// Full paths of all files below directory whose extension (from the last
// dot, dot included) equals extension ignoring case, or all files for ".*".
// Subdirectories are searched where they are met; links to directories are
// not followed. carryOn, when given, is asked before each entry: false ends
// the search with what was found so far (the user cancelled).
QStringList MakeFileList(const QString& directory, const QString& extension, const std::function<bool()>& carryOn = {});

}  // namespace util
