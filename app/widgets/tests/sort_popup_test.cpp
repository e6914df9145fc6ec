// Name order and the sort selector: the order of names by UTF-16 code units as a case table,
// the selector on a real window driven by object name (one order per content type, every
// choice reported), and the shape of its two entries.

#include "app/widgets/sort_popup.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/widgets/tests/popup_test.h"

namespace app::widgets {
namespace {

using model::ContentType;
using services::StyleData;

std::vector<std::shared_ptr<StyleData>> entries(const std::vector<std::pair<std::string, std::string>>& records) {
    std::vector<std::shared_ptr<StyleData>> list;
    for (const auto& [id, name] : records) {
        auto record = model::emptyRecord<model::StyleMetaData>();
        record.productid = id;
        record.productname = name;
        list.push_back(std::make_shared<StyleData>(record));
    }
    return list;
}

std::vector<std::string> idsOf(const std::vector<std::shared_ptr<StyleData>>& list) {
    std::vector<std::string> ids;
    for (const auto& entry : list) ids.push_back(entry->id());
    return ids;
}

struct SortCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> records;  // id, name
    SortOrder order;
    std::vector<std::string> ids;
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class SortTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortTest, OrdersNamesByCodeUnits) {
    auto list = entries(GetParam().records);
    services::sort(list, GetParam().order);
    EXPECT_EQ(idsOf(list), GetParam().ids);
}

const std::vector<std::pair<std::string, std::string>> kCases = {
    {"b", "beta"}, {"A", "Alpha"}, {"a", "alpha"}, {"B", "Beta"}};
const std::vector<std::pair<std::string, std::string>> kEqual = {
    {"first", "Same"}, {"second", "Same"}, {"other", "Other"}, {"third", "Same"}};

INSTANTIATE_TEST_SUITE_P(
    Names, SortTest,
    ::testing::Values(
        SortCase{"CapitalsFirst", kCases, SortOrder::az, {"A", "B", "a", "b"}},
        SortCase{"CapitalsLastDescending", kCases, SortOrder::za, {"b", "a", "B", "A"}},
        SortCase{"AccentsByCodeUnit", {{"abaco", "Ábaco"}, {"zebra", "Zebra"}}, SortOrder::az,
                 {"zebra", "abaco"}},
        SortCase{"APrefixFirst", {{"long", "Rock Drive"}, {"short", "Rock"}}, SortOrder::az,
                 {"short", "long"}},
        SortCase{"EqualNamesKeepTheirOrder", kEqual, SortOrder::az,
                 {"other", "first", "second", "third"}},
        SortCase{"EqualNamesKeepTheirOrderDescending", kEqual, SortOrder::za,
                 {"first", "second", "third", "other"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SortOrderText, TextFormAndLabels) {
    EXPECT_EQ(toString(SortOrder::az), "SortOrder.az");
    EXPECT_EQ(toString(SortOrder::za), "SortOrder.za");
    const l10n::L10nEn texts;
    EXPECT_EQ(sortOrderText(texts, SortOrder::az), "A-Z");
    EXPECT_EQ(sortOrderText(texts, SortOrder::za), "Z-A");
}

TEST(RoundedCornerBorder, RoundsOnlyTheTopOrTheBottomCorners) {
    const QRectF box(0, 0, 128, 40);
    const RoundedCornerBorder top{{10, 10}, {10, 10}, {}, {}, 0, true};
    const RoundedCornerBorder bottom{{}, {}, {10, 10}, {10, 10}, 0, false};
    const auto topPath = top.outerPath(box);
    const auto bottomPath = bottom.outerPath(box);
    // The rounded corners leave their very corner out; the square ones keep it.
    EXPECT_FALSE(topPath.contains(QPointF(1, 1)));
    EXPECT_FALSE(topPath.contains(QPointF(127, 1)));
    EXPECT_TRUE(topPath.contains(QPointF(1, 39)));
    EXPECT_TRUE(topPath.contains(QPointF(127, 39)));
    EXPECT_TRUE(bottomPath.contains(QPointF(1, 1)));
    EXPECT_FALSE(bottomPath.contains(QPointF(1, 39)));
    EXPECT_FALSE(bottomPath.contains(QPointF(127, 39)));
    EXPECT_TRUE(topPath.contains(QPointF(64, 20)));
    EXPECT_EQ(topPath.boundingRect(), box);

    const auto scaled = top.scaled(2);
    EXPECT_EQ(scaled.topLeft, QPointF(20, 20));
    EXPECT_EQ(scaled.topRight, QPointF(20, 20));
    EXPECT_TRUE(scaled.top);
    EXPECT_EQ(RoundedCornerBorder({{}, {}, {}, {}, 3, true}).insets(), QMarginsF(3, 3, 3, 3));
}

class SortPopupTest : public testing::PopupTest {
protected:
    SortPopupTest() {
        selector = new SortPopup(
            ContentType::voice,
            [this](ContentType type, SortOrder order) { reported.emplace_back(type, order); },
            page.get());
        selector->move(200, 120);
        selector->resize(selector->sizeHint());
        selector->show();
        engine::testing::drainEvents();
    }

    // The open list: the overlay the selector holds, found by its name on the window.
    QWidget* overlay() const {
        for (auto* found : page->findChildren<QWidget*>("sortPopup.overlay")) {
            if (found == selector->overlay() && found->isVisible()) return found;
        }
        return nullptr;
    }
    void open() {
        QTest::mousePress(selector, Qt::LeftButton);
        QTest::mouseRelease(selector, Qt::LeftButton);
        engine::testing::drainEvents();
    }
    void choose(const char* entry) {
        ASSERT_TRUE(overlay());
        click(overlay()->findChild<QWidget*>(entry));
    }

    SortPopup* selector = nullptr;
    std::vector<std::pair<ContentType, SortOrder>> reported;
};

TEST_F(SortPopupTest, APressOpensTheListBesideTheLabelAndAChoiceIsReportedAndShown) {
    EXPECT_EQ(selector->labelText(), "A-Z");
    open();
    ASSERT_TRUE(overlay());
    const auto* panel = overlay()->findChild<QWidget*>("sortPopup.panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->geometry(), QRect(195, 105, 128, 81));
    screenshots("sort_popup_open");

    choose("sortPopup.za");
    engine::testing::drainEvents();
    EXPECT_FALSE(overlay());
    EXPECT_EQ(reported, (std::vector<std::pair<ContentType, SortOrder>>{{ContentType::voice, SortOrder::za}}));
    EXPECT_EQ(selector->labelText(), "Z-A");
    screenshots("sort_popup_za");
}

TEST_F(SortPopupTest, ChoosingTheCurrentOrderIsStillReported) {
    open();
    choose("sortPopup.az");
    engine::testing::drainEvents();
    EXPECT_EQ(reported, (std::vector<std::pair<ContentType, SortOrder>>{{ContentType::voice, SortOrder::az}}));
    EXPECT_FALSE(overlay());
}

TEST_F(SortPopupTest, ATapBesideTheListClosesItAndChangesNothing) {
    open();
    ASSERT_TRUE(overlay());
    QTest::mouseClick(overlay(), Qt::LeftButton, {}, QPoint(900, 600));
    engine::testing::drainEvents();
    EXPECT_FALSE(overlay());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(selector->order(ContentType::voice), SortOrder::az);
}

TEST_F(SortPopupTest, EachContentTypeKeepsItsOwnLastChoice) {
    open();
    choose("sortPopup.za");
    engine::testing::drainEvents();
    selector->setContentType(ContentType::song);
    EXPECT_EQ(selector->labelText(), "A-Z");
    open();
    choose("sortPopup.za");
    engine::testing::drainEvents();
    EXPECT_EQ(reported.back(), std::make_pair(ContentType::song, SortOrder::za));
    open();
    choose("sortPopup.az");
    engine::testing::drainEvents();
    selector->setContentType(ContentType::voice);
    EXPECT_EQ(selector->labelText(), "Z-A");
    EXPECT_EQ(selector->order(ContentType::song), SortOrder::az);
    EXPECT_EQ(selector->order(ContentType::style), SortOrder::az);
}

}  // namespace
}  // namespace app::widgets
