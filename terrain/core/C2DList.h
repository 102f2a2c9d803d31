#pragma once
// A grid of columns x rows cells, stored row after row.

#include <cstddef>
#include <vector>

template <class T>
class C2DList {
public:
    C2DList() = default;
    C2DList(int columns, int rows, const T& value = T())
        : columns_(columns > 0 ? columns : 0), rows_(rows > 0 ? rows : 0),
          cells_(size_t(columns_) * size_t(rows_), value) {}

    int columns() const { return columns_; }
    int rows() const { return rows_; }
    bool empty() const { return cells_.empty(); }
    T& at(int column, int row) { return cells_[size_t(row) * columns_ + column]; }
    const T& at(int column, int row) const { return cells_[size_t(row) * columns_ + column]; }
    T* data() { return cells_.data(); }
    const T* data() const { return cells_.data(); }
    size_t size() const { return cells_.size(); }

private:
    int columns_ = 0;
    int rows_ = 0;
    std::vector<T> cells_;
};
