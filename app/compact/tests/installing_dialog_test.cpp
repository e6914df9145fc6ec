// The compact installing dialog under showInstallProgress, over the compact frame: its phases
// driven by the file counters and by progress reports on the real "ProgressInfoData" event
// channel, CANCEL once across the phases ("cancelSend" on the real "controller" channel), the
// spinner at the end of the transfer closed by the job's end, and no way for the user to close
// either.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/compact/installing_dialog.h"
#include "app/compact/screens.h"
#include "app/compact/tests/compact_test.h"
#include "app/desktop/tests/installing_native_end.h"
#include "app/services/channel_client.h"
#include "engine/messenger.h"

namespace app::compact {
namespace {

using desktop::testing::NativeEnd;
using desktop::testing::report;
using services::Task;

class CompactInstallingViewTest : public testing::CompactTest {
protected:
    CompactInstallingViewTest() {
        NativeEnd::attach(native, link.host());
        client = std::make_unique<services::ChannelClient>(link.app());
        services::ChannelClient::bindProcessWide(client.get());
        services::bindFileCounters(container);
        services::totalFileCountNotifier()->setValue(4);
    }
    ~CompactInstallingViewTest() override {
        services::ChannelClient::bindProcessWide(nullptr);
        client.reset();
    }

    // Shows the window at `size` and runs showInstallProgress with the compact view over it and
    // a job that ends when `finish` completes.
    Task<> showWithJob(QSize size = kDesignFrame) {
        page->resize(size);
        showPage();
        view = makeInstallProgressView(page.get());
        return services::showInstallProgress(*view, container, token,
                                             [finish = finish]() { return finish.task(); });
    }

    QWidget* dialog() const {
        QWidget* open = layer("dialog.installing");
        return open ? open->findChild<QWidget*>("compact.installing") : nullptr;
    }
    template <class W>
    W* part(const QString& name) const {
        return dialog() ? dialog()->findChild<W*>(name) : nullptr;
    }
    QString title() const {
        return part<widgets::ParagraphText>("compact.installing.title")->text();
    }
    double bar() const { return part<CompactInstallingBar>("compact.installing.bar")->value(); }
    widgets::CardButton* cancel() const {
        return part<widgets::CardButton>("compact.installing.cancel");
    }

    // The back action and a tap in the corner of the barrier, on whatever layer is on top.
    void tryToClose() {
        const auto layers = widgets::openDialogLayers(page.get());
        ASSERT_FALSE(layers.empty());
        QWidget* top = layers.back();
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : top, Qt::Key_Escape);
        engine::testing::drainEvents();
        tap(top, QPoint(5, 5));
    }

    engine::MessengerLink link;
    std::shared_ptr<NativeEnd> native = std::make_shared<NativeEnd>();
    std::unique_ptr<services::ChannelClient> client;
    std::unique_ptr<services::InstallProgressView> view;
    services::CancellationToken token;
    services::Completer<void> finish;
};

TEST_F(CompactInstallingViewTest, PhasesFollowTheCountsAndTheReportsUntilTheSpinnerTheJobCloses) {
    // A report left from an earlier run moves nothing.
    container.notifier(services::progressInfoDataProvider)->set(report(4096, 0.5));
    const Task<> done = showWithJob();
    ASSERT_TRUE(dialog());
    EXPECT_EQ(title(), "(1/2) DOWNLOADING…");
    EXPECT_EQ(bar(), 0.0);
    services::currentFileCountNotifier()->countUp();
    EXPECT_EQ(bar(), 0.25);
    screenshots("installing_downloading");

    // Below 525 bytes the sent amount reads 0.000: still downloading, the bar still counts files.
    native->send(report(524, 0.3));
    EXPECT_EQ(title(), "(1/2) DOWNLOADING…");
    EXPECT_EQ(bar(), 0.25);
    native->send(report(525, 0.3));
    EXPECT_EQ(title(), "(2/2) TRANSFERRING…");
    EXPECT_DOUBLE_EQ(bar(), 0.3);
    screenshots("installing_transferring");
    tryToClose();
    EXPECT_EQ(layerNames(), QStringList{"dialog.installing"});

    native->send(report(1 << 20, 1.0));
    EXPECT_EQ(layerNames(), QStringList{"dialog.installingSpinner"});
    EXPECT_TRUE(
        layer("dialog.installingSpinner")->findChild<QWidget*>("compact.installing.spinner"));
    screenshots("installing_spinner");
    tryToClose();
    EXPECT_EQ(layerNames(), QStringList{"dialog.installingSpinner"});

    finish.complete();
    EXPECT_TRUE(engine::testing::waitUntil([&] { return done.isDone(); }));
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty());
}

