// The desktop installing dialog under showInstallProgress: its phases driven by the file counters
// and by progress reports on the real "ProgressInfoData" event channel, CANCEL in each phase
// ("cancelSend" on the real "controller" channel), the spinner at the end of the transfer and
// the closing at the job's end.

#include <gtest/gtest.h>

#include "app/desktop/installing_dialog.h"
#include "app/desktop/tests/installing_native_end.h"
#include "app/services/channel_client.h"
#include "app/widgets/tests/popup_test.h"
#include "engine/messenger.h"

namespace app::desktop {
namespace {

using services::Task;

using testing::NativeEnd;
using testing::report;

class InstallingDialogTest : public widgets::testing::PopupTest {
protected:
    InstallingDialogTest() {
        NativeEnd::attach(native, link.host());
        client = std::make_unique<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        services::bindFileCounters(container);
        services::totalFileCountNotifier()->setValue(4);
    }
    ~InstallingDialogTest() override {
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
    }

    // Runs showInstallProgress with a job that ends when `finish` completes.
    Task<> showWithJob() {
        return showInstallProgress(page.get(), container, token, [finish = finish]() { return finish.task(); });
    }

    QWidget* dialog() const { return layer("dialog.installing"); }
    QString title() const { return part<widgets::ParagraphText>(dialog(), "installing.title")->text(); }
    double bar() const { return part<InstallingBar>(dialog(), "installing.bar")->value(); }
    widgets::CardButton* cancel() const { return part<widgets::CardButton>(dialog(), "installing.cancel"); }

