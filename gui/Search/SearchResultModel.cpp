/*
 * Serves search results to Qt views as a flat, sortable table. A SearchResultRows is filled first,
 * with cell texts kept as start and size within one shared string, and setRows then moves it into
 * the model. order_ maps each view row to its stored row; reads go through it, and sorting
 * permutes it while rows and texts stay in place.
 */
#include "gui/Search/SearchResultModel.h"

#include <algorithm>
#include <numeric>

const StreetShape& SearchResultRow::shape() const {
    // One shared empty shape stands in for a missing piece, so callers get a valid reference
    // without a null test.
    static const StreetShape none;
    return piece ? *piece : none;
}

SearchResultRows::SearchResultRows(size_t count) {
    rows_.reserve(count);
    // Most texts are short: a street or place name and a postcode.
    store_.reserve(qsizetype(count) * 40);
}

// The reference may dangle after the next add() once the rows outgrow the reserved count.
SearchResultRow& SearchResultRows::add() { return rows_.emplace_back(); }

SearchResultRow::Text SearchResultRows::text(QStringView whole) {
    // A text is remembered by position, not by pointer, so it stays valid when the store grows and
    // moves.
    const int start = mark();
    put(whole);
    return since(start);
}

SearchResultModel::SearchResultModel(QObject* parent) : QAbstractTableModel(parent) {}

SearchResultModel::~SearchResultModel() = default;

void SearchResultModel::setRows(const QStringList& headers, SearchResultRows rows) {
    beginResetModel();
    // data() and sort() index a row's texts by column, so the headers must not outnumber the text
    // slots of a row.
    headers_ = headers.mid(0, SearchResultRow::MaxColumns);
    rows_ = std::move(rows);
    order_.resize(rows_.rows_.size());
    // New rows start in the order they were added; an earlier sort is not applied again.
    std::iota(order_.begin(), order_.end(), 0);
    endResetModel();
}

// The headers stay, so the view keeps its columns.
void SearchResultModel::clear() { setRows(headers_, SearchResultRows()); }

const SearchResultRow* SearchResultModel::rowAt(int viewRow) const {
    // With order_ = {2, 0, 1}, view row 0 reads stored row 2. The pointer survives sorting but not
    // setRows.
    return viewRow >= 0 && viewRow < int(order_.size()) ? &rows_.rows_[size_t(order_[size_t(viewRow)])]
                                                        : nullptr;
}

const SearchResultRow* SearchResultModel::row(const QModelIndex& index) const {
    // An index of another model, such as a proxy, gives null, since its row number means nothing
    // here.
    return index.isValid() && index.model() == this ? rowAt(index.row()) : nullptr;
}

QStringView SearchResultModel::view(const SearchResultRow::Text& text) const {
    // A negative size means no text, unlike size 0 for an empty one. The view points into the
    // store and ends with it.
    return text.size < 0 ? QStringView() : QStringView(rows_.store_).mid(text.start, text.size);
}

QString SearchResultModel::text(const SearchResultRow::Text& text) const {
    return text.size < 0 ? QString() : view(text).toString();
}

int SearchResultModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(order_.size());
}

int SearchResultModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(headers_.size());
}

QVariant SearchResultModel::data(const QModelIndex& index, int role) const {
    const SearchResultRow* r = row(index);
    if (!r || index.column() >= columnCount()) return QVariant();
    const SearchResultRow::Text& cell = r->texts[size_t(index.column())];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return cell.size < 0 ? QVariant() : QVariant(text(cell));
        case Qt::ToolTipRole:
            // A message may be longer than the list is wide.
            return r->message && index.column() == 0 ? QVariant(text(cell)) : QVariant();
        default:
            return QVariant();
    }
}

QVariant SearchResultModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
        return QVariant();
    return headers_[section];
}

Qt::ItemFlags SearchResultModel::flags(const QModelIndex& index) const {
    const SearchResultRow* r = row(index);
    if (!r) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    // The row that reports no result stays enabled, so it is not greyed, but it cannot be
    // selected.
    if (r->kind != SearchResultRow::NoResult) f |= Qt::ItemIsSelectable;
    return f;
}

void SearchResultModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount() || order_.size() < 2) return;
    const std::vector<SearchResultRow>& rows = rows_.rows_;
    // The texts compared; a cell without text has none.
    std::vector<QStringView> keys(rows.size());
    // char rather than bool, because std::vector<bool> has no data() to take a pointer from.
    std::vector<char> none(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        keys[i] = view(rows[i].texts[size_t(column)]);
        none[i] = rows[i].texts[size_t(column)].size < 0;
    }
    const QStringView* key = keys.data();
    const char* missing = none.data();
    const auto less = [key, missing](int a, int b) {
        // Cells without text come last ascending and first descending: "B", none, "A" becomes A,
        // B, none or none, B, A. Two such cells count as equal, as the sort algorithms require.
        return !missing[a] && (missing[b] || key[a].compare(key[b]) < 0);
    };
    const auto greater = [&less](int a, int b) { return less(b, a); };
    const bool ascending = order == Qt::AscendingOrder;
    // Rows already in order (a list sorted again) stay as they are.
    if (ascending ? std::is_sorted(order_.begin(), order_.end(), less)
                  : std::is_sorted(order_.begin(), order_.end(), greater))
        return;

    // Must come before persistentIndexList(), because views may store further persistent indexes
    // in answer to this signal.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The indexes the view keeps (selection, current row) follow their rows.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> held;
    held.reserve(size_t(before.size()));
    // Keeps stored row numbers, which the sort leaves valid; order_ still has to be the old one
    // here.
    for (const QModelIndex& i : before) held.push_back(order_[size_t(i.row())]);
    // Stable, so rows with equal texts keep the order of an earlier sort. Descending swaps the
    // comparison instead of reversing the result, which would turn equal rows round.
    if (ascending)
        std::stable_sort(order_.begin(), order_.end(), less);
    else
        std::stable_sort(order_.begin(), order_.end(), greater);
    std::vector<int> viewRowOf(order_.size());
    // The inverse of order_: {2, 0, 1} gives view rows {1, 2, 0} for stored rows 0, 1 and 2.
    for (size_t v = 0; v < order_.size(); ++v) viewRowOf[size_t(order_[v])] = int(v);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype k = 0; k < before.size(); ++k)
        after << index(viewRowOf[size_t(held[size_t(k)])], before[k].column());
    // Has to happen before layoutChanged, after which the views read their indexes again.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
