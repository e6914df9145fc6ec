#include "app/desktop/licences_page.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/desktop/menu_page.h"
#include "app/widgets/dialog_layer.h"
#include "app/widgets/drovik_colors.h"
#include "app/widgets/fonts.h"

namespace app::desktop {

using widgets::drovikColors;

namespace {

constexpr int kHeadingSize = 24;
constexpr int kParagraphSize = 14;
constexpr int kIndentStep = 16;
constexpr int kParagraphSpace = 8;
constexpr int kCentredSpace = 16;
constexpr int kEntryGap = 16;
constexpr int kDividerHeight = 15;
constexpr int kNoticesMargin = 16;
constexpr int kMaxIndent = 4;
// The standard toolbar (56) and 24 more.
constexpr int kHeightBelowWindow = 80;

QFont headingFont() { return widgets::appFont(widgets::FontFace::regular, kHeadingSize); }
QFont paragraphFont() { return widgets::appFont(widgets::FontFace::bold, kParagraphSize); }

int leadingSpaces(const QString& line) {
    int count = 0;
    for (const QChar c : line) {
        if (c == ' ') {
            ++count;
        } else if (c == '\t') {
            count += 4;
        } else {
            break;
        }
    }
    return count;
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw LicenceRegistryError("licence text not readable: " + path.toStdString());
    }
    return QString::fromUtf8(file.readAll());
}

// The notices laid out at a width, bold in the text colour.
void prepareNotices(QTextDocument& document, int width) {
    document.setDefaultFont(widgets::appFont(widgets::FontFace::bold, kParagraphSize));
    document.setMarkdown(fixedLicenceNotices(), QTextDocument::MarkdownDialectCommonMark);
    document.setTextWidth(std::max(1, width - 2 * kNoticesMargin));
}

}  // namespace

// A field of Debian's copyright format at the start of a line: "License: ...", "Files:".
static bool startsWithField(const QString& line) {
    if (line.isEmpty() || !line[0].isLetter() || line[0].unicode() > 127) return false;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == ':') return i + 1 == line.size() || line[i + 1] == ' ';
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == '-')) return false;
    }
    return false;
}

std::vector<LicenceParagraph> licenceParagraphs(const QString& text) {
    std::vector<LicenceParagraph> paragraphs;
    QString current;
    int currentSpaces = -1;
    auto close = [&] {
        if (!current.isEmpty()) paragraphs.push_back({current, std::min(kMaxIndent, currentSpaces / 4)});
        current.clear();
        currentSpaces = -1;
    };
    for (QString line : text.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed == ".") {
            close();
            continue;
        }
        const int spaces = leadingSpaces(line);
        if (currentSpaces >= 0 && (spaces != currentSpaces || (spaces == 0 && startsWithField(line)))) {
            close();
        }
        if (currentSpaces < 0) currentSpaces = spaces;
        current += current.isEmpty() ? trimmed : QStringLiteral(" ") + trimmed;
    }
    close();
    return paragraphs;
}

std::vector<LicenceEntry> readLicenceRegistry(const QString& folder) {
    QFile index(folder + "/licences.json");
    if (!index.open(QIODevice::ReadOnly)) throw LicenceRegistryError("licence registry not found in " + folder.toStdString());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(index.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        throw LicenceRegistryError("licence registry is not a JSON list");
    }
    std::vector<LicenceEntry> entries;
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        const QJsonArray packages = object.value("packages").toArray();
        const QString text = object.value("text").toString();
        // A text name is a plain file name of the registry's own folder.
        if (packages.isEmpty() || text.isEmpty() || text.contains('/') || text.startsWith('.')) {
            throw LicenceRegistryError("licence registry entry malformed");
        }
        LicenceEntry entry;
        for (const QJsonValue& package : packages) {
            if (!package.isString() || package.toString().isEmpty()) {
                throw LicenceRegistryError("licence registry entry names an empty package");
            }
            entry.packages.push_back(package.toString());
        }
        entry.paragraphs = licenceParagraphs(readText(folder + "/" + text));
        entries.push_back(std::move(entry));
    }
    return entries;
}