    engine::MessengerLink link;
    std::shared_ptr<NativeEnd> native = std::make_shared<NativeEnd>();
    std::unique_ptr<services::ChannelClient> client;
    services::CancellationToken token;
    services::Completer<void> finish;
};

TEST_F(InstallingDialogTest, PhasesFollowTheCountsAndTheReportsUntilTheSpinner) {
    // A report left from an earlier run moves nothing.
    container.notifier(services::progressInfoDataProvider)->set(report(4096, 0.5));
    const Task<> done = showWithJob();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(title(), "(1/2)DOWNLOADING…");
    EXPECT_EQ(bar(), 0.0);
    services::currentFileCountNotifier()->countUp();
    EXPECT_EQ(bar(), 0.25);
    screenshots("desktop_installing_downloading");

    // Below 525 bytes the sent amount reads 0.000: still downloading, the bar still counts files.
    native->send(report(524, 0.3));
    EXPECT_EQ(title(), "(1/2)DOWNLOADING…");
    EXPECT_EQ(bar(), 0.25);
    native->send(report(525, 0.3));
    EXPECT_EQ(title(), "(2/2)TRANSFERRING…");
    EXPECT_DOUBLE_EQ(bar(), 0.3);
    screenshots("desktop_installing_transferring");

    // A dialog that opened above it meanwhile is not the installer's to close.
    widgets::DialogOptions options;
    options.objectName = "dialog.other";
    const auto other = widgets::showDialog(page.get(), new QWidget, options);
    native->send(report(1 << 20, 1.0));
    EXPECT_EQ(layerNames(), (QStringList{"dialog.other", "dialog.installingSpinner"}));
    other.close();
    engine::testing::drainEvents();
    screenshots("desktop_installing_spinner");
    // Neither Escape nor a click closes the spinner.
    pressEscape();
    clickOutside(layer("dialog.installingSpinner"));
    EXPECT_EQ(layerNames(), QStringList{"dialog.installingSpinner"});

    finish.complete();
    finished(done);
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(InstallingDialogTest, CancelWorksOnceForTheDialogsLife) {
    struct Case {
        const char* name;
        bool pressWhileTransferring;
        bool tokenCancelled;
        int cancelSends;
    };
    for (const auto& c : {Case{"Downloading", false, true, 0}, Case{"Transferring", true, false, 1}}) {
        token = services::CancellationToken();
        finish = services::Completer<void>();
        native->cancelSends = 0;
        const Task<> done = showWithJob();
        if (c.pressWhileTransferring) native->send(report(4096, 0.1));
        EXPECT_TRUE(cancel()->isEnabled()) << c.name;
        click(cancel());
        EXPECT_FALSE(cancel()->isEnabled()) << c.name;
        // Pressing does not close it; a later phase keeps the button off.
        native->send(report(1 << 19, 0.5));
        ASSERT_TRUE(dialog()) << c.name;
        EXPECT_EQ(title(), "(2/2)TRANSFERRING…") << c.name;
        EXPECT_FALSE(cancel()->isEnabled()) << c.name;
        click(cancel());
        EXPECT_TRUE(engine::testing::waitUntil([&] { return native->cancelSends == c.cancelSends; })) << c.name;
        EXPECT_EQ(token.isCancelled(), c.tokenCancelled) << c.name;
        // Escape and the barrier leave it open.
        pressEscape();
        clickOutside(dialog());
        EXPECT_EQ(layerNames(), QStringList{"dialog.installing"}) << c.name;
        finish.complete();
        finished(done);
        engine::testing::drainEvents();
        EXPECT_TRUE(layerNames().isEmpty()) << c.name;
    }
}

TEST_F(InstallingDialogTest, TheCardFitsTheWindowFromTheSmallestToAWideOne) {
    struct Case {
        const char* name;
        QSize window;
        const char* language;  // the longest warning is German
        int cardWidth;         // with its shadow's margins
    };
    const Task<> done = showWithJob();
    for (const auto& c : {Case{"Smallest", QSize(600, 600), "en", 600}, Case{"SmallestGerman", QSize(600, 600), "de", 600},
                          Case{"Default", QSize(1060, 780), "en", 848}, Case{"JustNarrower", QSize(820, 600), "en", 820}}) {
        scope->setLocale(l10n::Locale(c.language));
        page->resize(c.window);
        engine::testing::drainEvents();
        auto* card = dialog()->findChild<QWidget*>("popup.installing");
        ASSERT_TRUE(card) << c.name;
        EXPECT_EQ(card->width(), c.cardWidth) << c.name;
        // The warning, the title, the bar and CANCEL all lie inside the window, their texts whole.
        for (const char* name : {"installing.alert", "installing.alertText", "installing.title", "installing.bar",
                                 "installing.cancel"}) {
            auto* part = card->findChild<QWidget*>(name);
            ASSERT_TRUE(part) << name;
            const QRect inWindow(part->mapTo(page.get(), QPoint()), part->size());
            EXPECT_TRUE(page->rect().contains(inWindow)) << c.name << " " << name;
        }
        for (const char* name : {"installing.alertText", "installing.title"}) {
            const auto* text = part<widgets::ParagraphText>(dialog(), name);
            EXPECT_EQ(text->shownLines().join(' '), text->text()) << c.name << " " << name;
        }
        screenshots(QStringLiteral("desktop_installing_window_") + c.name);
    }
    finish.complete();
    finished(done);
}

TEST_F(InstallingDialogTest, AJobThatFailsClosesTheDialogAndPassesItsError) {
    services::totalFileCountNotifier()->setValue(0);
    const Task<> done = showWithJob();
    EXPECT_EQ(bar(), 0.0);
    finish.fail(std::runtime_error("disk full"));
    EXPECT_TRUE(engine::testing::waitUntil([&] { return done.isDone(); }));
    EXPECT_THROW(done.result(), std::runtime_error);
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
}

// A page that goes while its job runs takes nothing with it: the dialog, and the spinner after
// it, stand over the window until the job's end closes them, and a later transfer's end opens
// nothing for that run.
TEST_F(InstallingDialogTest, APageThatHasGoneStillHasItsDialogClosedAtTheJobsEnd) {
    auto other = widgets::testing::PopupTest::window(nullptr, QSize(400, 300));
    auto* context = new QWidget(other.get());
    const Task<> done = showInstallProgress(context, container, token, [finish = finish]() { return finish.task(); });
    ASSERT_EQ(widgets::openDialogLayers(other.get()).size(), 1u);
    delete context;
    engine::testing::drainEvents();
    EXPECT_EQ(widgets::openDialogLayers(other.get()).size(), 1u);
    // The transfer's end gives way to the spinner there.
    native->send(report(1 << 20, 1.0));
    engine::testing::drainEvents();
    auto open = widgets::openDialogLayers(other.get());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open.front()->objectName(), "dialog.installingSpinner");
    finish.complete();
    finished(done);
    engine::testing::drainEvents();
    EXPECT_TRUE(widgets::openDialogLayers(other.get()).empty());

    native->send(report(1 << 20, 1.0));
    engine::testing::drainEvents();
    EXPECT_TRUE(widgets::openDialogLayers(other.get()).empty());
}

// The transfer's end reported after the job's end closed the dialog, before the closed dialog is
// gone: no spinner opens that nothing would close.
TEST_F(InstallingDialogTest, AReportOfTheTransfersEndAfterTheCloseOpensNoSpinner) {
    DesktopInstallProgressView view(page.get());
    view.open(container, token);
    ASSERT_TRUE(dialog());
    view.close();
    container.notifier(services::progressInfoDataProvider)->set(report(1 << 20, 1.0));
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(", ").toStdString();
}

}  // namespace
}  // namespace app::desktop
