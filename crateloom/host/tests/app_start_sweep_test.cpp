// The sweep over every page a user reaches, in both layouts, every language and the window sizes a
// user meets: each visible widget's painted texts whole, elided only without room, nothing beyond
// the window nor a scroll bar without need, no spinner over a text, the compact back targets at
// the window's edge; a title centred over the block it heads, no English text where the language
// has its own, 8 px between the window's edge and any text or grid and as much between a text and
// its pane's sides, no text cut by a panel laid over it, the edge band of a bar alive under its
// edge controls, a trace of a tab row's last tab, no list row elided whose text another list of
// the same window shows whole, no wrapped line that starts with a closing mark, holds only marks
// or starts with the rest of a word broken at its hyphen, 4 px between a button's or chip's text
// and its frame, no tab label elided that another tab row of the window shows whole. One table of
// pages per layout, each with a start without the content server (its bell's panel too) and a
// home search whose answer the server holds (its spinner over no text); the findings of a case
// come as one table.
//
// The CI run sweeps a slice of the languages (CRATELOOM_SWEEP_LANGUAGES, by default de and id,
// the longest texts); scripts/sweep-pages sweeps all eight.

#include "crateloom/host/tests/app_start_fixture.h"

#include <tuple>

#include <QElapsedTimer>
#include <QHash>
#include <QGridLayout>
#include <QLineEdit>
#include <QRegularExpression>

#include "app/compact/async_grid_view.h"
#include "app/compact/icon_tabs.h"
#include "app/compact/introduction_page.h"
#include "app/desktop/introduction_page.h"
#include "app/desktop/wizard.h"
#include "app/widgets/fonts.h"
#include "app/widgets/popups.h"
#include "app/widgets/sort_popup.h"

namespace crateloom {
namespace {

using app::services::testing::PaintedItems;
using app::services::testing::PaintedText;

// The desktop's default window, its minimum, half of a 1920-pixel screen (where the home page's
// panels lie over it) and the compact window.
enum class SweepWindow { desktopDefault, desktopMinimum, desktopHalf, compact };
struct SweepCase {
    SweepWindow window;
    const char* language;
};

const char* sweepWindowName(SweepWindow window) {
    switch (window) {
        case SweepWindow::desktopDefault: return "desktop";
        case SweepWindow::desktopMinimum: return "desktop600";
        case SweepWindow::desktopHalf: return "desktop960";
        case SweepWindow::compact: return "compact";
    }
    return "";
}

// One page of a table: its name and what opens it from the page before (nothing: as it is).
struct SweepPage {
    QString name;
    std::function<void()> open;
};

// The part of `widget` its ancestors leave, in the window's coordinates: each ancestor up to the
// window or the nearest scroll area's viewport clips it (scrolled content comes into view).
QRectF visibleBox(const QWidget* widget) {
    QRectF box(widget->mapTo(widget->window(), QPoint()), widget->size());
    for (const QWidget* inner = widget; !inner->isWindow(); inner = inner->parentWidget()) {
        const QWidget* outer = inner->parentWidget();
        const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
        if (area && area->viewport() == outer) break;
        box &= QRectF(outer->mapTo(outer->window(), QPoint()), outer->size());
    }
    return box;
}

bool inScrolledContent(const QWidget* widget) {
    for (const QWidget* outer = widget->parentWidget(); outer; outer = outer->parentWidget()) {
        const auto* area = qobject_cast<const QAbstractScrollArea*>(outer->parentWidget());
        if (area && area->viewport() == outer) return true;
    }
    return false;
}

QString describe(const QWidget* widget) {
    QString name = widget->objectName();
    for (const QWidget* outer = widget->parentWidget(); name.isEmpty() && outer; outer = outer->parentWidget()) {
        if (!outer->objectName().isEmpty()) name = outer->objectName() + ">" + widget->metaObject()->className();
    }
    return name.isEmpty() ? QString(widget->metaObject()->className()) : name;
}

QString rectText(const QRectF& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(qRound(rect.x()))
        .arg(qRound(rect.y()))
        .arg(qRound(rect.width()))
        .arg(qRound(rect.height()));
}

// The ink of a painted text item, in the rendered widget's coordinates.
QRectF inkOf(const PaintedText& item) {
    const QRectF tight = QFontMetricsF(item.font).tightBoundingRect(item.text);
    if (tight.isEmpty()) return {};
    // The box's own transform is a translation for every text the App draws.
    const QPointF origin(item.box.left(), item.baseline.y());
    return tight.translated(origin);
}

// The smallest margin between the window's edge and a text or a grid.
constexpr double kWindowMargin = 8;
// How far a centred title may stand from the middle of the block it heads.
constexpr double kTitleTolerance = 2;
// What of a tab row's last tab must show: enough ink to tell that it is there.
constexpr double kLastTabTrace = 12;
// The least room between a text's ink and the sides of the pane that holds it: a pane's edge
// reads as the window's.
constexpr double kPaneInset = kWindowMargin;
// The least room between a button's or chip's text and the frame drawn around it.
constexpr double kFrameInset = 4;

// A mark that ends what stands before it: a line that starts with one has lost its word.
bool closingMark(QChar mark) {
    return QStringLiteral("?!:;,.)]}»%\u3001\u3002\uff0c\uff0e\uff1a\uff1b\uff1f\uff01\uff09\u300d\u300f\u3011")
        .contains(mark);
}

// A hyphen a line may break at (the no-break hyphen U+2011 holds its word; a soft hyphen's break
// is the text's own choice).
bool breakingHyphen(QChar mark) { return mark == QLatin1Char('-') || mark == QChar(0x2010); }

bool onlyPunctuation(const QString& line) {
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c.isPunct() || c.isSpace(); });
}

// The items painted on `item`'s baseline that touch it and each other, as one item: a line that
// mixes scripts or fonts (Han and an ellipsis) is painted as several.
PaintedText runOf(const PaintedItems& painted, const PaintedText& item) {
    std::vector<const PaintedText*> line;
    for (const PaintedText& other : painted.texts) {
        if (std::abs(other.baseline.y() - item.baseline.y()) < 0.5 && !other.text.isEmpty()) line.push_back(&other);
    }
    std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->box.left() < b->box.left(); });
    auto first = std::find(line.begin(), line.end(), &item);
    auto last = first;
    while (first != line.begin() && (*std::prev(first))->box.right() > (*first)->box.left() - 1) --first;
    while (std::next(last) != line.end() && (*std::next(last))->box.left() < (*last)->box.right() + 1) ++last;
    PaintedText run = **first;
    run.text.clear();
    for (auto at = first; at != std::next(last); ++at) {
        run.text += (*at)->text;
        run.box |= (*at)->box;
        run.shown |= (*at)->shown;
    }
    return run;
}

// Whether `other` is one of the items of `run`.
bool inRun(const PaintedText& other, const PaintedText& run) {
    return std::abs(other.baseline.y() - run.baseline.y()) < 0.5 && run.box.adjusted(-0.5, -0.5, 0.5, 0.5).contains(other.box);
}

// The line just above `run`, in the same font: the text it wrapped from, if it wrapped.
std::optional<PaintedText> lineAbove(const PaintedItems& painted, const PaintedText& run) {
    for (const PaintedText& above : painted.texts) {
        const double gap = run.box.top() - above.box.bottom();
        if (above.font != run.font || above.text.trimmed().isEmpty() || gap < -1 || gap > run.box.height() / 2 ||
            above.box.right() <= run.box.left() || above.box.left() >= run.box.right()) {
            continue;
        }
        return runOf(painted, above);
    }
    return std::nullopt;
}

