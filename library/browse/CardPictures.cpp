/*
 * Makes reduced card copies of large pictures away from the caller and keeps the most recently
 * used ones. show either sets the picture directly, serves a kept copy, or blanks the view and
 * records it as waiting. In the last case it also hands a scaling job to the executor, unless the
 * same picture and width are already in flight. The job posts its result to the main run loop,
 * where arrived caches it and fills every living view still waiting for that pair.
 */
#include "library/browse/CardPictures.h"

#include "platform/foundation/RunLoop.h"
#include "platform/views/ImageView.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace qm {

// One background thread that runs jobs in order; on destruction it finishes the job at
// hand, drops the rest and joins.
class CardPictures::Worker {
public:
    // thread_ is declared last, so the mutex, condition and queue exist before loop can touch
    // them.
    Worker() : thread_([this] { loop(); }) {}
    ~Worker()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            // Queued jobs are dropped under the lock, so loop exits at its next check instead of
            // running them.
            jobs_.clear();
        }
        ready_.notify_one();
        thread_.join();
    }
    void post(std::function<void()> job)
    {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }

private:
    void loop()
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // The predicate covers spurious wakeups and a notify sent before the wait began.
                ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_)
                    return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The job runs outside the lock, so post can keep queueing while a picture is scaled.
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

CardPictures::CardPictures(size_t capacity, Executor executor) : capacity_(capacity), executor_(std::move(executor))
{
    // Without a supplied executor the object makes its own worker; the raw pointer in the lambda
    // is valid only while worker_ lives.
    if (!executor_) {
        worker_ = std::make_unique<Worker>();
        executor_ = [worker = worker_.get()](std::function<void()> job) { worker->post(std::move(job)); };
    }
}

// Defined where Worker is complete, so the unique_ptr can destroy it, which joins the thread.
CardPictures::~CardPictures() = default;

Picture CardPictures::scaled(const Picture& picture, int pixelWidth)
{
    // Empty pictures, non-positive widths and pictures no wider than the target are returned
    // unchanged: a 600-pixel picture asked at 300 is scaled, one asked at 800 is not.
    if (picture.isEmpty() || pixelWidth <= 0 || picture.pixelWidth() <= pixelWidth)
        return picture;
    // A file-backed picture is decoded into a copy of its own, so the history's picture
    // never keeps its full pixels.
    Picture decoded = picture;
    if (!picture.isDecoded() && picture.sourcePath()) {
        auto copy = Picture::decodeFile(*picture.sourcePath(), picture.scale());
        if (!copy)
            return picture;
        decoded = *copy;
    }
    if (!decoded.bitmap())
        return picture;
    const Size size = picture.size();
    // The card keeps the picture's size and lowers only its scale: a 300-wide picture asked at 150
    // pixels draws at scale 0.5.
    const double scale = double(pixelWidth) / size.width;
    Picture card = Picture::draw(size, scale, [&](cairo_t* cr) { decoded.drawIn(cr, {0, 0, size.width, size.height}); });
    return card.isEmpty() ? picture : card;
}

std::optional<Picture> CardPictures::kept(const Picture& picture, int pixelWidth) const
{
    for (const auto& entry : entries_)
        if (entry.pixelWidth == pixelWidth && entry.source.isSameAs(picture))
            return entry.card;
    return std::nullopt;
}

void CardPictures::keep(const Picture& source, int pixelWidth, const Picture& card)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->pixelWidth == pixelWidth && it->source.isSameAs(source)) {
            // A hit moves to the front and keeps its card; the back holds the least recently used
            // entry, which is dropped first.
            entries_.splice(entries_.begin(), entries_, it);
            return;
        }
    }
    entries_.push_front({source, pixelWidth, card});
    while (entries_.size() > capacity_)
        entries_.pop_back();
}

void CardPictures::show(const Picture& picture, int pixelWidth, ImageView& view)
{
    // Clearing the wait stops an earlier pending request from overwriting this picture when its
    // result lands.
    if (picture.isEmpty() || pixelWidth <= 0 || picture.pixelWidth() <= pixelWidth) {
        waiting_.erase(&view);
        view.setImage(picture);
        return;
    }
    if (auto card = kept(picture, pixelWidth)) {
        keep(picture, pixelWidth, *card); // most recently used now
        waiting_.erase(&view);
        view.setImage(*card);
        return;
    }
    view.setImage(Picture());
    // Keyed by view address, so a later show for the same view replaces its earlier request.
    waiting_[&view] = {std::static_pointer_cast<ImageView>(view.shared_from_this()), picture, pixelWidth};
    for (const auto& asked : inFlight_)
        if (asked.pixelWidth == pixelWidth && asked.source.isSameAs(picture))
            return;
    inFlight_.push_back({picture, pixelWidth, Picture()});
    // If this object is gone when the result lands, the result is discarded.
    std::weak_ptr<CardPictures> weak = weak_from_this();
    executor_([weak, picture, pixelWidth] {
        Picture card = scaled(picture, pixelWidth);
        RunLoop::main().async([weak, picture, pixelWidth, card] {
            if (auto self = weak.lock())
                self->arrived(picture, pixelWidth, card);
        });
    });
}

void CardPictures::arrived(const Picture& source, int pixelWidth, const Picture& card)
{
    inFlight_.remove_if([&](const Entry& e) { return e.pixelWidth == pixelWidth && e.source.isSameAs(source); });
    keep(source, pixelWidth, card);
    for (auto it = waiting_.begin(); it != waiting_.end();) {
        const Waiting& w = it->second;
        // Views now waiting for another picture or width are left in place; views already
        // destroyed are just removed.
        if (w.pixelWidth != pixelWidth || !w.source.isSameAs(source)) {
            ++it;
            continue;
        }
        if (auto view = w.view.lock())
            view->setImage(card);
        it = waiting_.erase(it);
    }
}

} // namespace qm
