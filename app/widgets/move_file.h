#pragma once

// Moves a file to a new path on a worker thread.

#include <QString>

#include "app/services/task.h"

namespace app::widgets {

// Renames the file to `newPath` and completes with the new path. When the rename fails with a
// file-system error (another volume, for one), copies the file to `newPath` (replacing a file
// there), deletes the source and completes with the copy's path. An error of the copy or the
// delete fails the task with std::filesystem::filesystem_error; the source may then still exist.
services::Task<QString> moveFile(QString file, QString newPath);

}  // namespace app::widgets
