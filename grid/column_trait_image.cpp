#include "grid/column_trait_image.h"

#include "grid/image_list.h"
#include "grid/table_list_ctrl.h"

#include <QPainter>

using namespace grid;

CColumnTraitImage::CColumnTraitImage(int firstImage, int count) {
    for (int i = firstImage; i < firstImage + count; ++i) AddImageIndex(i, QString(), true);
}

void CColumnTraitImage::AddImageIndex(int image, const QString& text, bool editable) {
    image_texts_.emplace_back(image, text);
    image_editable_.emplace_back(image, editable);
}

void CColumnTraitImage::SetImageText(int image, const QString& text, bool editable) {
    for (size_t i = 0; i < image_texts_.size(); ++i) {
        if (image_texts_[i].first == image) {
            image_texts_[i].second = text;
            image_editable_[i].second = editable;
            return;
        }
    }
    AddImageIndex(image, text, editable);
}

QString CColumnTraitImage::ImageText(int image) const {
    for (const auto& [index, text] : image_texts_)
        if (index == image) return text;
    return {};
}

int CColumnTraitImage::OnClickEditStart(CTableListCtrl& grid, int row, int column, QPoint point, bool dblClick) {
    const int answer = (row != -1 && column != -1 && !dblClick) ? 1 : 0;
    if (toggle_selection_) {
        if (column == 0 && (grid.GetExtendedStyle() & LVS_EX_CHECKBOXES)) {
            QRect icon;
            QRect label;
            const bool onIcon = grid.GetCellRect(row, column, LVIR_ICON, icon) && icon.contains(point);
            if (!onIcon && grid.GetCellRect(row, column, LVIR_LABEL, label) && !label.contains(point)) return 1;
        }
        QRect icon;
        if (image_texts_.size() > 1 && grid.GetCellRect(row, column, LVIR_ICON, icon) && icon.contains(point)) return 2;
    }
    return answer;
}

QWidget* CColumnTraitImage::OnEditBegin(CTableListCtrl& grid, int row, int column, QPoint point) {
    if (point == kKeyboardPoint) return OnEditBegin(grid, row, column);
    QRect label;
    const bool haveLabel = grid.GetCellRect(row, column, LVIR_LABEL, label);
    if (haveLabel && label.contains(point)) return OnEditBegin(grid, row, column);
    QRect icon;
    if (grid.GetCellRect(row, column, LVIR_ICON, icon) && icon.contains(point))
        return OnEditBeginImage(grid, row, column);
    if (column == 0 && toggle_selection_ && (grid.GetExtendedStyle() & LVS_EX_CHECKBOXES) &&
        !(haveLabel && label.contains(point)))
        return OnEditBeginCheckBox(grid, row, column);
    return nullptr;
}

int CColumnTraitImage::GetNextImageIndex(CTableListCtrl& grid, int row, int column) {
    if (image_texts_.size() < 2) return -1;
    const int image = grid.GetCellImage(row, column);
    for (size_t i = 0; i < image_texts_.size(); ++i) {
        if (image_texts_[i].first == image) return image_texts_[(i + 1) % image_texts_.size()].first;
    }
    return -1;
}

QWidget* CColumnTraitImage::OnEditBeginImage(CTableListCtrl& grid, int row, int column) {
    if (image_texts_.size() >= 2) {
        const int oldImage = grid.GetCellImage(row, column);
        const int newImage = GetNextImageIndex(grid, row, column);
        if (newImage == -1) return nullptr;
        const QString oldText = ImageText(oldImage);
        const QString newText = ImageText(newImage);
        ListItemRecord record;
        record.mask = LVIF_IMAGE;
        record.iImage = newImage;
        if (oldText != newText) {
            record.mask |= LVIF_TEXT;
            record.pszText = newText;
        }
        SendEndLabelEdit(grid, row, column, record);
        if (toggle_selection_ && grid.IsRowSelected(row)) {
            for (int other = 0; other < grid.GetItemCount(); ++other) {
                if (other == row || !grid.IsRowSelected(other)) continue;
                if (grid.GetCellImage(other, column) == newImage) continue;
                ListItemRecord copy = record;
                SendEndLabelEdit(grid, other, column, copy);
            }
        }
        return nullptr;
    }
    if (icon_click_begin_edit_) return OnEditBegin(grid, row, column);
    return nullptr;
}