services::Task<std::vector<LicenceEntry>> LicenseNotifier::collect(Source source) {
    if (!source) source = [] { return readLicenceRegistry(); };
    auto reading = services::runOnWorker(source);
    std::vector<LicenceEntry> entries = co_await reading;
    co_return entries;
}

std::vector<LicenceRow> licenceRows(const std::vector<LicenceEntry>& entries) {
    // Packages in the order first met, each with its entries in registry order.
    std::vector<QString> order;
    std::map<QString, std::vector<const LicenceEntry*>> groups;
    for (const LicenceEntry& entry : entries) {
        for (const QString& package : entry.packages) {
            auto [it, added] = groups.try_emplace(package);
            if (added) order.push_back(package);
            it->second.push_back(&entry);
        }
    }
    std::vector<LicenceRow> rows;
    for (const QString& package : order) {
        rows.push_back({LicenceRow::Kind::heading, package, 0});
        for (const LicenceEntry* entry : groups[package]) {
            for (const LicenceParagraph& paragraph : entry->paragraphs) {
                rows.push_back({LicenceRow::Kind::paragraph, paragraph.text, paragraph.indent});
            }
            rows.push_back({LicenceRow::Kind::entryGap, {}, 0});
        }
        rows.push_back({LicenceRow::Kind::divider, {}, 0});
    }
    rows.push_back({LicenceRow::Kind::notices, fixedLicenceNotices(), 0});
    return rows;
}

QString fixedLicenceNotices() {
    static const QString notices = [] {
        QFile file(QStringLiteral(":/crateloom/licences/notices.md"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return notices;
}

// ---------------------------------------------------------------------------------------------

LicenceListModel::LicenceListModel(std::vector<LicenceRow> rows, QObject* parent)
    : QAbstractListModel(parent), rows_(std::move(rows)) {}

int LicenceListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant LicenceListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return row(index.row()).text;
    return {};
}

// ---------------------------------------------------------------------------------------------

LicenceDelegate::LicenceDelegate(QListView* view, int noticesMaxHeight)
    : QStyledItemDelegate(view), view_(view), noticesMaxHeight_(noticesMaxHeight) {}

QRect LicenceDelegate::textRect(const LicenceRow& row, const QRect& rowRect) {
    switch (row.kind) {
    case LicenceRow::Kind::paragraph:
        if (row.indent < 0) return rowRect.adjusted(0, kCentredSpace, 0, 0);
        return rowRect.adjusted(kIndentStep * row.indent, kParagraphSpace, 0, 0);
    case LicenceRow::Kind::notices:
        return rowRect.adjusted(kNoticesMargin, kNoticesMargin, -kNoticesMargin, -kNoticesMargin);
    default:
        return rowRect;
    }
}

Qt::Alignment LicenceDelegate::textAlignment(const LicenceRow& row) {
    if (row.kind == LicenceRow::Kind::paragraph && row.indent < 0) return Qt::AlignHCenter | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

int LicenceDelegate::rowHeight(const LicenceRow& row, int width, int noticesMaxHeight) {
    switch (row.kind) {
    case LicenceRow::Kind::heading:
        return QFontMetrics(headingFont()).height() + kParagraphSpace;
    case LicenceRow::Kind::paragraph: {
        const QRect box = textRect(row, QRect(0, 0, width, 0));
        const QRect text = QFontMetrics(paragraphFont())
                               .boundingRect(QRect(0, 0, std::max(1, box.width()), 1000000),
                                             Qt::TextWordWrap | textAlignment(row), row.text);
        return box.top() + text.height();
    }
    case LicenceRow::Kind::entryGap:
        return kEntryGap;
    case LicenceRow::Kind::divider:
        return kDividerHeight;
    case LicenceRow::Kind::notices: {
        QTextDocument document;
        prepareNotices(document, width);
        const int height = static_cast<int>(std::ceil(document.size().height()));
        return std::min(height, noticesMaxHeight) + 2 * kNoticesMargin;
    }
    }
    return 0;
}

QSize LicenceDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    const auto* model = static_cast<const LicenceListModel*>(index.model());
    const int width = view_->viewport()->width();
    return {width, rowHeight(model->row(index.row()), width, noticesMaxHeight_)};
}

void LicenceDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = static_cast<const LicenceListModel*>(index.model());
    const LicenceRow& row = model->row(index.row());
    const QColor text = drovikColors().textColor();
    painter->save();
    switch (row.kind) {
    case LicenceRow::Kind::heading:
        painter->setPen(text);
        painter->setFont(headingFont());
        painter->drawText(option.rect.adjusted(0, kParagraphSpace, 0, 0), Qt::AlignLeft | Qt::AlignTop, row.text);
        break;
    case LicenceRow::Kind::paragraph:
        painter->setPen(text);
        painter->setFont(paragraphFont());
        painter->drawText(textRect(row, option.rect), Qt::TextWordWrap | textAlignment(row), row.text);
        break;
    case LicenceRow::Kind::entryGap:
        break;
    case LicenceRow::Kind::divider: {
        const int middle = option.rect.center().y();
        painter->fillRect(QRect(option.rect.left(), middle, option.rect.width(), 1), drovikColors().dividerColor());
        break;
    }
    case LicenceRow::Kind::notices: {
        QTextDocument document;
        prepareNotices(document, option.rect.width());
        const QRect box = textRect(row, option.rect);
        painter->translate(box.topLeft());
        painter->setClipRect(QRect(0, 0, box.width(), std::min(box.height(), noticesMaxHeight_)));
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, text);
        context.palette.setColor(QPalette::Link, text);
        document.documentLayout()->draw(painter, context);
        break;
    }
    }
    painter->restore();
}

