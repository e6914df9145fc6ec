/*
 * Moves real files between temporary folders and checks the task's result, the source and the
 * target afterwards. Each test starts the move, waits for the task to finish and only then reads
 * its result, which is either the target path or a thrown file system error. One folder belongs to
 * the fixture; the tests that need a second volume try to make another one on the memory file
 * system.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>
#include <sys/stat.h>

#include "app/widgets/move_file.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets {
namespace {

class WidgetsMoveFileTest : public testing::WidgetsTest {
protected:
    static void write(const QString& path, const QByteArray& content) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Gives an empty array when the file cannot be opened, so a content check fails for a missing
    // target too.
    static QByteArray read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Waits until the task is done, since the move need not be complete when the call returns. A
    // wait that runs out is reported as a failure here.
    template <class T>
    static void finish(const services::Task<T>& task) {
        ASSERT_TRUE(engine::testing::waitUntil([&] { return task.isDone(); }));
    }
    // Returns 0 when the path cannot be examined. Two paths on different devices are what makes a
    // plain rename impossible.
    static dev_t deviceOf(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : 0;
    }

    QTemporaryDir here;
};

TEST_F(WidgetsMoveFileTest, RenamesWithinAVolume) {
    const QString source = here.filePath("download.tmp");
    const QString target = here.filePath("styles/pack.vsf");
    write(source, "pack bytes");
    // The target's folder is made beforehand because the move does not create it, as the failing
    // copy further down shows.
    QDir().mkpath(here.filePath("styles"));

    const auto moved = moveFile(source, target);
    finish(moved);
    EXPECT_EQ(moved.result(), target);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(read(target), "pack bytes");
}

TEST_F(WidgetsMoveFileTest, AcrossVolumesFallsBackToCopyAndDelete) {
    // /dev/shm is a memory file system: a rename from the temporary folder to it fails.
    QTemporaryDir other(QStringLiteral("/dev/shm/crateloom-move-XXXXXX"));
    // Without a second device the rename would simply succeed and the fallback would never run, so
    // the test is skipped rather than passed for the wrong reason.
    if (!other.isValid() || deviceOf(other.path()) == deviceOf(here.path())) {
        GTEST_SKIP() << "no second file system to move to";
    }
    const QString source = here.filePath("download.tmp");
    const QString target = other.filePath("pack.vsf");
    write(source, QByteArray(300 * 1024, 'x'));
    write(target, "an older file");  // replaced

    const auto moved = moveFile(source, target);
    finish(moved);
    EXPECT_EQ(moved.result(), target);
    EXPECT_FALSE(QFile::exists(source));
    EXPECT_EQ(read(target), QByteArray(300 * 1024, 'x'));
}

TEST_F(WidgetsMoveFileTest, AFailingCopyPassesItsErrorOnAndKeepsTheSource) {
    QTemporaryDir other(QStringLiteral("/dev/shm/crateloom-move-XXXXXX"));
    const QString source = here.filePath("download.tmp");
    write(source, "pack bytes");
    // A folder that does not exist: the rename fails, and so does the copy.
    const QString target = (other.isValid() ? other.path() : here.path()) + "/missing/pack.vsf";

    const auto moved = moveFile(source, target);
    finish(moved);
    // The error surfaces when the result is read, not when the move is started. The source must
    // still hold its bytes, so a caller can try again.
    EXPECT_THROW(moved.result(), std::filesystem::filesystem_error);
    EXPECT_EQ(read(source), "pack bytes");
    EXPECT_FALSE(QFile::exists(target));
}

TEST_F(WidgetsMoveFileTest, AMissingSourceFails) {
    const auto moved = moveFile(here.filePath("gone.tmp"), here.filePath("pack.vsf"));
    finish(moved);
    EXPECT_THROW(moved.result(), std::filesystem::filesystem_error);
    EXPECT_FALSE(QFile::exists(here.filePath("pack.vsf")));
}

}  // namespace
}  // namespace app::widgets