QWidget* CColumnTraitImage::OnEditBeginCheckBox(CTableListCtrl& grid, int row, int /*column*/) {
    if (!grid.IsRowSelected(row)) return nullptr;
    const bool ownerData = (grid.GetStyle() & LVS_OWNERDATA) != 0;
    auto stateOf = [&](int r) { return ownerData ? grid.OnOwnerDataDisplayCheckbox(r) : grid.GetCheck(r); };
    const bool state = stateOf(row);
    for (int other = 0; other < grid.GetItemCount(); ++other) {
        if (other == row || !grid.IsRowSelected(other) || stateOf(other) == state) continue;
        if (ownerData)
            grid.OnOwnerDataToggleCheckBox(other, state);
        else
            grid.SetCheck(other, state);
    }
    return nullptr;
}

int CColumnTraitImage::OnSortRows(const ListItemRecord& first, const ListItemRecord& second, bool ascending) {
    if (sort_image_index_) {
        const int a = first.iImage;
        const int b = second.iImage;
        const int order = a < b ? -1 : (a > b ? 1 : 0);
        if (order != 0) return ascending ? order : -order;
    }
    return CColumnTraitText::OnSortRows(first, second, ascending);
}

void CColumnTraitImage::Accept(CColumnTraitVisitor& visitor) { visitor.Visit(*this); }

bool CColumnTraitImage::IsCellReadOnly(CTableListCtrl& grid, int row, int column, QPoint point) const {
    if (!column_state_.Editable) return true;
    if (image_texts_.empty()) return false;
    bool first = true;
    for (const auto& [image, editable] : image_editable_) {
        if (editable) continue;
        if (first) {
            first = false;
            if (point != kKeyboardPoint) {
                QRect label;
                if (grid.GetCellRect(row, column, LVIR_LABEL, label) && !label.contains(point)) return false;
            }
        }
        const int cellImage = grid.GetCellImage(row, column);
        if (cellImage == -1) return false;
        if (cellImage == image) return true;
    }
    return false;
}

int CColumnTraitImage::AppendStateImages(CTableListCtrl& grid, GridImageList& imageList) {
    if (!(grid.GetExtendedStyle() & LVS_EX_SUBITEMIMAGES))
        grid.SetExtendedStyle(grid.GetExtendedStyle() | LVS_EX_SUBITEMIMAGES);
    if (!imageList.IsCreated()) imageList.Create(QSize(16, 16));
    if (!grid.GetSmallImageList()) grid.SetSmallImageList(&imageList);

    const bool addedCheckBoxes = !(grid.GetExtendedStyle() & LVS_EX_CHECKBOXES);
    if (addedCheckBoxes) grid.SetExtendedStyle(grid.GetExtendedStyle() | LVS_EX_CHECKBOXES);

    int answer = -1;
    const GridImageList& states = grid.GetStateImageList();
    if (states.GetImageCount() > 1) {
        answer = imageList.GetImageCount();
        const QSize size = imageList.GetImageCount() > 0 ? imageList.GetImageSize() : QSize(16, 16);
        const QColor background = imageList.GetBkColor().isValid() ? imageList.GetBkColor() : QColor(Qt::white);
        for (int state = 0; state < 2; ++state) {
            const QPixmap* picture = states.GetImage(state);
            QPixmap canvas(size);
            canvas.fill(background);
            QPainter painter(&canvas);
            const int y = picture->height() < size.height() ? (size.height() - picture->height()) / 2 : 0;
            painter.drawPixmap(1, y, *picture);
            painter.end();
            imageList.Add(canvas, states.GetBkColor());
        }
    }
    if (addedCheckBoxes) grid.SetExtendedStyle(grid.GetExtendedStyle() & ~LVS_EX_CHECKBOXES);
    return answer;
}