// Whether the wrapped line `below` starts with the rest of a word that the line `above` broke at
// its hyphen, where the parts stand as no words of their own: a name ("WI-" over "FI.", "ZRD-"
// over "QT32": a part of two letters or fewer, or a word that holds a digit) or a clitic
// ("INSTALÁ-" over "LO"), which want the no-break hyphen. A compound's words may part ("USB-" over
// "KABEL"). A hyphen with a blank after it (a suspended hyphen, "AN- UND ABMELDEN") ends its word:
// the line broke at the blank, which no painted line keeps, so the texts the lines may come from
// (`texts`, asked only for a break that would be noted) tell: one that holds the two parts with a
// blank between them, and none that joins them.
bool brokenAtItsHyphen(const QString& above, const QString& below, const std::function<QStringList()>& texts) {
    const QString line = below.trimmed();
    if (line.isEmpty() || !line.front().isLetterOrNumber()) return false;
    const QString before = above.trimmed();
    if (before.size() < 2 || !breakingHyphen(before.back()) || !before.at(before.size() - 2).isLetterOrNumber()) {
        return false;
    }
    // The parts on either side of the break, and the word they make.
    const QString tail = before.section(QLatin1Char(' '), -1);
    const QString lead = line.section(QLatin1Char(' '), 0, 0);
    const QString word = tail + lead;
    QString head = before.chopped(1);
    head = head.mid(std::max<qsizetype>(0, head.lastIndexOf(QRegularExpression(QStringLiteral("[^\\w]"))) + 1));
    const QString rest = line.left(line.indexOf(QRegularExpression(QStringLiteral("[^\\w]"))));
    const bool name = head.size() <= 2 || rest.size() <= 2 || word.contains(QRegularExpression(QStringLiteral("\\d")));
    if (!name) return false;
    bool spaced = false;
    for (const QString& text : texts()) {
        const QString simple = text.simplified();
        if (simple.contains(word, Qt::CaseInsensitive)) return true;
        spaced = spaced || simple.contains(tail + QLatin1Char(' ') + lead, Qt::CaseInsensitive);
    }
    return !spaced;
}

// The tab row a widget belongs to (itself or an ancestor named "...tabs" or "...Tabs"), by name;
// empty outside every tab row.
QString tabRowOf(const QWidget* widget) {
    for (const QWidget* outer = widget; outer; outer = outer->parentWidget()) {
        if (outer->objectName().endsWith(QLatin1String("tabs"), Qt::CaseInsensitive)) return outer->objectName();
    }
    return {};
}

bool related(const QWidget* a, const QWidget* b) { return a == b || a->isAncestorOf(b) || b->isAncestorOf(a); }

// A widget laid over its siblings: placed by hand rather than by its parent's layout, and large
// enough to be a panel (the scroll areas' own parts are theirs).
bool laidOver(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (!parent || widget->isWindow() || widget->width() < 120 || widget->height() < 120) return false;
    if (qobject_cast<const QAbstractScrollArea*>(parent)) return false;
    if (const auto* area = qobject_cast<const QScrollArea*>(parent->parentWidget()); area && area->widget() == widget) {
        return false;
    }
    return !parent->layout() || parent->layout()->indexOf(const_cast<QWidget*>(widget)) < 0;
}

// Whether `upper` is painted after (over) `lower`: the later of the two branches at their nearest
// common ancestor.
bool paintedOver(const QWidget* upper, const QWidget* lower) {
    for (const QWidget* a = upper; a->parentWidget(); a = a->parentWidget()) {
        const QWidget* common = a->parentWidget();
        if (!common->isAncestorOf(lower)) continue;
        const QWidget* b = lower;
        while (b->parentWidget() != common) b = b->parentWidget();
        const QObjectList& children = common->children();
        return children.indexOf(const_cast<QWidget*>(a)) > children.indexOf(const_cast<QWidget*>(b));
    }
    return false;
}

// A text the window shows: the part of its ink in view, in the window's coordinates, and whether
// its ink is whole.
struct ShownText {
    QWidget* widget;
    QRectF ink;
    QString text;
    bool whole;
};

// Inside a row that runs sideways (a tab row, the compact chip grid): cut at the window's edge by
// design.
bool inSidewaysRow(const QWidget* widget) {
    for (const QWidget* outer = widget; outer; outer = outer->parentWidget()) {
        if (dynamic_cast<const app::compact::IconTabRow*>(outer) || dynamic_cast<const app::compact::AsyncGridView*>(outer)) {
            return true;
        }
    }
    return false;
}

class AppStartSweepTest : public AppStartOnLocalCatalogueTest, public ::testing::WithParamInterface<SweepCase> {
protected:
    bool compact() const { return GetParam().window == SweepWindow::compact; }

    // The texts an elided item may stand for: the language's texts and the items' own.
    QStringList candidates(QWidget* widget) const {
        QStringList texts = languageTexts_;
        if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
        if (auto* text = dynamic_cast<app::widgets::PaletteText*>(widget)) texts << text->text();
        if (auto* text = dynamic_cast<app::widgets::ParagraphText*>(widget)) texts << text->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
        QWidget* viewOwner = widget->parentWidget();
        if (auto* view = qobject_cast<QAbstractItemView*>(viewOwner); view && view->viewport() == widget && view->model()) {
            auto* model = view->model();
            for (int row = 0; row < std::min(model->rowCount(), 200); ++row) {
                for (int role : {int(Qt::DisplayRole), int(app::widgets::ListCellDelegate::SubtitleRole)}) {
                    const QVariant value = model->index(row, 0).data(role);
                    if (value.canConvert<QString>()) texts << value.toString();
                }
            }
        }
        return texts;
    }

    void note(const QString& page, const char* check, const QString& detail) {
        const QString line = QStringLiteral("%1 | %2 | %3").arg(page, check, detail);
        if (!noted_.contains(line)) {
            noted_ << line;
            pageFlagged_ = true;
        }
    }

    // Every check over the window as it shows now.
    void sweep(const QString& page) {
        drainEvents();
        // Slides and fades end, loads come.
        QTest::qWait(350);
        waitUntil([&] { return spinners().empty(); }, std::chrono::seconds(3));
        drainEvents();
        pageFlagged_ = false;
        const QRectF windowBox(QPointF(), QSizeF(window->size()));
        std::vector<std::pair<QRectF, QString>> allTexts;  // window coordinates
        std::vector<ShownText> shownTexts;
        std::vector<QWidget*> shownWidgets;
        for (QWidget* widget : window->findChildren<QWidget*>()) {
            if (!widget->isVisible() || widget->size().isEmpty()) continue;
            const QPoint at = widget->mapTo(window.get(), QPoint());
            const QRectF own = visibleBox(widget).translated(-QPointF(at));
            // Wholly out of view (a pager's other slides): not shown.
            if (own.isEmpty()) continue;
            shownWidgets.push_back(widget);
            const PaintedItems painted = app::services::testing::paintedItems(widget, false);
            const auto* view = qobject_cast<const QAbstractItemView*>(widget->parentWidget());
            const bool viewRows = view && view->viewport() == widget;
            for (const PaintedText& item : painted.texts) {
                const QString shown = item.text.trimmed();
                if (shown.isEmpty()) continue;
                const QRectF ink = inkOf(item);
                if (ink.isEmpty()) continue;
                QRectF room = own;
                if (!item.clip.isNull()) room &= item.clip;
                // A list's rows go on under its edges as it scrolls.
                if (viewRows && view->verticalScrollBar()->maximum() > 0) {
                    room.setTop(-1e6);
                    room.setBottom(1e6);
                }
                const bool whole = room.adjusted(-1, -1, 1, 1).contains(ink);
                if (!whole) {
                    note(page, "text cut", QStringLiteral("%1 \"%2\" ink %3 in %4")
                                               .arg(describe(widget), shown, rectText(ink.translated(at)),
                                                    rectText(room.translated(at))));
                }
                if (!(ink & room).isEmpty()) {
                    shownTexts.push_back({widget, (ink & room).translated(at), shown, whole});
                    checkTranslated(page, widget, shown);
                }
                if (!inScrolledContent(widget) && !windowBox.adjusted(-1, -1, 1, 1).contains(ink.translated(at))) {
                    note(page, "text beyond the window",
                         QStringLiteral("%1 \"%2\" ink %3").arg(describe(widget), shown, rectText(ink.translated(at))));
                }
                allTexts.emplace_back(ink.translated(at) & windowBox, shown);
                // The run of items the text is painted in (a script or a font each) makes the
                // words a user reads.
                const PaintedText run = runOf(painted, item);
                if (shown.contains(QChar(0x2026))) {
                    checkElision(page, widget, painted, run, own);
                } else if (whole) {
                    if (viewRows) wholeRowTexts_.insert(run.text.trimmed(), describe(view) + " on " + page);
                    if (const QString row = tabRowOf(widget); !row.isEmpty()) {
                        wholeTabTexts_.insert(run.text.trimmed(), row + " on " + page);
                    }
                }
                checkWrappedMark(page, widget, painted, item, run);
                checkWrappedHyphen(page, widget, painted, item, run);
                checkFrameInset(page, widget, painted, item, at);
            }
            checkPlacement(page, widget, windowBox);
        }
        checkMargins(page, shownTexts, shownWidgets, windowBox);
        checkPanels(page, shownTexts, shownWidgets, windowBox);
        checkInsets(page, shownTexts, windowBox);
        checkTitles(page, shownWidgets);
        for (const auto* spinner : spinners()) {
            const QRectF box(spinner->mapTo(window.get(), QPoint()), spinner->size());
            for (const auto& [text, shown] : allTexts) {
                if (box.intersects(text)) {
                    note(page, "spinner over text", QStringLiteral("spinner %1 over \"%2\" %3")
                                                        .arg(rectText(box), shown, rectText(text)));
                }
            }
        }
        // Every page's picture when asked (CRATELOOM_SWEEP_PICTURES=all), else the flagged ones'.
        if (pageFlagged_ || qEnvironmentVariable("CRATELOOM_SWEEP_PICTURES") == "all") {
            app::services::testing::saveScreenshot(
                window.get(), QStringLiteral("app_start_sweep_%1_%2_%3")
                                  .arg(sweepWindowName(GetParam().window), GetParam().language, page));
        }
    }

