#pragma once

// A list of equally sized pictures that cells and check boxes draw from.

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <vector>

class GridImageList {
public:
    // True once Create has run.
    bool IsCreated() const { return created_; }
    void Create(QSize imageSize) {
        imageSize_ = imageSize;
        created_ = true;
    }
    QSize GetImageSize() const { return imageSize_; }
    int GetImageCount() const { return static_cast<int>(images_.size()); }
    const QPixmap* GetImage(int index) const {
        return index >= 0 && index < GetImageCount() ? &images_[static_cast<size_t>(index)] : nullptr;
    }
    // Appends a picture; pixels of the mask colour become transparent. The
    // new picture's index.
    int Add(const QPixmap& picture, const QColor& maskColor = QColor());
    // The colour behind the pictures when they are drawn; invalid: none.
    QColor GetBkColor() const { return background_; }
    QColor SetBkColor(const QColor& color) {
        QColor previous = background_;
        background_ = color;
        return previous;
    }

private:
    bool created_ = false;
    QSize imageSize_{16, 16};
    std::vector<QPixmap> images_;
    QColor background_;
};
