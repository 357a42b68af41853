#pragma once
// Pictures at the size a grid card shows them. A kept picture stays undecoded in the
// history; when a card first needs it, a copy is decoded and scaled down to the card's pixels
// off the main thread, shown when it arrives, and kept for the most recently shown cards
// only. A long history thus neither holds every picture decoded nor decodes or rescales full
// pictures during a frame.

#include "platform/graphics/Picture.h"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

namespace qm {

class ImageView;

class CardPictures : public std::enable_shared_from_this<CardPictures> {
public:
    static constexpr size_t kDefaultCapacity = 64;
    // Runs a job off the main thread. The default is a worker thread of this object's own;
    // tests may run jobs where and when they like.
    using Executor = std::function<void(std::function<void()>)>;

    explicit CardPictures(size_t capacity = kDefaultCapacity, Executor executor = {});
    ~CardPictures();
    CardPictures(const CardPictures&) = delete;
    CardPictures& operator=(const CardPictures&) = delete;

    // Shows `picture` in `view` as `pixelWidth` pixels wide (same size in points, aspect
    // kept). A picture that needs no scaling (empty, no wider, or a width of 0) and a copy
    // that is kept show at once; otherwise the view is emptied until the copy arrives, unless
    // it was given another picture meanwhile.
    void show(const Picture& picture, int pixelWidth, ImageView& view);

    // The kept copy of `picture` at `pixelWidth`, if there is one.
    std::optional<Picture> kept(const Picture& picture, int pixelWidth) const;
    size_t size() const { return entries_.size(); }
    size_t capacity() const { return capacity_; }
    // Copies asked for and not arrived yet.
    size_t inFlight() const { return inFlight_.size(); }

    // The scaled copy, made now and not kept (any thread).
    static Picture scaled(const Picture& picture, int pixelWidth);

private:
    struct Entry {
        Picture source;
        int pixelWidth;
        Picture card;
    };
    struct Waiting {
        std::weak_ptr<ImageView> view;
        Picture source;
        int pixelWidth;
    };
    class Worker;

    void arrived(const Picture& source, int pixelWidth, const Picture& card);
    void keep(const Picture& source, int pixelWidth, const Picture& card);

    size_t capacity_;
    std::unique_ptr<Worker> worker_;
    Executor executor_;
    std::list<Entry> entries_; // most recently used first
    std::list<Entry> inFlight_; // sources asked for (card unused)
    std::unordered_map<const ImageView*, Waiting> waiting_;
};

} // namespace qm
