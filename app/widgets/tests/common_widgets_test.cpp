/*
 * Builds the shared desktop widgets, puts them in a page window and checks them by geometry, by
 * the pixels of a grabbed picture and by the callbacks that clicks and keys set off. Tests that
 * depend on the palette run once per brightness mode and set the mode before they build anything.
 * The keyboard, chip and pack helpers make the input, and hasInk and brightest read the pictures.
 * The pack and network image tests use a fixture with a local content server, whose answers are
 * scripted before a widget asks for them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>

#include "app/services/analytics.h"
#include "app/services/testing/content_server_test.h"
#include "app/services/testing/leftover_work.h"
#include "app/widgets/common_widgets.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::widgets {
namespace {

using model::ConnectType;
using model::Instruments;
using model::MyKeyboardItem;
using services::AsyncValue;
using Texts = std::vector<QString>;

MyKeyboardItem keyboard(Instruments instrument, std::string name, std::string serial) {
    MyKeyboardItem item;
    item.instrument = instrument;
    item.userDefinedName = std::move(name);
    item.serialNumber = std::move(serial);
    return item;
}

// Whether any pixel of the box differs from the colour at the box's first pixel.
bool hasInk(const QImage& image, const QRect& box) {
    // The first pixel is the reference, so a box filled evenly with one colour counts as empty.
    // The box is in the image's own pixels and has to lie inside it; its right and bottom edges
    // are included in the search.
    const QColor background = image.pixelColor(box.topLeft());
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (image.pixelColor(x, y) != background) return true;
        }
    }
    return false;
}

// Reads the red channel alone, which is enough for white or grey lines on a dark page. An image
// without pixels gives 0.
int brightest(const QImage& image) {
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) most = std::max(most, image.pixelColor(x, y).red());
    }
    return most;
}

using testing::kModes;

class WidgetsCommonTest : public testing::WidgetsTest {};

// --- headline ------------------------------------------------------------------------------

TEST_F(WidgetsCommonTest, HeadlineStandsInsetInTheMiddleOfA64HighBar) {
    for (const Brightness mode : kModes) {
        setMode(mode);
        auto* clear = new PaletteText("CLEAR", appFont(FontFace::regular, 14), [] { return QColor(0xFC, 0x4A, 0x4A); });
        auto* icon = glyphLabel(IconFont::drovikAppIcons, 0xE80D, 20, [] { return drovikColors().textColor(); });
        QWidget* bar = CommonDesktopWidgets::headline("PREVIEW", clear, icon);
        auto page = window(bar, QSize(420, 100));
        EXPECT_EQ(bar->height(), 64);
        EXPECT_EQ(bar->width(), 420);
        auto* title = bar->findChild<PaletteText*>("headline.title");
        ASSERT_TRUE(title);
        // geometry() is relative to the direct parent, which need not be the bar, so the parent's
        // offset in the bar is added before the centres are compared.
        const auto middle = [bar](QWidget* part) { return QRectF(part->geometry()).translated(part->parentWidget()->mapTo(bar, QPoint())).center(); };
        EXPECT_NEAR(middle(title).y(), 32, 1);
        EXPECT_NEAR(middle(clear).y(), middle(title).y(), 1);
        // The action keeps the title's inset from the right edge.
        EXPECT_EQ(clear->mapTo(bar, clear->rect().topRight()).x(), 419 - 16);
        // The icon starts at 18. The title follows at 46, which is 18 plus the icon's width of 20
        // and a gap of 8.
        EXPECT_EQ(icon->mapTo(bar, QPoint(0, 0)).x(), 16 + 2);
        EXPECT_EQ(title->mapTo(bar, QPoint(0, 0)).x(), 16 + 2 + 20 + 8);
        // The band is the palette's headline colour over the page.
        const QImage image = page->grab().toImage();
        QColor expected = drovikColors().mainBackgroundColor();
        const QColor band = drovikColors().listInformationLineColor();
        // The band's colour may be translucent, so the expected red is mixed as the painter does
        // it: page * (1 - alpha) + band * alpha. An alpha of 0.5 would give the mean of both reds.
        // The check allows a difference of 1 for rounding.
        expected.setRedF(expected.redF() * (1 - band.alphaF()) + band.redF() * band.alphaF());
        EXPECT_NEAR(image.pixelColor(300, 4).red(), expected.red(), 1);
        // The bar ends at 64 and the page goes on to 100, so a pixel at 80 must show the bare
        // page.
        EXPECT_EQ(image.pixelColor(300, 80), drovikColors().mainBackgroundColor());
        screenshot(page.get(), "headline", mode);
    }
}

// --- chip area -----------------------------------------------------------------------------

// A chip as the filter panels draw theirs: a rounded outline and its text.
QWidget* chip(int index, const Texts& items) {
    // The text is copied into the paint function, because painting happens later than this call
    // and the list belongs to the caller. The index has to be within the list.
    auto* button = new PaintedButton([text = items[static_cast<std::size_t>(index)]](
                                         QPainter& painter, const QRect& box, bool) {
        painter.setPen(QPen(drovikColors().dividerColor(), 1));
        painter.setBrush(drovikColors().advancedButtonBackgroundColor());
        // A pen 1 wide is centred on its path. Moving the outline in by half a pixel puts the
        // stroke on whole pixels inside the box instead of cutting it at the edge.
        painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.setFont(appFont(FontFace::regular, 14, 1.0));
        painter.setPen(drovikColors().textColor());
        painter.drawText(box, Qt::AlignCenter, text);
    });
    // The tests find a chip again by this name, which carries its index.
    button->setObjectName(QString("chip%1").arg(index));
    button->setFixedSize(110, 33);
    return button;
}

TEST_F(WidgetsCommonTest, ChipsRunLeftToRightAndWrap12Apart) {
    for (const Brightness mode : kModes) {
        setMode(mode);
        std::vector<int> built;
        const Texts regions = {"EUROPE", "ASIA", "AFRICA", "OCEANIA", "AMERICAS", "MIDDLE EAST", "LATIN"};
        QWidget* area = CommonDesktopWidgets::asyncWrapView(
            AsyncValue<Texts>::data(regions), [&](int index, const Texts& items) {
                EXPECT_EQ(items.size(), regions.size());
                built.push_back(index);
                return chip(index, items);
            });
        auto page = window(area, QSize(380, 200));
        // Also fails when a chip is built twice or out of order, for example by a second layout
        // pass that calls the builder again.
        EXPECT_EQ(built, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
        // Three chips of 110 fit in 380 with 12 between them; the fourth starts a new line.
        const QPoint expected[] = {{0, 0}, {122, 0}, {244, 0}, {0, 45}, {122, 45}, {244, 45}, {0, 90}};
        // The column step is 110 + 12 = 122 and the line step 33 + 12 = 45, so chip 4 stands at
        // (122, 45). Three chips take 354 of the 380; a fourth would need 476.
        for (int i = 0; i < 7; ++i) {
            auto* item = area->findChild<QAbstractButton*>(QString("chip%1").arg(i));
            ASSERT_TRUE(item);
            EXPECT_EQ(item->pos(), expected[i]) << i;
        }
        screenshot(page.get(), "chips", mode);
    }
}

TEST_F(WidgetsCommonTest, ChipAreaShowsASpinnerWhileLoadingAndNothingAfterAnError) {
    // Counts builder calls over both states. It has to stay 0, since neither state has a list to
    // build chips from.
    int calls = 0;
    auto builder = [&](int index, const Texts& items) { ++calls; return chip(index, items); };
    // These areas are never put in a page, so the test owns them itself.
    std::unique_ptr<QWidget> loading(CommonDesktopWidgets::asyncWrapView(AsyncValue<Texts>::loading(), builder));
    EXPECT_EQ(testing::childrenOfType<Spinner>(loading.get()).size(), 1u);
    std::unique_ptr<QWidget> failed(CommonDesktopWidgets::asyncWrapView(
        AsyncValue<Texts>::error(std::make_exception_ptr(std::runtime_error("offline"))), builder));
    // A failed area has no child at all, neither a spinner nor a text. The pack list differs here:
    // it shows the failure's text.
    EXPECT_TRUE(failed->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(calls, 0);
}

// --- list cell -----------------------------------------------------------------------------

struct RowFlags {
    const char* title;
    bool favorite, queued, installed, selected;
};

// Each mark stands alone once, and the last row has all three. COUNTRY ROCK has only the installed
// mark, so a layout that closed up the gaps of missing marks would draw it in the wrong column.
const RowFlags kRows[] = {
    {"CLASSIC 8BEAT", false, false, false, false},
    {"BIG BAND SWING", true, false, false, false},
    {"LATIN POP", false, true, false, true},
    {"COUNTRY ROCK", false, false, true, false},
    {"BOSSA NOVA", true, true, true, false},
};

TEST_F(WidgetsCommonTest, ListRowsKeepEveryMarkInItsOwnColumn) {
    for (const Brightness mode : kModes) {
        setMode(mode);
        // A view does not own its model. Declared before the page, the model outlives it at the
        // end of each round.
        QStandardItemModel model;
        for (const auto& row : kRows) {
            auto* item = new QStandardItem(row.title);
            item->setData("STYLE / POP & ROCK", ListCellDelegate::SubtitleRole);
            item->setData(row.favorite, ListCellDelegate::FavoriteRole);
            item->setData(row.queued, ListCellDelegate::QueuedRole);
            item->setData(row.installed, ListCellDelegate::InstalledRole);
            item->setData(row.selected, ListCellDelegate::SelectedRole);
            item->setData(row.selected ? 0xE80C : 0xE80D, ListCellDelegate::LeadingGlyphRole);
            model.appendRow(item);
        }
        auto* view = new QListView;
        view->setObjectName("results.list");
        view->setFrameShape(QFrame::NoFrame);
        view->setModel(&model);
        // setItemDelegate() does not take ownership; the view passed as parent is what deletes the
        // delegate.
        view->setItemDelegate(new ListCellDelegate(view));
        view->setFixedHeight(5 * ListCellDelegate::kRowHeight);
        auto page = window(view, QSize(480, 260));
        // visualRect() gives viewport coordinates, so the viewport is grabbed and not the whole
        // view.
        const QImage image = view->viewport()->grab().toImage();
        for (int i = 0; i < 5; ++i) {
            const QRect row = view->visualRect(model.index(i, 0));
            EXPECT_EQ(row.height(), 50);
            // The order is that of the columns in markRect: 0 favourite, 1 queued, 2 installed.
            const bool flags[] = {kRows[i].favorite, kRows[i].queued, kRows[i].installed};
            for (int column = 0; column < 3; ++column) {
                EXPECT_EQ(hasInk(image, ListCellDelegate::markRect(row, column)), flags[column])
                    << kRows[i].title << " column " << column;
            }
            // The selected row veils the page's background with the selection colour.
            const QColor background = image.pixelColor(row.left() + 1, row.top() + 1);
            QColor expected = drovikColors().mainBackgroundColor();
            if (kRows[i].selected) {
                const QColor veil = drovikColors().listSelectedColor();
                // The same mixing as for the headline's band, here for the blue channel. The
                // sample is taken one pixel inside the row's top-left corner, away from the
                // columns of marks.
                expected.setBlueF(expected.blueF() * (1 - veil.alphaF()) + veil.blueF() * veil.alphaF());
            }
            EXPECT_NEAR(background.blue(), expected.blue(), 1) << kRows[i].title;
        }
        // The installed mark stands 16 from the right edge, 20 wide, the others 8 apart.
        const QRect first = view->visualRect(model.index(0, 0));
        EXPECT_EQ(ListCellDelegate::markRect(first, 2).right(), first.right() - 16);
        // QRect::right() is the last pixel inside, hence 9 for a gap of 8. With a row ending at
        // 479, the installed mark spans 444 to 463 and the queued one ends at 435, which leaves
        // 436 to 443 free.
        EXPECT_EQ(ListCellDelegate::markRect(first, 1).right(), ListCellDelegate::markRect(first, 2).left() - 9);
        screenshot(page.get(), "list_cells", mode);
    }
}

// --- keyboard tile -------------------------------------------------------------------------

struct NameCase {
    // The name only labels a failed case. The text is passed both as the tile's name and as the
    // keyboard's own name.
    const char* name;
    const char* text;
    const char* serial;
    const char* expected;
};

TEST(WidgetsKeyboardName, FallsBackToModelAndSerialNumber) {
    const NameCase cases[] = {
        {"own name", "STAGE LEFT", "A1B2C3", "STAGE LEFT"},
        {"no name", "", "A1B2C3", "ZRD-QT52-A1B2C3"},
        {"no name or serial", "", "", "ZRD-QT52"},
        {"name without serial", "HOME", "", "HOME"},
    };
    for (const auto& c : cases) {
        // With no name given, the model stands in, followed by a dash and the serial number if
        // there is one: the dash must not be left over when the serial number is empty.
        EXPECT_EQ(keyboardTileName(c.text, keyboard(Instruments::qt52, c.text, c.serial)), c.expected)
            << c.name;
    }
}

class WidgetsKeyboardTileTest : public WidgetsCommonTest {};

TEST_F(WidgetsKeyboardTileTest, TilesInEveryStateInBothModes) {
    for (const Brightness mode : kModes) {
        setMode(mode);
        auto* row = new QWidget;
        row->setFixedSize(4 * 348, 240);
        struct Tile {
            std::optional<ConnectType> type;
            const char* name;
            bool selected;
            bool edit;
        };
        // Covers both kinds of connection and none, selected and not, named and unnamed, and edit
        // mode. The outcome is one picture per mode.
        const Tile tiles[] = {{ConnectType::usb, "", true, false},
                              {ConnectType::network, "REHEARSAL", false, false},
                              {std::nullopt, "", false, false},
                              {std::nullopt, "STUDIO", false, true}};
        for (int i = 0; i < 4; ++i) {
            KeyboardViewOptions options;
            options.editMode = tiles[i].edit;
            QWidget* tile = CommonDesktopWidgets::keyboardView(
                tiles[i].type, tiles[i].name,
                keyboard(i == 2 ? Instruments::corvane2 : Instruments::qt52, tiles[i].name, "A1B2C3"),
                [] {}, tiles[i].selected, options);
            tile->setParent(row);
            // A tile is 328 wide, so steps of 348 leave 20 between neighbours. The edit tile's
            // delete button needs some of the space around it, as it reaches 6 past the right edge
            // and 3 above the top.
            tile->move(10 + i * 348, 14);
        }
        auto page = window(row, QSize(4 * 348, 240));
        screenshot(page.get(), "keyboard_tiles", mode);
    }
}

TEST_F(WidgetsKeyboardTileTest, AnUnselectedTileIsAtHalfOpacity) {
    const auto item = keyboard(Instruments::qt52, "", "A1B2C3");
    std::unique_ptr<QWidget> selected(CommonDesktopWidgets::keyboardView(std::nullopt, "", item, {}, true));
    std::unique_ptr<QWidget> faded(CommonDesktopWidgets::keyboardView(std::nullopt, "", item, {}, false));
    // release() hands each tile over to its page, so that it does not have two owners.
    auto pageA = window(selected.release(), QSize(328, 212));
    auto pageB = window(faded.release(), QSize(328, 212));
    // White lines on the dark page: full white when selected, about half way when not.
    EXPECT_EQ(brightest(pageA->grab().toImage()), 255);
    // Half of white over the page's 0x13 is (255 + 19) / 2 = 137, so values from 125 to 149 pass.
    // The margin leaves room for the smoothing of thin lines.
    EXPECT_NEAR(brightest(pageB->grab().toImage()), (255 + 0x13) / 2, 12);
    auto* name = pageA->findChild<PaletteText*>("keyboardView.name");
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "ZRD-QT52-A1B2C3");
    EXPECT_EQ(name->size(), QSize(300, 34));
}

TEST_F(WidgetsKeyboardTileTest, TheConnectedKeyboardHasItsFrame) {
    const auto item = keyboard(Instruments::qt52, "", "");
    auto page = window(CommonDesktopWidgets::keyboardView(ConnectType::usb, "", item, {}, true), QSize(328, 212));
    // The frame's blue line runs down the tile's left edge.
    EXPECT_EQ(page->grab().toImage().pixelColor(1, 106).rgb(), QColor(0x00, 0xA3, 0xFF).rgb());
    EXPECT_EQ(framePicture(ConnectType::usb), "assets/images/keyboard_connecting_usb.svg");
    EXPECT_EQ(framePicture(ConnectType::network), "assets/images/keyboard_connecting_wifi.svg");
}

TEST_F(WidgetsKeyboardTileTest, EditModeReportsTheNameAndOffersDelete) {
    // The callbacks write to these by reference. They are declared before the page and so are
    // still there while it is being destroyed.
    std::vector<QString> submitted, leftWith;
    int deletes = 0, taps = 0;
    KeyboardViewOptions options;
    options.editMode = true;
    options.onSubmitName = [&](const QString& text) { submitted.push_back(text); };
    options.onRemoveFocus = [&](const QString& text) { leftWith.push_back(text); };
    options.onTapDelete = [&] { ++deletes; };
    auto* holder = new QWidget;
    holder->setFixedSize(400, 260);
    // Connected by cable: the frame's badge shows beside the delete button.
    QWidget* tile = CommonDesktopWidgets::keyboardView(ConnectType::usb, "STUDIO",
                                                       keyboard(Instruments::qt32, "STUDIO", "X9"),
                                                       [&] { ++taps; }, false, options);
    tile->setParent(holder);
    // The offset of 30 leaves room for the delete button above and to the right of the tile. It
    // comes back in the expected positions below.
    tile->move(30, 30);
    auto* other = new QLabel("elsewhere", holder);
    // A label takes no focus by default. With a policy of its own it serves as the place the focus
    // moves to.
    other->setFocusPolicy(Qt::StrongFocus);
    other->move(0, 240);
    auto page = window(holder, QSize(400, 260));
    page->activateWindow();
    // Focus changes reach the field only in an active window, so the test waits for that before it
    // calls setFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));

    auto* field = tile->findChild<QLineEdit*>("keyboardView.nameField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "STUDIO");
    EXPECT_EQ(field->size(), QSize(300, 34));
    field->setFocus();
    other->setFocus();  // focus leaves without a change
    EXPECT_EQ(leftWith, std::vector<QString>{"STUDIO"});

    field->setFocus();
    // Without the selection the typed letters would be added to STUDIO instead of replacing it.
    field->selectAll();
    QTest::keyClicks(field, "STAGE");
    QTest::keyClick(field, Qt::Key_Return);
    // Exactly one entry: leaving the field earlier did not submit STUDIO, and Return submits the
    // new text once.
    EXPECT_EQ(submitted, std::vector<QString>{"STAGE"});

    // The delete button stands on the tile's top-right corner, partly outside it, so it lives
    // beside the tile and is not cut at its edge.
    auto* trash = holder->findChild<QAbstractButton*>("trashButton");
    ASSERT_TRUE(trash);
    EXPECT_EQ(trash->parentWidget(), holder);
    EXPECT_TRUE(trash->isVisible());
    EXPECT_EQ(trash->geometry(),
              alignedRect(QSize(328, 212), QSize(30, 30), QPointF(1.04, -1.03)).translated(30, 30));
    // The same place in plain numbers. The tile leaves 298 by 182 around the button; half of that
    // times one plus the alignment gives 149 * 2.04 = 303.96 and 91 * -0.03 = -2.73, rounded to
    // 304 and -3.
    EXPECT_EQ(trash->geometry().topLeft(), QPoint(30 + 304, 30 - 3));
    const QRectF badge = kConnectionBadge.translated(30, 30);
    // Both sit near the tile's edge, so the button must leave the badge uncovered; the blue pixel
    // below shows that the badge is really painted.
    EXPECT_FALSE(QRectF(trash->geometry()).intersects(badge));
    const QImage shown = holder->grab().toImage();
    EXPECT_EQ(shown.pixelColor(badge.center().toPoint() + QPoint(-8, 0)).rgb(), QColor(0x00, 0xA3, 0xFF).rgb());
    screenshot(holder, "keyboard_tile_edit_usb", Brightness::dark);
    QTest::mouseClick(trash, Qt::LeftButton);
    EXPECT_EQ(deletes, 1);

    QTest::mouseClick(tile->findChild<QAbstractButton*>("keyboardView.picture"), Qt::LeftButton);
    // One tap in all, so the click on the delete button did not count as a tap on the tile as
    // well.
    EXPECT_EQ(taps, 1);
}

TEST_F(WidgetsKeyboardTileTest, WithoutATapCallbackThePictureIgnoresTaps) {
    std::unique_ptr<QWidget> tile(CommonDesktopWidgets::keyboardView(
        std::nullopt, "", keyboard(Instruments::qt52, "", ""), {}, true));
    // An empty callback disables the picture's button, so a click has nothing to call.
    EXPECT_FALSE(tile->findChild<QAbstractButton*>("keyboardView.picture")->isEnabled());
    EXPECT_FALSE(tile->findChild<QAbstractButton*>("trashButton"));
}

// --- radio button --------------------------------------------------------------------------

TEST_F(WidgetsCommonTest, RadioButtonsReportTheirValueEvenWhenSelected) {
    for (const Brightness mode : kModes) {
        setMode(mode);
        std::vector<int> changes;
        auto* row = new QWidget;
        row->setFixedSize(100, 40);
        // The first number is the button's own value, the second the one currently chosen. Here
        // the first button is the active one.
        auto* darkButton = new CustomRadioButton(1, 1, [&](int v) { changes.push_back(v); }, row);
        auto* lightButton = new CustomRadioButton(2, 1, [&](int v) { changes.push_back(v); }, row);
        lightButton->move(50, 0);
        auto page = window(row, QSize(100, 40));
        QTest::mouseClick(darkButton, Qt::LeftButton);
        QTest::mouseClick(lightButton, Qt::LeftButton);
        // The first button was already active and still reports its 1.
        EXPECT_EQ(changes, (std::vector<int>{1, 2}));
        EXPECT_EQ(darkButton->size(), QSize(40, 40));
        // Taken after both clicks. The dot is still in the first button: a click only reports a
        // value and does not move the selection by itself.
        const QImage image = page->grab().toImage();
        EXPECT_EQ(image.pixelColor(20, 20).rgb(), QColor(0x00, 0xA3, 0xFF).rgb());  // active dot
        EXPECT_EQ(image.pixelColor(70, 20), drovikColors().mainBackgroundColor());  // inactive ring only
        // hasInk compares with the box's first pixel, so the ring's stroke has to cover a part of
        // this small box and not all of it.
        EXPECT_TRUE(hasInk(image, QRect(50 + 8, 19, 3, 3)));                       // its ring
        screenshot(page.get(), "radio_buttons", mode);
    }
}

// --- pack list -----------------------------------------------------------------------------

class WidgetsPackInfoTest : public testing::WidgetsTestOn<services::testing::ContentServerTest> {
protected:
    // The image cache is shared by all NetworkImage objects. Clearing it before and after each
    // test keeps the request counts exact and lets no picture pass from one test to the next.
    WidgetsPackInfoTest() { NetworkImage::clearCache(); }
    ~WidgetsPackInfoTest() override { NetworkImage::clearCache(); }

    // Makes a real PNG file in memory. The format is lossless, so the widget must show exactly
    // this colour, and at 84 by 84 the picture has to be scaled up to the 168 of the list.
    static QByteArray png(QColor color) {
        QImage image(84, 84, QImage::Format_ARGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Scripts the image answers and returns the packs that point to them, so it has to run before
    // the view is built. The packs keep the order in which they are added: index 1 is P-1 with
    // item S-1 and the blue image.
    services::PackMap packs() {
        services::PackMap map;
        const char* names[] = {"ROCK ESSENTIALS", "JAZZ CLUB"};
        const char* paths[] = {"/images/rock.png", "/images/jazz.png"};
        const QColor colors[] = {QColor(0xE9, 0x3A, 0x3D), QColor(0x00, 0xA3, 0xFF)};
        for (int i = 0; i < 2; ++i) {
            server.script(paths[i], crateloom::tools::PathBehaviour::withBody(png(colors[i]).toStdString()),
                          crateloom::tools::Calls::Every);
            model::PackDetailMetaData pack;
            pack.productid = "P-" + std::to_string(i);
            pack.productname = names[i];
            pack.imageDownloadfile = server.origin() + paths[i];
            model::PackItem item;
            item.itemId = "S-" + std::to_string(i);
            map.emplace_back(pack, std::vector<model::PackItem>{item});
        }
        return map;
    }

    // Stands in for the preview player and only counts how often it is stopped.
    struct StopCounter : services::PreviewPlayerPart {
        int stops = 0;
        void stop() override { ++stops; }
    };
};

TEST_F(WidgetsPackInfoTest, PacksShowTheirImagesAndATapOpensThePack) {
    ASSERT_TRUE(services::analytics().start(false, {}));
    const auto map = packs();
    for (const Brightness mode : kModes) {
        setMode(mode);
        std::vector<std::string> opened;
        auto player = std::make_shared<StopCounter>();
        QWidget* view = CommonDesktopWidgets::packInfoView(
            [&](const model::PackDetailMetaData& pack, const std::vector<model::PackItem>& items) {
                opened.push_back(pack.productid + "/" + items.front().itemId);
                EXPECT_EQ(player->stops, 0);  // the callback comes first
            },
            player, AsyncValue<services::PackMap>::data(map));
        auto page = window(view, QSize(360, 480));
        const auto images = testing::childrenOfType<NetworkImage>(view);
        ASSERT_EQ(images.size(), 2u);
        // The images arrive through the event loop. Until both are loaded, their size can be
        // checked but not their pixels.
        ASSERT_TRUE(engine::testing::waitUntil([&] { return images[0]->isLoaded() && images[1]->isLoaded(); }));
        EXPECT_EQ(images[0]->size(), QSize(168, 168));
        auto* entry = view->findChild<QAbstractButton*>("packInfoView.entry1");
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->height(), 230);
        // The image is drawn with rounded corners, its middle in the image's colour.
        const QImage image = images[1]->grab().toImage();
        // (84, 84) is the middle of the 168 square. The corner pixel below must differ, because
        // the rounding cuts it off.
        EXPECT_EQ(image.pixelColor(84, 84).rgb(), QColor(0x00, 0xA3, 0xFF).rgb());
        EXPECT_NE(image.pixelColor(0, 0).rgb(), QColor(0x00, 0xA3, 0xFF).rgb());
        screenshot(page.get(), "pack_list", mode);

        QTest::mouseClick(entry, Qt::LeftButton);
        EXPECT_EQ(opened, std::vector<std::string>{"P-1/S-1"});
        // The callback saw 0 stops and now there is 1, so a tap first opens the pack and then
        // stops the preview, once.
        EXPECT_EQ(player->stops, 1);
    }
    // Both modes showed the same two images: each was fetched once, then read from the cache.
    EXPECT_EQ(server.requestCount("/images/rock.png"), 1u);
    EXPECT_EQ(server.requestCount("/images/jazz.png"), 1u);
    const auto events = recordedEvents();
    // One tap in each of the two modes leaves one event each.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "showPack_noParam");
}

TEST_F(WidgetsPackInfoTest, LoadingShowsASpinnerAndAFailureItsText) {
    // The callback may be empty and the player null here, as there is no entry to tap.
    std::unique_ptr<QWidget> loading(CommonDesktopWidgets::packInfoView({}, nullptr,
                                                                        AsyncValue<services::PackMap>::loading()));
    EXPECT_EQ(testing::childrenOfType<Spinner>(loading.get()).size(), 1u);
    QWidget* failed = CommonDesktopWidgets::packInfoView(
        {}, nullptr,
        AsyncValue<services::PackMap>::error(std::make_exception_ptr(std::runtime_error(services::kDataNotRetrieved))));
    auto page = window(failed, QSize(360, 260));
    auto* text = failed->findChild<PaletteText*>("packInfoView.error");
    ASSERT_TRUE(text);
    // The text shown is the exception's own message, not a fixed one of the view.
    EXPECT_EQ(text->text(), services::kDataNotRetrieved);
    EXPECT_EQ(text->height(), 230);
    screenshot(page.get(), "pack_list_error", Brightness::dark);
}

TEST_F(WidgetsPackInfoTest, AnImageWhoseWidgetGoesIsCancelled) {
    server.script("/images/slow.png", crateloom::tools::PathBehaviour::heldUntilReleased());
    auto image = std::make_unique<NetworkImage>(server.origin() + "/images/slow.png", QSize(168, 168), 10);
    // The request has to be at the server before the widget goes; otherwise there would be nothing
    // under way to cancel.
    ASSERT_TRUE(waitForRequests("/images/slow.png"));
    image.reset();
    engine::testing::drainEvents();
    // Only now could the answer arrive. The events are drained once more afterwards, so that a
    // request still alive would have its chance to fill the cache.
    server.release("/images/slow.png");
    engine::testing::drainEvents();
    EXPECT_FALSE(NetworkImage::cached(server.origin() + "/images/slow.png"));
}

// An image let go with deleteLater() outside any event loop's turn (a card body replaced from a
// task's resumption) while its answer is held: the end of the test deletes it, and its request
// ends with it instead of running on into later tests.
TEST_F(WidgetsPackInfoTest, AnImageLetGoLaterEndsWithTheTest) {
    const services::testing::LeftoverWork leftover;
    server.script("/images/slow.png", crateloom::tools::PathBehaviour::heldUntilReleased());
    auto* image = new NetworkImage(server.origin() + "/images/slow.png", QSize(168, 168), 10);
    ASSERT_TRUE(waitForRequests("/images/slow.png"));
    // The image has no parent and no smart pointer, so this call is all that frees it.
    image->deleteLater();
    engine::testing::drainEvents();
    // The answer is held throughout the test, so the request does not end by being answered.
    leftover.expectEnded(std::chrono::seconds(10));
}

TEST_F(WidgetsPackInfoTest, AnImageBodyOver16MiBIsNotRead) {
    // One byte over the limit: 16 * 1024 * 1024 + 1 = 16777217.
    server.script("/images/huge.png", crateloom::tools::PathBehaviour::withBody(std::string(16 * 1024 * 1024 + 1, 'x')));
    NetworkImage image(server.origin() + "/images/huge.png", QSize(168, 168), 10);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return image.hasFailed(); }));
    EXPECT_FALSE(NetworkImage::cached(server.origin() + "/images/huge.png"));
}

TEST_F(WidgetsPackInfoTest, AnImageThatCannotBeReadLeavesAnEmptyPlace) {
    // The request itself succeeds here; it is the decoding of the body that fails, and that too
    // has to end in hasFailed().
    server.script("/images/broken.png", crateloom::tools::PathBehaviour::withBody("not an image"));
    NetworkImage image(server.origin() + "/images/broken.png", QSize(168, 168), 10);
    ASSERT_TRUE(engine::testing::waitUntil([&] { return image.hasFailed(); }));
    EXPECT_FALSE(image.isLoaded());
}

}  // namespace
}  // namespace app::widgets