    // A line of a wrapped text that starts with a closing mark or holds only marks: the line
    // broke at a blank before the mark ("MÉMOIRE ?" wants a no-break space). `run` is the line
    // `item` starts.
    void checkWrappedMark(const QString& page, const QWidget* widget, const PaintedItems& painted, const PaintedText& item,
                          const PaintedText& run) {
        const QString line = run.text.trimmed();
        if (run.box.left() < item.box.left() - 0.5 || line.isEmpty() || (!closingMark(line.front()) && !onlyPunctuation(line))) {
            return;
        }
        if (const auto above = lineAbove(painted, run)) {
            note(page, "mark alone on a wrapped line",
                 QStringLiteral("%1 \"%2\" under \"%3\"").arg(describe(widget), line, above->text.trimmed()));
        }
    }

    // A wrapped line that starts with the rest of a word the line above broke at its hyphen
    // (brokenAtItsHyphen).
    void checkWrappedHyphen(const QString& page, QWidget* widget, const PaintedItems& painted, const PaintedText& item,
                            const PaintedText& run) {
        if (run.box.left() < item.box.left() - 0.5) return;
        const auto above = lineAbove(painted, run);
        if (!above || !brokenAtItsHyphen(above->text, run.text, [&] { return candidates(widget); })) return;
        note(page, "word broken at its hyphen",
             QStringLiteral("%1 \"%2\" under \"%3\"").arg(describe(widget), run.text.trimmed(), above->text.trimmed()));
    }

    // A button's or chip's text keeps its inset from the frame drawn around it.
    void checkFrameInset(const QString& page, QWidget* widget, const PaintedItems& painted, const PaintedText& item,
                         const QPoint& at) {
        if (!qobject_cast<QAbstractButton*>(widget)) return;
        const QRectF ink = inkOf(item);
        for (const QRectF& frame : painted.shapes) {
            if (!frame.adjusted(-1, -1, 1, 1).contains(ink)) continue;
            const double inset = std::min({ink.left() - frame.left(), frame.right() - ink.right(), ink.top() - frame.top(),
                                           frame.bottom() - ink.bottom()});
            if (inset < kFrameInset) {
                note(page, "no inset in its frame", QStringLiteral("%1 \"%2\" ink %3 in the frame %4")
                                                        .arg(describe(widget), item.text.trimmed(),
                                                             rectText(ink.translated(at)), rectText(frame.translated(at))));
                return;
            }
        }
    }

    // A text that the texts table translates, shown in English in another language.
    // A part whose locale is English (texts fixed in English by design) is left alone.
    void checkTranslated(const QString& page, const QWidget* widget, const QString& shown) {
        if (englishOnly_.contains(shown.simplified()) && widget->locale().language() != QLocale::English) {
            note(page, "English text", QStringLiteral("%1 \"%2\"").arg(describe(widget), shown));
        }
    }

    // 8 px at least between the window's edge and each text and each grid's cells.
    void checkMargins(const QString& page, const std::vector<ShownText>& texts, const std::vector<QWidget*>& widgets,
                      const QRectF& windowBox) {
        const QRectF inner = windowBox.adjusted(kWindowMargin, kWindowMargin, -kWindowMargin, -kWindowMargin);
        for (const ShownText& text : texts) {
            if (!text.whole || inSidewaysRow(text.widget)) continue;
            const bool sideways = text.ink.left() < inner.left() - 0.5 || text.ink.right() > inner.right() + 0.5;
            // Scrolled content goes on under the window's top and foot.
            const bool upright = !inScrolledContent(text.widget) &&
                                 (text.ink.top() < inner.top() - 0.5 || text.ink.bottom() > inner.bottom() + 0.5);
            if (sideways || upright) {
                note(page, "no margin at the window's edge", QStringLiteral("%1 \"%2\" ink %3")
                                                                 .arg(describe(text.widget), text.text, rectText(text.ink)));
            }
        }
        for (QWidget* widget : widgets) {
            auto* grid = widget->parentWidget() ? qobject_cast<QGridLayout*>(widget->parentWidget()->layout()) : nullptr;
            // A grid of cells side by side (a one-column grid stacks layers).
            if (!grid || grid->columnCount() < 2 || grid->indexOf(widget) < 0 || inSidewaysRow(widget)) continue;
            const QRectF box = visibleBox(widget);
            if (box.left() < inner.left() - 0.5 || box.right() > inner.right() + 0.5) {
                note(page, "no margin at the window's edge",
                     QStringLiteral("grid %1 cell at %2").arg(describe(widget->parentWidget()), rectText(box)));
            }
        }
    }

    // A panel laid over the page covers the texts beneath it whole, or none of them.
    void checkPanels(const QString& page, const std::vector<ShownText>& texts, const std::vector<QWidget*>& widgets,
                     const QRectF& windowBox) {
        for (QWidget* panel : widgets) {
            if (!laidOver(panel)) continue;
            const QRectF box = visibleBox(panel);
            for (const ShownText& text : texts) {
                if (related(panel, text.widget) || !paintedOver(panel, text.widget)) continue;
                const QRectF ink = text.ink & windowBox;
                const QRectF covered = box & ink;
                if (covered.width() <= 1 || covered.height() <= 1 || box.adjusted(-1, -1, 1, 1).contains(ink)) continue;
                // Behind a layer that holds the panel and covers the text whole (a dialog's barrier).
                bool behind = false;
                for (const QWidget* layer = panel->parentWidget(); layer && !layer->isAncestorOf(text.widget) && !behind;
                     layer = layer->parentWidget()) {
                    behind = visibleBox(layer).adjusted(-1, -1, 1, 1).contains(ink);
                }
                if (!behind) {
                    note(page, "text cut by a panel",
                         QStringLiteral("%1 over %2 \"%3\" ink %4")
                             .arg(describe(panel), describe(text.widget), text.text, rectText(text.ink)));
                }
            }
        }
    }

    // A pane: a panel laid over part of the page, or one of the panels a row lays side by side.
    static bool isPane(const QWidget* widget) {
        if (widget->width() < 120 || widget->height() < 120) return false;
        const QWidget* parent = widget->parentWidget();
        // (a pager's slide, as wide as the pager, is its page)
        if (laidOver(widget)) return widget->width() < parent->width();
        const auto* row = parent ? qobject_cast<const QBoxLayout*>(parent->layout()) : nullptr;
        if (!row || row->direction() != QBoxLayout::LeftToRight || row->indexOf(const_cast<QWidget*>(widget)) < 0) {
            return false;
        }
        // Beside another panel of the row in view (a pager's other slides are out of view).
        for (const QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (other != widget && other->isVisible() && visibleBox(other).width() >= 120 && other->height() >= 120 &&
                row->indexOf(const_cast<QWidget*>(other)) >= 0) {
                return true;
            }
        }
        return false;
    }

    // A text keeps an inset from the sides of the pane that holds it (the window's own edge has
    // its margin).
    void checkInsets(const QString& page, const std::vector<ShownText>& texts, const QRectF& windowBox) {
        for (const ShownText& text : texts) {
            if (!text.whole || inSidewaysRow(text.widget)) continue;
            const QWidget* pane = text.widget;
            while (pane && !pane->isWindow() && !isPane(pane)) pane = pane->parentWidget();
            if (!pane || pane->isWindow()) continue;
            const QRectF box = visibleBox(pane);
            const bool leftSide = box.left() > kWindowMargin && text.ink.left() - box.left() < kPaneInset;
            const bool rightSide = box.right() < windowBox.right() - kWindowMargin && box.right() - text.ink.right() < kPaneInset;
            if (leftSide || rightSide) {
                note(page, "no inset in its pane", QStringLiteral("%1 \"%2\" ink %3 in %4 at %5")
                                                       .arg(describe(text.widget), text.text, rectText(text.ink),
                                                            describe(pane), rectText(box)));
            }
        }
    }

