#pragma once
// The rows of the search panel's result list as a model: places, streets
// (with their house numbers) and points of interest, a message that stands
// for no position, or the answers of the online address search. The model
// owns its rows as plain values, their texts in one store, and hands the
// view only the texts of the rows it draws, so that a list of many thousand
// rows is shown at once. Sorting orders an index vector over the rows.

#include "render/streets/StreetShape.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <memory>
#include <vector>

struct SearchResultRow {
    // The kinds as the remembered results store them.
    enum Kind { NoResult = 0, Place = 1, Poi = 2, Street = 3 };
    static constexpr int MaxColumns = 2;
    // A text of the rows' store: where it starts and its length; a length
    // of -1 is no text (a cell without text sorts after every text).
    struct Text {
        int start = 0;
        int size = -1;
    };

    int kind = NoResult;
    int id = 0;
    int houseNumber = 0;
    int poiType = 0;
    double x = 0.0;  // longitude
    double y = 0.0;  // latitude
    // A street row's drawn piece, where it has one (most rows have none:
    // a row without one stays small).
    std::shared_ptr<const StreetShape> piece;
    Text street;                         // a street row's street name alone
    std::array<Text, MaxColumns> texts;  // shown per column
    // A message row ("Es wurden keine Einträge gefunden!"): no position.
    bool message = false;

    // The piece, or an empty shape.
    const StreetShape& shape() const;
};

// The rows of a list being made and the store of their texts. A text is
// put together from pieces: mark() where it starts, put() its pieces,
// since() the text from the mark on.
class SearchResultRows {
public:
    explicit SearchResultRows(size_t count = 0);
    SearchResultRow& add();
    int mark() const { return int(store_.size()); }
    SearchResultRows& put(QStringView piece) {
        store_.append(piece);
        return *this;
    }
    SearchResultRows& put(QLatin1String piece) {
        store_.append(piece);
        return *this;
    }
    SearchResultRow::Text since(int mark) const { return {mark, int(store_.size()) - mark}; }
    // A text of one piece.
    SearchResultRow::Text text(QStringView whole);

private:
    friend class SearchResultModel;
    std::vector<SearchResultRow> rows_;
    QString store_;
};

class SearchResultModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SearchResultModel(QObject* parent = nullptr);
    ~SearchResultModel() override;

    // The rows replaced by these, under these column headers (at most
    // MaxColumns), in their given order until sorted.
    void setRows(const QStringList& headers, SearchResultRows rows);
    // No rows; the columns stay.
    void clear();

    // The row a view index shows; null for an index of no row.
    const SearchResultRow* row(const QModelIndex& index) const;
    const SearchResultRow* rowAt(int viewRow) const;
    // A text of one of the model's rows; a null string for none.
    QString text(const SearchResultRow::Text& text) const;
    QString text(const SearchResultRow& row, int column) const { return text(row.texts[size_t(column)]); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Rows without a kind (messages, online answers) are not selectable.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A stable sort by the column's texts (code unit order, cells without
    // text last in ascending order); rows of equal text keep the order
    // they had.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QStringView view(const SearchResultRow::Text& text) const;

    QStringList headers_;
    SearchResultRows rows_;
    std::vector<int> order_;  // view row -> index into the rows
};
