#pragma once
// The results of the edit tools, oldest first, with undo and redo marks.

#include "platform/graphics/Picture.h"

#include <optional>
#include <vector>

namespace qm {

class EditValue {
public:
    struct Edit {
        Picture image;
        bool isUndo = false; // false: the entry is live
    };

    std::vector<Edit> imagesEdit;

    void addEdit(Picture image);
    // Marks the newest live entry undone.
    void undoEdit();
    // Revives the oldest undone entry, so after undo + new edit a redo changes the counts
    // but not the picture shown.
    void redoEdit();
    // The newest live entry's picture.
    std::optional<Picture> currentEdit() const;
    int undoCount() const;
    int redoCount() const;
};

} // namespace qm