    // A title centred in its box stands over the middle of the block it heads: the widest of the
    // nearest things below it in its column that reach under it.
    void checkTitles(const QString& page, const std::vector<QWidget*>& widgets) {
        for (QWidget* title : widgets) {
            if (!qobject_cast<QLabel*>(title) && !dynamic_cast<app::widgets::PaletteText*>(title) &&
                !dynamic_cast<app::widgets::ParagraphText*>(title)) {
                continue;
            }
            const QRectF box(title->mapTo(window.get(), QPoint()), title->size());
            // The lines' advances, as the alignment places them (ink leaves out letter spacing).
            QRectF ink;
            bool centred = true;
            for (const PaintedText& item : app::services::testing::paintedTextItems(title, false)) {
                if (item.text.trimmed().isEmpty() || inkOf(item).isEmpty()) continue;
                const QRectF line = item.box.translated(box.topLeft());
                centred = centred && std::abs(line.center().x() - box.center().x()) <= 1.5;
                ink |= line;
            }
            // Only where centring shows (a box wider than its lines) and the title stands over
            // the middle of what is below.
            if (!centred || ink.isEmpty() || box.width() - ink.width() < 8) continue;
            const QWidget* block = nullptr;
            QRectF blockBox;
            // What it heads lies in its column: within the title's parent or the one above it.
            const QWidget* column = title->parentWidget() && title->parentWidget()->parentWidget()
                                        ? title->parentWidget()->parentWidget()
                                        : title->parentWidget();
            for (QWidget* below : widgets) {
                if (related(below, title) || below->isWindow() || !column || !column->isAncestorOf(below)) continue;
                const QRectF under = visibleBox(below);
                if (under.top() < box.bottom() - 1 || under.top() > box.bottom() + 48 || under.width() < ink.width() ||
                    under.left() >= ink.right() || under.right() <= ink.left()) {
                    continue;
                }
                if (!block || under.top() < blockBox.top() - 0.5 ||
                    (under.top() < blockBox.top() + 0.5 && under.width() > blockBox.width())) {
                    block = below;
                    blockBox = under;
                }
            }
            if (block && box.left() < blockBox.center().x() && blockBox.center().x() < box.right() &&
                std::abs(blockBox.center().x() - ink.center().x()) > kTitleTolerance) {
                note(page, "title off its block's middle",
                     QStringLiteral("%1 centred at %2 over %3 centred at %4")
                         .arg(describe(title))
                         .arg(qRound(ink.center().x()))
                         .arg(describe(block))
                         .arg(qRound(blockBox.center().x())));
            }
        }
    }

    // A control at a bar's end takes the bar's band up to the window's edge.
    void checkEdgeBand(const QString& page, QAbstractButton* button) {
        const QWidget* bar = button->parentWidget();
        // A row that runs sideways scrolls its ends under the edge.
        if (!bar || button->height() > 64 || bar->height() > 100 || inSidewaysRow(button)) return;
        const QRectF box(button->mapTo(window.get(), QPoint()), button->size());
        const QRectF barBox(bar->mapTo(window.get(), QPoint()), bar->size());
        const double right = window->width();
        const int y = qRound(box.center().y());
        for (const auto& [gap, edge, reaches] : {std::tuple(box.left(), 0, barBox.left() <= 0),
                                                 std::tuple(right - box.right(), window->width() - 1, barBox.right() >= right)}) {
            // Within half a margin of the edge: a control at the edge, not one inset from it.
            if (!reaches || gap <= 0 || gap > kWindowMargin / 2) continue;
            QWidget* hit = window->childAt(edge, y);
            if (hit != button && !button->isAncestorOf(hit)) {
                note(page, "dead edge band", QStringLiteral("%1 at %2: the edge at %3,%4 takes no tap")
                                                 .arg(describe(button), rectText(box))
                                                 .arg(edge)
                                                 .arg(y));
            }
        }
    }

    // A row of tabs cut by its edge shows enough of its last tab to tell that it is there.
    void checkLastTab(const QString& page, app::compact::IconTabRow* row) {
        if (row->count() < 2) return;
        // Where a tab's ink (its glyph, its label) starts inside it, from a tab drawn whole (the
        // row's tabs share it; a cut one is drawn aside and faded).
        double start = -1;
        for (int index = 0; index < row->count() && start < 0; ++index) {
            const PaintedItems painted = app::services::testing::paintedItems(row->button(index), false);
            std::vector<QRectF> inks = painted.pictures;
            for (const PaintedText& item : painted.texts) inks.push_back(inkOf(item));
            for (const QRectF& ink : inks) start = start < 0 ? ink.left() : std::min(start, ink.left());
        }
        if (start < 0) return;
        QWidget* last = row->button(row->count() - 1);
        const double left = last->mapTo(row->viewport(), QPoint()).x() + start;
        const double shown = std::min<double>(row->viewport()->width(), last->mapTo(row->viewport(), QPoint(last->width(), 0)).x()) - left;
        if (shown < kLastTabTrace) {
            note(page, "last tab without a trace", QStringLiteral("%1: %2 px of \"%3\"'s ink in view")
                                                      .arg(describe(row))
                                                      .arg(qRound(std::max(0.0, shown)))
                                                      .arg(static_cast<app::compact::IconTabButton*>(last)->label()));
        }
    }

