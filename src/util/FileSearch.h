#pragma once
// Finding files below a folder by their extension, as the driver folders
// are searched.
#include <QString>
#include <QStringList>

namespace util {

// Full paths of all files below directory whose extension (from the last
// dot, dot included) equals extension ignoring case, or all files for ".*".
// Subdirectories are searched where they are met; links to directories are
// not followed; events keep running.
QStringList MakeFileList(const QString& directory, const QString& extension);

}  // namespace util
