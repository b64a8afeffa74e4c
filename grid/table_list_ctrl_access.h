#pragma once

// The grid as a screen reader reads it: the toolkit's reading of a tree view
// with one object per cell for as long as the cell shows. The toolkit's own
// reading of a tree view makes a new object each time a cell is asked for
// and keeps them all: a screen reader, which asks for every cell of the
// focused row on every key, learns nothing it can keep (each object new,
// each first question paid again) and the program piles up copies.

namespace grid {

// Makes every grid of the program read so (once per process).
void InstallGridAccessibility();

}  // namespace grid