    // An elided item stands for a text that would fit the room its row leaves at three quarters
    // of its size: the room to the next thing painted on its line, or the widget's edge.
    void checkElision(const QString& page, QWidget* widget, const PaintedItems& painted, const PaintedText& item,
                      const QRectF& own) {
        const QString stem = item.text.trimmed().section(QChar(0x2026), 0, 0).trimmed();
        QString full;
        for (const QString& candidate : candidates(widget)) {
            const QString text = candidate.simplified();
            if (text.startsWith(stem) && text.size() > stem.size() && (full.isEmpty() || text.size() < full.size())) {
                full = text;
            }
        }
        if (full.isEmpty()) return;
        if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget()); view && view->viewport() == widget) {
            elidedRows_.push_back({page, describe(view), item.text.trimmed(), full});
        }
        if (const QString row = tabRowOf(widget); !row.isEmpty()) elidedTabs_.push_back({page, row, item.text.trimmed(), full});
        const QRectF line = item.box;
        double right = own.right() - 16;
        for (const PaintedText& other : painted.texts) {
            if (!inRun(other, item) && other.box.left() >= line.right() - 0.5 && other.box.top() < line.bottom() &&
                other.box.bottom() > line.top()) {
                right = std::min(right, other.box.left() - 8);
            }
        }
        for (const QRectF& picture : painted.pictures) {
            if (picture.left() >= line.right() - 0.5 && picture.top() < line.bottom() && picture.bottom() > line.top()) {
                right = std::min(right, picture.left() - 8);
            }
        }
        // Room for another line: the free height about the line in its box (a list's row, or
        // the widget), between what is painted above and below it.
        QRectF box = own;
        if (auto* view = qobject_cast<QAbstractItemView*>(widget->parentWidget()); view && view->viewport() == widget) {
            const QModelIndex row = view->indexAt(line.center().toPoint());
            if (row.isValid()) box = view->visualRect(row);
        }
        double top = box.top();
        double bottom = box.bottom();
        const auto bound = [&](const QRectF& other) {
            if (other.right() <= line.left() || other.left() >= right || other.bottom() <= box.top() || other.top() >= box.bottom()) return;
            if (other.bottom() <= line.top() + 0.5) top = std::max(top, other.bottom());
            if (other.top() >= line.bottom() - 0.5) bottom = std::min(bottom, other.top());
        };
        for (const PaintedText& other : painted.texts) {
            if (!inRun(other, item)) bound(other.box);
        }
        for (const QRectF& picture : painted.pictures) bound(picture);
        const double width = right - line.left();
        const QRectF wrapped = QFontMetricsF(item.font).boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, full);
        if (width > 0 && wrapped.width() <= width + 0.5 && wrapped.height() <= bottom - top + 0.5) {
            note(page, "elided with room",
                 QStringLiteral("%1 \"%2\" for \"%3\": %4 px high in %5 px wide lines, %6 px free")
                     .arg(describe(widget), item.text.trimmed(), full)
                     .arg(qRound(wrapped.height()))
                     .arg(qRound(width))
                     .arg(qRound(bottom - top)));
            return;
        }
        // drawFittedLine elides only what does not fit at three quarters of its size, and notes it.
        if (const QVariant drawn = widget->property("drawnLines").toMap().value(full); drawn.isValid() && !drawn.toBool()) return;
        QFont smaller = item.font;
        smaller.setPixelSize(std::max(1, static_cast<int>(std::floor(item.pixelSize * 0.75))));
        const double needed = QFontMetricsF(smaller).horizontalAdvance(full);
        if (needed <= right - line.left()) {
            note(page, "elided with room",
                 QStringLiteral("%1 \"%2\" for \"%3\": %4 px at 3/4 size, %5 px free")
                     .arg(describe(widget), item.text.trimmed(), full)
                     .arg(qRound(needed))
                     .arg(qRound(right - line.left())));
        }
    }

    // Nothing beyond the window, no scroll bar without need, the compact back targets at the
    // window's left edge.
    void checkPlacement(const QString& page, QWidget* widget, const QRectF& windowBox) {
        const QRectF box(widget->mapTo(window.get(), QPoint()), widget->size());
        if (!inScrolledContent(widget) && !windowBox.contains(box) && windowBox.contains(
                QRectF(widget->parentWidget()->mapTo(window.get(), QPoint()), widget->parentWidget()->size()))) {
            note(page, "beyond the window", QStringLiteral("%1 at %2").arg(describe(widget), rectText(box)));
        }
        if (auto* bar = qobject_cast<QScrollBar*>(widget)) {
            auto* area = qobject_cast<QAbstractScrollArea*>(bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr);
            const QString owner = area ? describe(area) : describe(bar);
            if (bar->maximum() <= bar->minimum()) {
                note(page, "scroll bar without need", owner);
            } else if (bar->orientation() == Qt::Horizontal) {
                note(page, "page wider than its area",
                     QStringLiteral("%1 scrolls %2 px sideways%3")
                         .arg(owner)
                         .arg(bar->maximum() - bar->minimum())
                         .arg(area ? widestPart(area) : QString()));
            }
        }
        // A row of tabs that a swipe scrolls sideways (its cut tab fades) and the chip grid, whose
        // rows run sideways, are no pages.
        if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->height() > 64 &&
                                                               !dynamic_cast<app::compact::IconTabRow*>(area) &&
                                                               !dynamic_cast<app::compact::AsyncGridView*>(area->parentWidget()) &&
                                                               area->widget() &&
                                                               area->widget()->isVisible() &&
                                                               area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff &&
                                                               area->widget()->width() > area->viewport()->width()) {
            note(page, "page wider than its area",
                 QStringLiteral("%1 %2 wide in %3").arg(describe(area)).arg(area->widget()->width()).arg(area->viewport()->width()));
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) checkEdgeBand(page, button);
        if (auto* row = dynamic_cast<app::compact::IconTabRow*>(widget)) checkLastTab(page, row);
        if (compact() && qobject_cast<QAbstractButton*>(widget) && widget->objectName().endsWith("back") &&
            box.top() < 120 && box.left() > 0 && visibleBox(widget).left() > 0) {
            note(page, "back target off the edge", QStringLiteral("%1 at %2").arg(describe(widget), rectText(box)));
        }
    }

    // The innermost part of a scroll area's content that reaches past its viewport: what makes it
    // wide.
    static QString widestPart(QAbstractScrollArea* area) {
        auto* scroll = qobject_cast<QScrollArea*>(area);
        if (!scroll || !scroll->widget()) return {};
        const int limit = area->viewport()->width();
        QWidget* widest = nullptr;
        for (QWidget* part : scroll->widget()->findChildren<QWidget*>()) {
            if (!part->isVisible() || part->mapTo(scroll->widget(), QPoint(part->width(), 0)).x() <= limit) continue;
            if (!widest || widest->isAncestorOf(part)) widest = part;
        }
        return widest ? QStringLiteral(" (%1, %2 wide)").arg(describe(widest)).arg(widest->width()) : QString();
    }

    std::vector<QWidget*> spinners() const {
        std::vector<QWidget*> found;
        for (auto* widget : window->findChildren<QWidget*>()) {
            if (dynamic_cast<app::widgets::Spinner*>(widget) && widget->isVisible()) found.push_back(widget);
        }
        return found;
    }

    // Notes a spinner over a text whenever one shows while `done` is not yet true.
    bool watchSpinners(const QString& page, const std::function<bool()>& done, std::chrono::milliseconds limit) {
        return waitUntil([&] {
            for (auto* spinner : spinners()) {
                const QRectF box(spinner->mapTo(window.get(), QPoint()), spinner->size());
                for (QWidget* widget : window->findChildren<QWidget*>()) {
                    if (!widget->isVisible() || widget == spinner || widget->size().isEmpty()) continue;
                    const QRectF widgetBox(widget->mapTo(window.get(), QPoint()), widget->size());
                    if (!widgetBox.intersects(box)) continue;
                    for (const PaintedText& item : app::services::testing::paintedTextItems(widget, false)) {
                        const QRectF ink = inkOf(item).translated(widgetBox.topLeft());
                        if (!ink.isEmpty() && ink.intersects(box) && !item.text.trimmed().isEmpty()) {
                            note(page, "spinner over text", QStringLiteral("spinner %1 over \"%2\" %3")
                                                                .arg(rectText(box), item.text.trimmed(), rectText(ink)));
                        }
                    }
                }
            }
            return done();
        }, limit);
    }

    void walk(const std::vector<SweepPage>& pages) {
        for (const SweepPage& page : pages) {
            SCOPED_TRACE(page.name.toStdString());
            QElapsedTimer timer;
            timer.start();
            if (page.open) page.open();
            if (HasFatalFailure()) return;
            sweep(page.name);
            if (qEnvironmentVariableIsSet("CRATELOOM_SWEEP_TIMES")) {
                std::cout << "  " << page.name.toStdString() << " " << timer.elapsed() << " ms\n";
            }
        }
    }

    void sized() {
        const QSize size = GetParam().window == SweepWindow::desktopMinimum ? QSize(600, 600)
                           : GetParam().window == SweepWindow::desktopHalf  ? QSize(960, 1040)
                                                                            : QSize();
        if (size.isEmpty()) return;
        window->resize(size);
        drainEvents();
        ASSERT_EQ(window->size(), size);
    }

    // The popup or dialog on top closes, by its close button where it has one.
    void closeTop() {
        for (const char* close : {"connection.close", "compact.connection.close", "popup.close"}) {
            if (QWidget* button = shown(close)) {
                QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
                drainEvents();
                return;
            }
        }
        QWidget* focus = QApplication::activePopupWidget();
        QTest::keyClick(focus ? focus : window->focusWidget() ? window->focusWidget() : window.get(), Qt::Key_Escape);
        drainEvents();
    }
    // Every dialog named `name` closed, as far as a few tries close it.
    void closeAll(const char* name) {
        for (int tries = 0; tries < 4 && shown(name); ++tries) closeTop();
    }

    void tapRow(const QString& list, int row) {
        QListView* view = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (view = shown<QListView>(list)) && view->model()->rowCount() > row; }))
            << list.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(row, 0)).center());
        drainEvents();
    }

    // Taps the first row of the shown list whose name ends with `suffix`, where one has rows.
    void tapFirstRow(const QString& suffix) {
        for (auto* view : window->findChildren<QListView*>()) {
            if (view->isVisible() && view->objectName().endsWith(suffix) && view->model() && view->model()->rowCount() > 0) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
                drainEvents();
                return;
            }
        }
    }

    // Types `text` into the shown field whose name ends with `suffix`.
    void typeInto(const QString& suffix, const QString& text) {
        for (auto* field : window->findChildren<QLineEdit*>()) {
            if (field->isVisible() && field->objectName().endsWith(suffix)) {
                QTest::keyClicks(field, text);
                drainEvents();
                return;
            }
        }
        ADD_FAILURE() << "no field " << suffix.toStdString();
    }

    // The home search for `keyword`, sent while the server holds every search's answer: the page
    // waits under the search's spinner until releaseSearch().
    void holdSearch(const QString& keyword) {
        ASSERT_EQ(peers.serverCommand("script /v2/search/* hold every"), "OK");
        enterSearch(keyword);
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") != nullptr; }));
    }
    void enterSearch(const QString& keyword) {
        auto* field = shown<QLineEdit>("home.search");
        if (!field) field = shown<QLineEdit>("compact.home.search");
        ASSERT_NE(field, nullptr);
        field->setText(keyword);
        QTest::keyClick(field, Qt::Key_Return);
    }
    void releaseSearch() {
        ASSERT_EQ(peers.serverCommand("clear"), "OK");
        ASSERT_EQ(peers.serverCommand("release /v2/search/*"), "OK");
        ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
        drainEvents();
    }

    // CLEAN UP pressed once the drive's estimate is over: its question shows.
    void askCleanUp(const QString& button) {
        ASSERT_TRUE(waitUntil([&] { return spinners().empty() && shown(button) != nullptr; }, std::chrono::seconds(20)));
        drainEvents();
        click(button);
        ASSERT_TRUE(waitUntil([&] { return shown("popup.information") != nullptr; })) << button.toStdString();
    }

    void desktopFirstLaunch();
    void desktopOfflineStart();
    void desktopPages();
    void compactFirstLaunch();
    void compactOfflineStart();
    void compactPages();

    QStringList languageTexts_;
    // The English texts that the case's language translates (none in English).
    QSet<QString> englishOnly_;
    QStringList noted_;
    bool pageFlagged_ = false;
    // The rows' texts the lists of the case showed whole (with the list and page), and the rows
    // they elided, to compare once every page is swept.
    QHash<QString, QString> wholeRowTexts_;
    struct ElidedRow {
        QString page, list, shown, full;
    };
    std::vector<ElidedRow> elidedRows_;
    // The same for the labels of tab rows.
    QHash<QString, QString> wholeTabTexts_;
    std::vector<ElidedRow> elidedTabs_;
};

