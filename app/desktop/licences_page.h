#pragma once

// The open-source licences page: the licences of the libraries and fonts the program is built
// from and ships, grouped by package, followed by two fixed notices (libsamplerate's licence and
// the fonts' SIL Open Font License). The registry is ours: registry.json beside this file names
// each entry's packages and where its text comes from; the build copies the texts into the
// program's resources. The list is a model and a view, so only the rows in view are painted.

#include <QAbstractListModel>
#include <QListView>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <stdexcept>
#include <vector>

#include "app/services/task.h"

namespace app::desktop {

struct LicenceParagraph {
    QString text;
    int indent = 0;  // 0 or more; -1: centred
    friend bool operator==(const LicenceParagraph&, const LicenceParagraph&) = default;
};

struct LicenceEntry {
    std::vector<QString> packages;  // one or more
    std::vector<LicenceParagraph> paragraphs;
};

class LicenceRegistryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Splits a licence file into paragraphs: a blank line (or a Debian " ." line) ends one, and so
// does a change of indentation or a Debian field ("License: ...") at the start of a line. The
// lines of a paragraph are joined with spaces; its indent is its leading spaces over four, at
// most four.
std::vector<LicenceParagraph> licenceParagraphs(const QString& text);

// Where the build puts the registry: licences.json and the texts it names.
inline const QString kLicenceResources = QStringLiteral(":/crateloom/licences");

// Reads licences.json of `folder` and each text it names, in registry order. Throws
// LicenceRegistryError when the index or a text is missing or malformed.
std::vector<LicenceEntry> readLicenceRegistry(const QString& folder = kLicenceResources);

// Collects the registry's entries on a worker thread; a page asks anew each time it is shown.
class LicenseNotifier {
public:
    using Source = std::function<std::vector<LicenceEntry>()>;
    static services::Task<std::vector<LicenceEntry>> collect(Source source);
};

// One row of the licence list.
struct LicenceRow {
    enum class Kind { heading, paragraph, entryGap, divider, notices };
    Kind kind = Kind::paragraph;
    QString text;
    int indent = 0;
};

// The rows for the entries: per package, in the order packages are first met, its heading, the
// paragraphs of each of its entries with a gap after each entry, and a divider; an entry naming
// several packages appears under each. The fixed notices close the list.
std::vector<LicenceRow> licenceRows(const std::vector<LicenceEntry>& entries);

// libsamplerate's two-clause BSD licence and the fonts' SIL Open Font License 1.1, as markdown.
QString fixedLicenceNotices();

class LicenceListModel : public QAbstractListModel {
public:
    explicit LicenceListModel(std::vector<LicenceRow> rows, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const LicenceRow& row(int index) const { return rows_[static_cast<std::size_t>(index)]; }

private:
    std::vector<LicenceRow> rows_;
};

// Paints the rows at the view's width: headings at 24, paragraphs bold with 16 per indent step
// (8 above, 16 above a centred one), 16 after an entry, a 15 high divider, and the notices as
// markdown with 16 around, at most `noticesMaxHeight` high (the compact list's cap is 1500).
class LicenceDelegate : public QStyledItemDelegate {
public:
    static constexpr int kNoticesMaxHeight = 1300;

    explicit LicenceDelegate(QListView* view, int noticesMaxHeight = kNoticesMaxHeight);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where a row's text is drawn inside a row of `rowRect`, and how it is aligned.
    static QRect textRect(const LicenceRow& row, const QRect& rowRect);
    static Qt::Alignment textAlignment(const LicenceRow& row);
    static int rowHeight(const LicenceRow& row, int width, int noticesMaxHeight = kNoticesMaxHeight);

private:
    QListView* view_;
    int noticesMaxHeight_;
};

// A spinner until the entries are collected (and after a failure), then the licence list.
class CustomLicense : public QWidget {
public:
    explicit CustomLicense(LicenseNotifier::Source source = {}, QWidget* parent = nullptr);
    ~CustomLicense() override;
    // The list once shown; nullptr while the spinner shows.
    QListView* list() const { return list_; }
    // Collects anew (done each time the widget is shown).
    void reload();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showRows(std::vector<LicenceRow> rows);
    void fitHeight();

    LicenseNotifier::Source source_;
    QWidget* spinner_ = nullptr;
    QListView* list_ = nullptr;
    std::uint64_t generation_ = 0;
};

// The pane of OPEN SOURCE LICENSE: the licence list at the top of a column.
class DesktopMenuOSS : public QWidget {
public:
    explicit DesktopMenuOSS(LicenseNotifier::Source source = {}, QWidget* parent = nullptr);
    CustomLicense* licences() const { return licences_; }

private:
    CustomLicense* licences_ = nullptr;
};

}  // namespace app::desktop