// ---------------------------------------------------------------------------------------------

CustomLicense::CustomLicense(LicenseNotifier::Source source, QWidget* parent)
    : QWidget(parent), source_(std::move(source)) {
    setObjectName("customLicense");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 0, 24, 0);
}

CustomLicense::~CustomLicense() = default;

void CustomLicense::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    reload();
}

void CustomLicense::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

void CustomLicense::fitHeight() {
    const int height = std::max(0, window()->height() - kHeightBelowWindow);
    if (list_) list_->setFixedHeight(height);
    if (spinner_) setMinimumHeight(height);
}

void CustomLicense::reload() {
    delete list_;
    list_ = nullptr;
    if (!spinner_) {
        spinner_ = new widgets::Spinner(36, 4, this);
        spinner_->setObjectName("licenceSpinner");
        layout()->addWidget(spinner_);
        static_cast<QVBoxLayout*>(layout())->setAlignment(spinner_, Qt::AlignCenter);
    }
    fitHeight();
    const std::uint64_t generation = ++generation_;
    services::detach(services::launch([self = QPointer<CustomLicense>(this), source = source_, generation]() -> services::Task<> {
        std::vector<LicenceEntry> entries;
        try {
            auto collecting = LicenseNotifier::collect(source);
            entries = co_await collecting;
        } catch (const std::exception&) {
            // The page stays on its spinner.
            co_return;
        }
        if (!self || self->generation_ != generation) co_return;
        self->showRows(licenceRows(entries));
    }));
}

void CustomLicense::showRows(std::vector<LicenceRow> rows) {
    delete spinner_;
    spinner_ = nullptr;
    setMinimumHeight(0);
    list_ = new QListView(this);
    list_->setObjectName("licenceList");
    list_->setModel(new LicenceListModel(std::move(rows), list_));
    list_->setItemDelegate(new LicenceDelegate(list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBar(new MenuScrollBar);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setResizeMode(QListView::Adjust);
    // Long lists are laid out in batches between events, so the page stays responsive.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(200);
    list_->setStyleSheet("QListView { background: transparent; }");
    layout()->addWidget(list_);
    fitHeight();
}

// ---------------------------------------------------------------------------------------------

DesktopMenuOSS::DesktopMenuOSS(LicenseNotifier::Source source, QWidget* parent) : QWidget(parent) {
    setObjectName("desktopMenuOSS");
    auto* column = new QVBoxLayout(this);
    // The list is the window's height less 80, which is what the pane below the top bar holds.
    column->setContentsMargins(0, 0, 0, 0);
    licences_ = new CustomLicense(std::move(source), this);
    column->addWidget(licences_);
    column->addStretch();
}

}  // namespace app::desktop
