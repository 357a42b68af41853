/*
 * Keeps every edit result in one vector and never deletes: undo and redo only flip an entry's
 * isUndo flag. The picture shown is the newest entry still live, and the two counts simply tally
 * live and undone entries.
 */
#include "service/EditValue.h"

#include <algorithm>

namespace qm {

void EditValue::addEdit(Picture image) { imagesEdit.push_back(Edit{std::move(image), false}); }

void EditValue::undoEdit()
{
    auto live = std::find_if(imagesEdit.rbegin(), imagesEdit.rend(), [](const Edit& e) { return !e.isUndo; });
    // With nothing live, undo does nothing.
    if (live != imagesEdit.rend())
        live->isUndo = true;
}

void EditValue::redoEdit()
{
    auto undone = std::find_if(imagesEdit.begin(), imagesEdit.end(), [](const Edit& e) { return e.isUndo; });
    // With nothing undone, redo does nothing.
    if (undone != imagesEdit.end())
        undone->isUndo = false;
}

std::optional<Picture> EditValue::currentEdit() const
{
    auto live = std::find_if(imagesEdit.rbegin(), imagesEdit.rend(), [](const Edit& e) { return !e.isUndo; });
    if (live == imagesEdit.rend())
        return std::nullopt;
    return live->image;
}

int EditValue::undoCount() const
{
    // Three edits with one undone give 2 here and 1 from redoCount.
    return static_cast<int>(std::count_if(imagesEdit.begin(), imagesEdit.end(), [](const Edit& e) { return !e.isUndo; }));
}

int EditValue::redoCount() const
{
    return static_cast<int>(std::count_if(imagesEdit.begin(), imagesEdit.end(), [](const Edit& e) { return e.isUndo; }));
}

} // namespace qm
