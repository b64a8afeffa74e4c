#include "grid/image_list.h"

#include <QBitmap>

int GridImageList::Add(const QPixmap& picture, const QColor& maskColor) {
    if (!created_) Create(picture.size());
    QPixmap copy = picture.scaled(imageSize_);
    if (maskColor.isValid()) copy.setMask(copy.createMaskFromColor(maskColor, Qt::MaskInColor));
    images_.push_back(copy);
    return GetImageCount() - 1;
}
