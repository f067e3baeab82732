#pragma once

// The distribution dialog's illustrations, drawn at the size of their place:
// the numbers of its three steps, the parent folder with one group's folder
// (whose name the preview label writes in), and the further levels of the
// nested mode.

#include <QPixmap>

QPixmap SubFolderStepsPicture(int width, int height);
QPixmap OneSubFolderPicture(int width, int height);
QPixmap NestedSubFoldersPicture(int width, int height);