void AppStartSweepTest::desktopFirstLaunch() {
    storePreferences(GetParam().language, true);
    open("desktopFirstLaunchIntroduction");
    if (HasFatalFailure()) return;
    sized();
    auto* navigator = shown("wizardNavigator");
    ASSERT_NE(navigator, nullptr);
    app::desktop::FirstLaunchWizard* wizard = nullptr;
    for (auto* child : navigator->findChildren<QObject*>()) {
        if (auto* found = dynamic_cast<app::desktop::FirstLaunchWizard*>(child)) wizard = found;
    }
    ASSERT_NE(wizard, nullptr);
    const auto step = [&](void (app::desktop::FirstLaunchWizard::*to)(), const char* name) {
        return [=, this] {
            (wizard->*to)();
            drainEvents();
            ASSERT_TRUE(waitUntil([&] { return shown(name) != nullptr; })) << name;
        };
    };
    walk({
        {"firstLaunch.introduction", {}},
        // The fourth page, whose message names Wi-Fi.
        {"firstLaunch.introduction.4", [&] {
             auto* page = dynamic_cast<app::desktop::DesktopFirstLaunchIntroduction*>(shown("desktopFirstLaunchIntroduction"));
             ASSERT_NE(page, nullptr);
             page->pager()->animateTo(3);
             ASSERT_TRUE(waitUntil([&] { return page->currentPage() == 3 && !page->pager()->isAnimating(); }));
         }},
        {"firstLaunch.country", step(&app::desktop::FirstLaunchWizard::toCountry, "firstLaunchCountry")},
        {"firstLaunch.keyboard", step(&app::desktop::FirstLaunchWizard::toKeyboard, "firstLaunchKeyboard")},
        {"firstLaunch.keyboard.connection", [&] {
             if (!shown("dialog.connection")) click("firstLaunchKeyboard.tile");
         }},
        {"firstLaunch.categories", [&] {
             closeAll("dialog.connection");
             step(&app::desktop::FirstLaunchWizard::toCategories, "desktopFirstLaunchInterestsCategories")();
         }},
        {"firstLaunch.areas", step(&app::desktop::FirstLaunchWizard::toRegions, "desktopFirstLaunchInterestsRegions")},
        {"firstLaunch.setupCompleted",
         step(&app::desktop::FirstLaunchWizard::toSetupCompleted, "desktopFirstLaunchSetupCompleted")},
    });
}

// A start with the content server away: its alert over the home page, then the page without
// a catalogue, and a recommendation's result page, which lists no style the catalogue lacks.
void AppStartSweepTest::desktopOfflineStart() {
    peers.stopServer();
    storePreferences(GetParam().language, false);
    start();
    if (HasFatalFailure()) return;
    sized();
    walk({
        {"offline.alert", [&] { waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(20)); }},
        {"offline.home", [&] {
             if (shown("popup.close")) click("popup.close");
             waitUntil([&] { return shown("popup.alert") == nullptr; });
         }},
        // The bell's panel, whose list says the alert's words.
        {"offline.notifications", [&] {
             click("topBar.bell");
             waitUntil([&] { return shown("articles.unanswered") != nullptr; }, std::chrono::seconds(5));
         }},
        {"offline.recommendedStyleResult", [&] {
             if (shown("articles.list")) click("topBar.bell");
             auto& container = root->container();
             RecommendStyle style;
             style.set_styleid("S100");
             container.notifier(services::harmletedListProvider)->setRecommendedStyleList({style});
             container.notifier(app::desktop::selectedMenuProvider)
                 ->selectedMenu(DrovikAppMenu::recommendedStyleResult);
             // The page asks for the catalogue again, and its alert comes.
             if (waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(5))) click("popup.close");
             waitUntil([&] { return shown("popup.alert") == nullptr; });
         }},
    });
    TearDown();
    ASSERT_TRUE(peers.restartServer());
}

void AppStartSweepTest::desktopPages() {
    startWithCatalogue(false, GetParam().language);
    if (HasFatalFailure()) return;
    sized();
    auto& container = root->container();
    const auto select = [&](DrovikAppMenu page) {
        return [&container, page] {
            container.notifier(app::desktop::selectedMenuProvider)->selectedMenu(page);
            drainEvents();
        };
    };
    const auto menuPane = [&](const char* row) {
        return [this, row] {
            if (!shown(QStringLiteral("menuRow.") + row)) click("topBar.menu.menu");
            click(QStringLiteral("menuRow.") + row);
        };
    };
    // Marked items fill the favourites and the queue; a recommendation fills the result page.
    auto styles = container.notifier(services::allStyleListProvider);
    styles->setFavorite("S101", true);
    styles->setInstallQueue("S101", true);
    container.notifier(services::harmletedListProvider)->update(container.read(services::allStyleListProvider));
    container.notifier(services::installedHistoryListProvider)->addHistoryFromInstallNow(app::model::ContentType::style, "S101");
    drainEvents();
    walk({
        {"home.interests", {}},
        // Closed as a user closes it: by a press beside it where it lies over the page.
        {"home.interestsClosed", [&] {
             if (QWidget* scrim = shown("home.scrim")) {
                 QTest::mouseClick(scrim, Qt::LeftButton, {}, QPoint(scrim->width() - 8, scrim->height() / 2));
                 drainEvents();
             } else {
                 click("home.interests");
             }
             ASSERT_FALSE(container.read(services::myKeyboardInterestsProvider));
         }},
        {"home.searching", [&] { holdSearch("swing"); }},
        {"home.detail", [&] {
             releaseSearch();
             // The whole list again.
             enterSearch("");
             ASSERT_TRUE(waitUntil([&] { return shown("dialog.progress") == nullptr; }, std::chrono::seconds(20)));
             openFirstStyleDetail();
         }},
        {"home.detail.interests", [&] { click("home.interests"); }},
        {"home.advanced", [&] { click("home.advanced"); }},
        {"home.sort", [&] {
             click("home.advanced");
             click("home.sort");
         }},
        {"notifications", [&] {
             if (auto* sort = dynamic_cast<app::widgets::SortPopup*>(shown("home.sort"))) sort->hideOverlay();
             click("topBar.bell");
             waitUntil([&] { return shown("articles.list") != nullptr; });
         }},
        {"notifications.article", [&] { tapRow("articles.list", 0); }},
        {"favorites", [&] {
             closeTop();
             select(DrovikAppMenu::favorite)();
         }},
        {"installQueue", select(DrovikAppMenu::installQueue)},
        {"history", select(DrovikAppMenu::history)},
        {"history.folder", [&] { tapFirstRow(".folders"); }},
        {"menu", select(DrovikAppMenu::menu)},
        {"menu.introduction", menuPane("introduction")},
        {"menu.categories", menuPane("categoriesOfInterest")},
        {"menu.areas", menuPane("areaOfInterest")},
        {"menu.country", menuPane("country")},
        {"menu.language", menuPane("language")},
        {"menu.colorMode", menuPane("colorMode")},
        {"menu.privacy", menuPane("privacy")},
        {"menu.openSourceLicense", menuPane("openSourceLicense")},
        {"myKeyboards", select(DrovikAppMenu::myKeyboard)},
        {"myKeyboards.edit", [&] { click("myKeyboards.edit"); }},
        {"connection", [&] {
             // Out of edit mode, where the header shows ADD KEYBOARD again.
             if (!shown("myKeyboards.addKeyboard")) click("myKeyboards.back");
             if (!shown("myKeyboards.addKeyboard")) select(DrovikAppMenu::myKeyboard)();
             click("myKeyboards.addKeyboard");
         }},
        {"connection.byUsb", [&] {
             click("connection.byUsb");
             click("connection.next");
             waitUntil([&] { return shown("connection.row.0") != nullptr; }, std::chrono::seconds(20));
         }},
        {"recommendedStyle", [&] {
             click("connection.close");
             waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20));
             select(DrovikAppMenu::recommendedStyle)();
         }},
        {"recommendedStyleLocalMusic", select(DrovikAppMenu::recommendedStyleLocalMusic)},
        {"recommendedStyleResult", [&] {
             select(DrovikAppMenu::recommendedStyleResult)();
             tapRow("recommendedStyleResult.list", 1);
         }},
        {"expansionDrive", select(DrovikAppMenu::expansionDrive)},
        {"expansionDrive.cleanUp", [&] { askCleanUp("drive.cleanUp"); }},
    });
}

