#pragma once

#include <QString>
#include <QStringView>

// What the resize prompt's answers give: ImageMagick's geometry for "-resize", or why the
// answers give none.
struct ResizeGeometry {
    QString geometry; // "1920x1080>", "1920x>", "x1080>", "50%"...
    QString problem;  // for the user; empty when the geometry is good
    bool isValid() const { return problem.isEmpty(); }
};

// The geometry that fits an image within `width` x `height` and keeps its proportions. Each
// answer is empty (follow the other) or a size (sizeanswer.h); both in pixels or both as
// percentages. Two percentages fit the image within both, so the smaller one counts.
// `onlyShrink` leaves images that already fit as they are; a percentage scales every image
// alike, so with it only a percentage up to 100% is good.
ResizeGeometry composeResizeGeometry(QStringView width, QStringView height, bool onlyShrink);
