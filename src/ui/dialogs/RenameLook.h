#pragma once

// The theme as both renaming dialogs take it when they are made: the
// default font, and the message-box colours on their top panel and form;
// and the batch rename's preview in the colours of the metadata grid.

class QAbstractItemView;
class QWidget;

void ApplyRenameDialogLook(QWidget* form, QWidget* top);
// Its header bold on the grid's fixed background, its rows on the grid's
// background, both in the grid's font colour; the texts 10 and 4 pixels in.
// Selection and focus leave the look alone.
void ApplyRenamePreviewLook(QAbstractItemView* preview);
