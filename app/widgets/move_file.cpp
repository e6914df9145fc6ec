/*
 * Moves a file on a worker thread by renaming it, and falls back to copying and deleting when the
 * rename throws.
 */
#include "app/widgets/move_file.h"

#include <QFile>
#include <filesystem>

namespace app::widgets {

services::Task<QString> moveFile(QString file, QString newPath) {
    return services::runOnWorker([file = std::move(file), newPath = std::move(newPath)] {
        const std::filesystem::path source(QFile::encodeName(file).toStdString());
        const std::filesystem::path target(QFile::encodeName(newPath).toStdString());
        try {
            std::filesystem::rename(source, target);
        } catch (const std::filesystem::filesystem_error&) {
            std::filesystem::copy_file(source, target,
                                       std::filesystem::copy_options::overwrite_existing);
            // Reached only once the copy has returned, so a copy that throws leaves the source in
            // place.
            std::filesystem::remove(source);
        }
        return newPath;
    });
}

}  // namespace app::widgets
