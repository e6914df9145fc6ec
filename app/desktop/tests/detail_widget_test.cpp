// The detail panel's frame: its header heights, its tabs by object name, and a tab choice that
// stops the real preview player playing a WAV of the local content server.

#include "app/desktop/detail_widget.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>

#include "app/desktop/tests/desktop_test.h"
#include "app/widgets/common_widgets.h"

namespace app::desktop {
namespace {

using namespace std::chrono_literals;
using services::AudioState;

class DetailWidgetTest : public testing::DesktopTest {
protected:
    DesktopDetailWidget* showPanel(std::optional<QString> title, std::vector<DesktopDetailTab> tabs) {
        std::vector<QWidget*> views;
        for (const auto tab : tabs) {
            auto* view = new QLabel(toString(tab));
            view->setObjectName("view." + toString(tab).section('.', 1));
            views.push_back(view);
        }
        auto* panel = new DesktopDetailWidget(container, std::move(title), 500, std::move(tabs),
                                              std::move(views));
        auto* layout = new QHBoxLayout(page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch();
        panel->setFixedWidth(391);
        layout->addWidget(panel, 0, Qt::AlignTop);
        showPage();
        return panel;
    }
    QAbstractButton* tab(const char* name) {
        return page->findChild<QAbstractButton*>(QString("detail.tab.") + name);
    }
};

TEST_F(DetailWidgetTest, TheHeaderIsLowOnlyWithoutATitle) {
    struct Case {
        std::optional<QString> title;
        int header;
    };
    const Case cases[] = {{std::nullopt, 51}, {QString(), 100}, {QString("Bossa Breeze"), 100}};
    for (const auto& c : cases) {
        DesktopDetailWidget* panel = showPanel(c.title, tabsFromContentType(model::ContentType::style));
        EXPECT_EQ(panel->headerHeight(), c.header);
        QWidget* body = panel->findChild<QWidget*>("detail.body");
        ASSERT_TRUE(body);
        EXPECT_EQ(body->mapTo(panel, QPoint(0, 0)).y(), c.header);
        EXPECT_EQ(body->height(), 500 - c.header);
        EXPECT_EQ(panel->height(), 500);
        auto* title = panel->findChild<QWidget*>("detail.title");
        EXPECT_EQ(title != nullptr, c.title.has_value());
        if (c.title && !c.title->isEmpty()) screenshots("detail_titled");
        delete panel;
        delete page->layout();
    }
}

TEST_F(DetailWidgetTest, APanelStartsAtItsFirstTabAndAVoiceOrSongPanelHasOnlyInfo) {
    DesktopDetailWidget* voice = showPanel(QString("Warm Pad"), tabsFromContentType(model::ContentType::voice));
    EXPECT_TRUE(tab("info"));
    EXPECT_FALSE(tab("voice"));
    EXPECT_EQ(voice->currentIndex(), 0);
    delete voice;
    delete page->layout();

    DesktopDetailWidget* pack = showPanel(std::nullopt, tabsFromContentType(model::ContentType::pack));
    for (const char* name : {"info", "style", "voice", "multipad", "song"}) EXPECT_TRUE(tab(name)) << name;
    EXPECT_EQ(pack->currentView()->objectName(), "view.info");
    QTest::mouseClick(tab("multipad"), Qt::LeftButton);
    EXPECT_EQ(pack->currentView()->objectName(), "view.multipad");
    screenshots("detail_pack_tabs");
}

TEST_F(DetailWidgetTest, SwitchingBackToInfoWhileAPreviewPlaysStopsIt) {
    DesktopDetailWidget* panel = showPanel(QString("Bossa Breeze"), tabsFromContentType(model::ContentType::style));
    QTest::mouseClick(tab("voice"), Qt::LeftButton);
    EXPECT_EQ(panel->currentView()->objectName(), "view.voice");
    auto player = container.notifier(services::justAudioStateProvider);
    player->play("V1", servedWav("V1", 3000));
    ASSERT_TRUE(engine::testing::waitUntil([&] { return player->state() == AudioState::playing; }, 20s));
    QTest::mouseClick(tab("info"), Qt::LeftButton);
    EXPECT_EQ(panel->currentView()->objectName(), "view.info");
    EXPECT_TRUE(engine::testing::waitUntil([&] { return player->state() == AudioState::paused; }));
}

TEST_F(DetailWidgetTest, ViewsMustMatchTheTabs) {
    EXPECT_THROW(DesktopDetailWidget(container, std::nullopt, 300, {DesktopDetailTab::info}, {}),
                 std::invalid_argument);
}

}  // namespace
}  // namespace app::desktop