void AppStartSweepTest::compactFirstLaunch() {
    namespace compact = app::compact;
    using compact::Screen;
    storePreferences(GetParam().language, true);
    openCompact("compact.consent");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    auto* stack = window->findChild<compact::PageStack*>("compact.rootStack");
    ASSERT_NE(stack, nullptr);
    const auto push = [&](Screen screen) {
        return [&, screen] {
            closeAll("dialog.connection");
            stack->push(compact::makeScreen(screen, container), compact::RouteKind::slideIn);
            drainEvents();
        };
    };
    const auto introductionPage = [&](int index) {
        return [&, index] {
            auto* page = dynamic_cast<compact::IntroductionPage*>(shown("compact.introduction"));
            ASSERT_NE(page, nullptr);
            page->pager()->animateTo(index);
            ASSERT_TRUE(waitUntil([&] { return page->currentPage() == index && !page->pager()->isAnimating(); }));
        };
    };
    walk({
        {"firstLaunch.consent", {}},
        {"firstLaunch.introduction", push(Screen::introduction)},
        // The second page's SKIP and the last page's NEXT.
        {"firstLaunch.introduction.2", introductionPage(1)},
        {"firstLaunch.introduction.4", introductionPage(3)},
        {"firstLaunch.introduction.5", introductionPage(app::desktop::kTutorialPages - 1)},
        {"firstLaunch.country", push(Screen::country)},
        {"firstLaunch.country.search", [&] { typeInto(".search", "united"); }},
        {"firstLaunch.keyboardStep", [&] {
             push(Screen::keyboardStep)();
             waitUntil([&] { return shown("compact.connection.skipSetup") != nullptr; });
         }},
        {"firstLaunch.keyboardStep.byUsb", [&] {
             click("compact.connection.byUsb");
             click("compact.connection.next");
             waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20));
         }},
        {"firstLaunch.categories", push(Screen::categories)},
        {"firstLaunch.areas", push(Screen::regions)},
        {"firstLaunch.setupCompleted", push(Screen::setupCompleted)},
    });
}

// The compact layout's start with the content server away: its alert over the home tab, the tab
// without a catalogue, and a recommendation's result page.
void AppStartSweepTest::compactOfflineStart() {
    namespace compact = app::compact;
    peers.stopServer();
    storePreferences(GetParam().language, false);
    openCompact("compact.mobileScreen");
    if (HasFatalFailure()) return;
    auto& container = root->container();
    walk({
        {"offline.alert", [&] { waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(20)); }},
        {"offline.home", [&] {
             if (shown("popup.close")) click("popup.close");
             waitUntil([&] { return shown("popup.alert") == nullptr; });
             waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20));
         }},
        {"offline.notifications", [&] {
             click("compact.home.bell");
             waitUntil([&] { return shown("articles.unanswered") != nullptr; }, std::chrono::seconds(5));
         }},
        {"offline.recommendationResult", [&] {
             RecommendStyle style;
             style.set_styleid("S100");
             container.notifier(services::harmletedListProvider)->setRecommendedStyleList({style});
             click("compact.shell.tab.home");
             auto* home = shown<compact::PageStack>("compact.shell.tabStack.home");
             ASSERT_NE(home, nullptr);
             home->push(compact::makeScreen(compact::Screen::recommendationResult, container,
                                            {{"title", "tune"}, {"displayName", "tune"}}),
                        compact::RouteKind::slideIn);
             drainEvents();
             // The page may ask for the catalogue again, and its alert comes.
             if (waitUntil([&] { return shown("popup.alert") != nullptr; }, std::chrono::seconds(5))) click("popup.close");
             waitUntil([&] { return shown("popup.alert") == nullptr; });
         }},
    });
    TearDown();
    ASSERT_TRUE(peers.restartServer());
}

void AppStartSweepTest::compactPages() {
    namespace compact = app::compact;
    using compact::Screen;
    storePreferences(GetParam().language, false);
    openCompact("compact.mobileScreen");
    if (HasFatalFailure()) return;
    // The start's reconnection: its veil's spinner must turn over no text.
    auto& container = root->container();
    watchSpinners("start", [&] {
        return container.read(services::connectedInstrumentProvider).has_value() &&
               !container.read(services::allStyleListProvider).empty() && shown("dialog.connecting") == nullptr;
    }, std::chrono::seconds(20));
    ASSERT_TRUE(container.read(services::connectedInstrumentProvider).has_value());
    auto styles = container.notifier(services::allStyleListProvider);
    styles->setInstallQueue("S101", true);
    // An install on record: the history shows a folder.
    container.notifier(services::installedHistoryListProvider)->addHistoryFromInstallNow(app::model::ContentType::style, "S101");
    drainEvents();
    const auto tab = [this](const char* name) {
        return [this, name] { click(QStringLiteral("compact.shell.tab.") + name); };
    };
    // The home tab with nothing over it.
    const auto toHome = [this]() -> compact::PageStack* {
        for (int tries = 0;
             tries < 4 && (shown("compact.detail") || shown("popup.information") || QApplication::activePopupWidget());
             ++tries) {
            closeTop();
        }
        click("compact.shell.tab.home");
        auto* home = shown<compact::PageStack>("compact.shell.tabStack.home");
        EXPECT_NE(home, nullptr);
        while (home && home->depth() > 1) {
            home->pop();
            drainEvents();
        }
        return home;
    };
    std::vector<SweepPage> pages = {
        {"home", {}},
        {"home.searching", [&] { holdSearch("swing"); }},
        {"notifications", [&] {
             releaseSearch();
             toHome();
             click("compact.home.bell");
         }},
        {"notifications.article", [&] { tapRow("articles.list", 0); }},
        {"favorites", tab("favorites")},
        {"installQueue", tab("installQueue")},
        {"history", tab("history")},
        {"history.folder", [&] { tapFirstRow(".folders"); }},
        {"menu", tab("menu")},
        {"myKeyboards", [&] {
             toHome();
             click("compact.home.keyboardList");
         }},
        {"connection", [&] { click("compact.myKeyboards.addKeyboard"); }},
        {"connection.byUsb", [&] {
             click("compact.connection.byUsb");
             click("compact.connection.next");
             waitUntil([&] { return shown("compact.connection.row.0") != nullptr; }, std::chrono::seconds(20));
         }},
        {"detail", [&] {
             closeAll("dialog.connection");
             waitUntil([&] { return shown("dialog.connecting") == nullptr; }, std::chrono::seconds(20));
             click("compact.myKeyboards.back");
             openCompactFavouriteDetail();
         }},
    };
    // The pages their openers push, each over the home tab.
    struct Pushed {
        Screen screen;
        QVariantMap args;
        QString tap;
    };
    const Pushed pushed[] = {
        {Screen::userDrive, {}, {}},
        {Screen::userDrive, {}, "compact.userDrive.pack"},
        {Screen::userDrive, {}, "compact.userDrive.cleanUp"},
        {Screen::recommendationStart, {}, {}},
        {Screen::localMusicPage, {}, {}},
        {Screen::localMusicNavigator, {}, {}},
        {Screen::recommendationResult, {{"title", "tune"}, {"displayName", "tune"}}, {}},
        {Screen::advancedSearch, {}, {}},
        {Screen::advancedSearch, {}, "compact.filterPanel.style.settings"},
        {Screen::advancedSearch, {{"initialTabIndex", 1}}, "compact.filterPanel.voice.settings"},
        {Screen::advancedSearch, {{"initialTabIndex", 2}}, "compact.filterPanel.multipad.settings"},
        {Screen::advancedSearch, {{"initialTabIndex", 3}}, "compact.filterPanel.song.settings"},
        {Screen::searchResult, {{"keyword", "a"}}, {}},
        {Screen::menuIntroduction, {}, {}},
        {Screen::language, {}, {}},
        {Screen::countrySetting, {}, {}},
        {Screen::colourMode, {}, {}},
        {Screen::categoriesSetting, {}, {}},
        {Screen::regionsSetting, {}, {}},
        {Screen::privacy, {}, {}},
        {Screen::licences, {}, {}},
    };
    for (const Pushed& page : pushed) {
        const QString name = QString::fromUtf8(compact::screenName(page.screen).data()) +
                             (page.tap.isEmpty() ? QString() : "." + page.tap.section('.', 2, 2));
        pages.push_back({name, [this, &container, page, toHome] {
                             auto* home = toHome();
                             if (!home) return;
                             home->push(compact::makeScreen(page.screen, container, page.args), compact::RouteKind::slideIn);
                             drainEvents();
                             if (page.tap == "compact.userDrive.pack") {
                                 // The drive's first pack, opened.
                                 tapFirstRow("expansionDrive.list");
                             } else if (page.tap == "compact.userDrive.cleanUp") {
                                 askCleanUp(page.tap);
                             } else if (!page.tap.isEmpty()) {
                                 click(page.tap);
                             }
                         }});
    }
    walk(pages);
}

