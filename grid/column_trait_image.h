#pragma once

// The image column trait: images and check boxes in cells. A click on a
// cell's icon cycles it through the registered images, a click on a check box
// can apply to every selected row, and sorting can order by image first. The
// combo trait builds on it.

#include "grid/column_trait_text.h"

#include <utility>
#include <vector>

class GridImageList;

class CColumnTraitImage : public CColumnTraitText {
public:
    CColumnTraitImage() = default;
    // Registers the images first .. first + count - 1, each with an empty text.
    CColumnTraitImage(int firstImage, int count);

    using CColumnTraitText::OnEditBegin;
    using CColumnTraitText::OnSortRows;

    int OnClickEditStart(CTableListCtrl& grid, int row, int column, QPoint point, bool dblClick) override;
    QWidget* OnEditBegin(CTableListCtrl& grid, int row, int column, QPoint point) override;
    int OnSortRows(const grid::ListItemRecord& first, const grid::ListItemRecord& second, bool ascending) override;
    void Accept(CColumnTraitVisitor& visitor) override;
    bool IsCellReadOnly(CTableListCtrl& grid, int row, int column, QPoint point) const override;

    // The registered image after the cell's one (the last wraps to the
    // first); -1 with fewer than two images or an unregistered cell image.
    virtual int GetNextImageIndex(CTableListCtrl& grid, int row, int column);
    // A click on the icon: moves the cell to the next image. No editor.
    virtual QWidget* OnEditBeginImage(CTableListCtrl& grid, int row, int column);
    // A click on the check box: the other selected rows take the row's state.
    virtual QWidget* OnEditBeginCheckBox(CTableListCtrl& grid, int row, int column);

    // Appends an image (no check for one that is already there).
    void AddImageIndex(int image, const QString& text, bool editable);
    // Replaces the text and flag of an image, registering it when absent.
    void SetImageText(int image, const QString& text, bool editable);
    void SetSortImageIndex(bool enable) { sort_image_index_ = enable; }
    bool GetSortImageIndex() const { return sort_image_index_; }
    void SetToggleSelection(bool enable) { toggle_selection_ = enable; }
    bool GetToggleSelection() const { return toggle_selection_; }
    void SetIconClickBeginEdit(bool enable) { icon_click_begin_edit_ = enable; }
    bool GetIconClickBeginEdit() const { return icon_click_begin_edit_; }

    // Puts the grid's check-box pictures (empty, ticked) into an image list;
    // the index of the first one added, or -1.
    static int AppendStateImages(CTableListCtrl& grid, GridImageList& imageList);

    // The registered images in registration order, with their texts and
    // editable flags (kept in step).
    std::vector<std::pair<int, QString>> image_texts_;
    std::vector<std::pair<int, bool>> image_editable_;
    bool sort_image_index_ = false;
    bool toggle_selection_ = false;
    bool icon_click_begin_edit_ = false;

private:
    QString ImageText(int image) const;
};
