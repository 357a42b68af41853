#pragma once
// The app-wide model the screens share by reference: help texts, the composition state
// with the history, the edit list and what the result viewer and edit screen open.

#include "compose/catalogue/Catalogue.h"
#include "compose/catalogue/FaqList.h"
#include "service/DiscoverValue.h"
#include "service/EditValue.h"
#include "service/OpenValues.h"

#include <memory>
#include <vector>

namespace qm {

class HistoryStore;

class Model {
public:
    // Created on first use from the shared catalogue and history store.
    static Model& shared();

    // Loads the history from `store` (without running the change hook) and hooks the map
    // to it; style and colour pictures come from `artwork`.
    Model(const Catalogue& catalogue, HistoryStore& store, Artwork& artwork = Artwork::shared());
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    const std::vector<QuestionAnswer> faqs;
    const std::vector<QuestionAnswer> guides;
    const std::shared_ptr<DiscoverValue> discover;
    const std::shared_ptr<EditValue> edit;
    std::shared_ptr<OpenImageValue> openImageValue; // replaced when the result viewer closes
    const std::shared_ptr<OpenEditValue> openEditValue;
};

} // namespace qm