// The hyphen rule over the lines a real label and paragraph paint, each as wide as a part of its
// text, so that the first line ends where the row says: a suspended hyphen's line broke at its
// blank and passes, a name broken at its hyphen is found, and a compound's words part freely.
TEST(SweepRules, ANameBrokenAtItsHyphenIsFoundAndASuspendedHyphenPasses) {
    engine::testing::application();
    enum class Kind { label, paragraph };
    struct Row {
        Kind kind;
        const char* text;
        const char* wide;  // the part the widget is as wide as (a paragraph's widest word)
        const char* firstLine;
        bool found;
    };
    const Row rows[] = {
        {Kind::label, "AN- UND ABMELDEN", "AN-", "AN-", false},
        {Kind::paragraph, "AN- UND AUS", "UND", "AN-", false},
        {Kind::label, "WI-FI AN", "WI-", "WI-", true},
        {Kind::label, "ZRD-QT32 AN", "ZRD-", "ZRD-", true},
        {Kind::label, "USB-KABEL AN", "USB-", "USB-", false},
    };
    const QFont font = app::widgets::appFont(app::widgets::FontFace::regular, 16, 1.6);
    const QFontMetricsF metrics(font);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        const int width = static_cast<int>(std::ceil(metrics.horizontalAdvance(QString::fromUtf8(row.wide)))) + 1;
        std::unique_ptr<QWidget> widget;
        if (row.kind == Kind::label) {
            auto label = std::make_unique<QLabel>(QString::fromUtf8(row.text));
            label->setFont(font);
            label->setWordWrap(true);
            label->resize(width, label->heightForWidth(width));
            widget = std::move(label);
        } else {
            widget = std::make_unique<app::widgets::ParagraphText>(app::widgets::fixedText(QString::fromUtf8(row.text)),
                                                                   font, [] { return QColor(Qt::black); }, width);
            widget->resize(widget->sizeHint());
        }
        const PaintedItems painted = app::services::testing::paintedItems(widget.get(), false);
        ASSERT_FALSE(painted.texts.empty());
        ASSERT_EQ(painted.texts.front().text.trimmed(), QString::fromUtf8(row.firstLine));
        bool found = false;
        for (const PaintedText& item : painted.texts) {
            const PaintedText run = runOf(painted, item);
            if (run.box.left() < item.box.left() - 0.5) continue;
            const auto above = lineAbove(painted, run);
            found = found || (above && brokenAtItsHyphen(above->text, run.text, [&] {
                                  return QStringList{QString::fromUtf8(row.text)};
                              }));
        }
        EXPECT_EQ(found, row.found);
    }
}

TEST_P(AppStartSweepTest, EveryPageShowsWholeInTheWindow) {
    const SweepCase& c = GetParam();
    app::l10n::Language language = app::l10n::Language::en;
    for (const app::l10n::Language candidate : app::l10n::allLanguages) {
        if (app::l10n::languageCode(candidate) == c.language) language = candidate;
    }
    const app::l10n::L10n texts = app::l10n::tableFor(language);
    for (const app::l10n::Key key : app::l10n::allKeys()) {
        languageTexts_ << texts.text(key).simplified() << texts.text(key).simplified().toUpper();
    }
    const app::l10n::L10n english = app::l10n::tableFor(app::l10n::Language::en);
    for (const app::l10n::Key key : app::l10n::allKeys()) {
        const QString own = english.text(key).simplified();
        if (own != texts.text(key).simplified() && own.size() > 1) englishOnly_ << own << own.toUpper();
    }
    for (const QString& text : languageTexts_) englishOnly_.remove(text);
    if (compact()) {
        compactFirstLaunch();
        if (HasFatalFailure()) return;
        TearDown();
        compactOfflineStart();
        if (HasFatalFailure()) return;
        compactPages();
    } else {
        desktopFirstLaunch();
        if (HasFatalFailure()) return;
        TearDown();
        desktopOfflineStart();
        if (HasFatalFailure()) return;
        desktopPages();
    }
    // A list's row text elided where another list, in the same window, shows it whole.
    for (const auto& row : elidedRows_) {
        const QString whole = wholeRowTexts_.value(row.full);
        if (!whole.isEmpty() && !whole.startsWith(row.list + " on ")) {
            note(row.page, "elided where another list shows it whole",
                 QStringLiteral("%1 \"%2\" for \"%3\", whole in %4").arg(row.list, row.shown, row.full, whole));
        }
    }
    // A tab label elided where another tab row of the window shows it whole.
    for (const auto& tab : elidedTabs_) {
        const QString whole = wholeTabTexts_.value(tab.full);
        if (!whole.isEmpty() && !whole.startsWith(tab.list + " on ")) {
            note(tab.page, "tab elided where another tab row shows it whole",
                 QStringLiteral("%1 \"%2\" for \"%3\", whole in %4").arg(tab.list, tab.shown, tab.full, whole));
        }
    }
    std::cout << "sweep " << sweepWindowName(c.window) << " " << c.language << ": " << noted_.size()
              << " findings\n";
    for (const QString& line : noted_) std::cout << "  " << sweepWindowName(c.window) << " | " << c.language << " | " << line.toStdString() << "\n";
    EXPECT_TRUE(noted_.isEmpty()) << noted_.join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Languages, AppStartSweepTest,
    // The languages of CRATELOOM_SWEEP_LANGUAGES ("all", or codes such as "fr,pt"); by default the
    // two of the longest texts.
    ::testing::ValuesIn([] {
        const QString chosen = qEnvironmentVariable("CRATELOOM_SWEEP_LANGUAGES", "de,id");
        std::vector<SweepCase> cases;
        for (const SweepWindow size :
             {SweepWindow::desktopDefault, SweepWindow::desktopMinimum, SweepWindow::desktopHalf, SweepWindow::compact}) {
            for (const char* code : {"en", "de", "fr", "es", "zh", "id", "pt", "vi"}) {
                if (chosen == "all" || chosen.split(',').contains(code)) cases.push_back({size, code});
            }
        }
        return cases;
    }()),
    [](const ::testing::TestParamInfo<SweepCase>& info) {
        return std::string(sweepWindowName(info.param.window)) + "_" + info.param.language;
    });

}  // namespace
}  // namespace crateloom
