#pragma once

// The grid as a screen reader reads it: the toolkit's reading of a tree view
// with one object per cell for as long as the cell shows, each read as a
// table's cell. The toolkit's own reading of a tree view makes a new object
// each time a cell is asked for and keeps them all, and gives its cells a
// tree item's role, which the accessibility bus marks transient: a screen
// reader, which asks for every cell of the focused row on every key, learns
// nothing it can keep (each object new, each question paid again) and the
// program piles up copies. Read as a table's cells, they are kept by the
// reader; the grid tells it what it would not see otherwise (a new text, a
// scroll, a column shown or hidden).

namespace grid {

// Makes every grid of the program read so (once per process).
void InstallGridAccessibility();

}  // namespace grid