TEST_F(CompactInstallingViewTest, CancelWorksOnceAcrossThePhases) {
    struct Case {
        const char* name;
        bool pressWhileTransferring;
        bool tokenCancelled;
        int cancelSends;
    };
    for (const auto& c :
         {Case{"Downloading", false, true, 0}, Case{"Transferring", true, false, 1}}) {
        token = services::CancellationToken();
        finish = services::Completer<void>();
        native->cancelSends = 0;
        const Task<> done = showWithJob();
        if (c.pressWhileTransferring) native->send(report(4096, 0.1));
        ASSERT_TRUE(cancel()) << c.name;
        EXPECT_TRUE(cancel()->isEnabled()) << c.name;
        tap(cancel());
        EXPECT_FALSE(cancel()->isEnabled()) << c.name;
        // Pressing does not close it; a later phase keeps the button off and a second press does
        // nothing.
        native->send(report(1 << 19, 0.5));
        ASSERT_TRUE(dialog()) << c.name;
        EXPECT_EQ(title(), "(2/2) TRANSFERRING…") << c.name;
        EXPECT_FALSE(cancel()->isEnabled()) << c.name;
        tap(cancel());
        EXPECT_TRUE(engine::testing::waitUntil([&] {
            return native->cancelSends == c.cancelSends;
        })) << c.name;
        engine::testing::drainEvents();
        EXPECT_EQ(native->cancelSends, c.cancelSends) << c.name;
        EXPECT_EQ(token.isCancelled(), c.tokenCancelled) << c.name;
        finish.complete();
        EXPECT_TRUE(engine::testing::waitUntil([&] { return done.isDone(); })) << c.name;
        engine::testing::drainEvents();
        EXPECT_TRUE(layerNames().isEmpty()) << c.name;
    }
}

TEST_F(CompactInstallingViewTest, TheCardIsDrawnInDesignUnits) {
    struct Case {
        QSize frame;
        int cardWidth;
        int barWidth;
        int cancelHeight;
    };
    for (const auto& c : {Case{kDesignFrame, 300, 252, 48}, Case{kDesignFrame * 2, 600, 504, 96}}) {
        finish = services::Completer<void>();
        const Task<> done = showWithJob(c.frame);
        ASSERT_TRUE(dialog());
        const auto* bar = part<CompactInstallingBar>("compact.installing.bar");
        EXPECT_EQ(bar->width(), c.barWidth) << c.frame.width();
        EXPECT_EQ(cancel()->height(), c.cancelHeight) << c.frame.width();
        EXPECT_EQ(static_cast<widgets::ModalCard*>(dialog())->cardRect().width(), c.cardWidth)
            << c.frame.width();
        // The card stands inside the frame.
        const QRect card = static_cast<widgets::ModalCard*>(dialog())->cardRect().translated(
            dialog()->mapTo(page.get(), QPoint()));
        EXPECT_TRUE(page->rect().contains(card)) << c.frame.width();
        finish.complete();
        EXPECT_TRUE(engine::testing::waitUntil([&] { return done.isDone(); }));
        engine::testing::drainEvents();
    }
}

TEST_F(CompactInstallingViewTest, ScreenshotsAtBothSizesAndInGerman) {
    const auto shoot = [this](const QString& suffix) {
        for (const QSize frame : {kDesignFrame, kDesignFrame * 2}) {
            finish = services::Completer<void>();
            const Task<> done = showWithJob(frame);
            services::currentFileCountNotifier()->countUp();
            const QString size = frame == kDesignFrame ? QString() : QStringLiteral("_780");
            screenshots("installing_downloading" + suffix + size);
            native->send(report(1 << 19, 0.6));
            screenshots("installing_transferring" + suffix + size);
            finish.complete();
            EXPECT_TRUE(engine::testing::waitUntil([&] { return done.isDone(); }));
            engine::testing::drainEvents();
        }
    };
    shoot("_en");
    scope->setLocale(l10n::Locale("de"));
    shoot("_de");
}

// The transfer's end reported after the job's end closed the dialog, before the closed dialog is
// gone: no spinner opens that nothing would close.
TEST_F(CompactInstallingViewTest, AReportOfTheTransfersEndAfterTheCloseOpensNoSpinner) {
    CompactInstallProgressView view(page.get());
    view.open(container, token);
    ASSERT_EQ(layerNames(), QStringList{"dialog.installing"});
    view.close();
    container.notifier(services::progressInfoDataProvider)->set(report(1 << 20, 1.0));
    engine::testing::drainEvents();
    EXPECT_TRUE(layerNames().isEmpty()) << layerNames().join(", ").toStdString();
}

}  // namespace
}  // namespace app::compact
