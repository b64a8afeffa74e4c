#pragma once

// The columns of a grid's model as the pages insert them: model column c
// becomes list column c + 1, titled in the model's language for its mode; the
// key columns of the mode (the ones that take a value from a list) get a combo
// trait with a drop-down list and placeholder items, the others a text trait.
// The hidden label column 0 must exist already.

#include <span>

class CTableListCtrl;

// One width per model column. The number of columns inserted.
int InsertModelColumns(CTableListCtrl& grid, std::span<const int> widths);
