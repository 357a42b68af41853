/*
 * Builds the single app-wide model. The help lists come from the catalogue, and the composition
 * state starts with the history the store loads. Its change hook passes each later map back to
 * that store.
 */
#include "library/store/Model.h"

#include "library/store/HistoryStore.h"

namespace qm {

Model& Model::shared()
{
    static Model* model = new Model(Catalogue::shared(), HistoryStore::shared(), Artwork::shared());
    return *model;
}

// The hook captures `store` by reference, so the store must outlive `discover`. The shared store
// is never destroyed.
Model::Model(const Catalogue& catalogue, HistoryStore& store, Artwork& artwork)
    : faqs(makeFaqs(catalogue)),
      guides(makeGuides(catalogue)),
      discover(std::make_shared<DiscoverValue>(
          catalogue, store.loadHistory(),
          [&store](const DiscoverValue::HistoryMap& history) { store.historyDidChange(history); }, artwork)),
      edit(std::make_shared<EditValue>()),
      openImageValue(std::make_shared<OpenImageValue>()),
      openEditValue(std::make_shared<OpenEditValue>())
{
}

} // namespace qm
