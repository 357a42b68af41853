/*
 * Views RgbImage buffers as cv::Mat so OpenCV reads and writes the pixels in place. resize picks
 * area or cubic filtering; upscale clamps its factor, resizes with Lanczos and sharpens.
 * FaceRestorer finds faces on a shrunken grey copy, one detection at a time under its mutex, and
 * blends each enhanced face back through a feathered ellipse. removeObject inpaints only a padded
 * box around the mask's dark region, and blendInto mixes the resized input with the painting
 * scaled by the input's blurred lightness.
 */
#include "server/ImageOps.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>
#include <opencv2/photo.hpp>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace qm::server {
namespace {

// Views an RgbImage as a cv::Mat without copying. OpenCV functions given a view of the
// right size and type as their output write into it, so results need no copy out.
cv::Mat view(RgbImage& image) { return cv::Mat(image.height, image.width, CV_8UC3, image.pixels.data()); }
cv::Mat view(const RgbImage& image) { return view(const_cast<RgbImage&>(image)); } // only read

// Unsharp mask in place: each value becomes (1 + amount) times itself minus amount times its
// blurred value, saturated to 0..255 for 8-bit data. With amount 0.35, a pixel of 100 next to a
// blurred 90 becomes 135 − 31.5 = 103.5, so edges gain contrast while flat areas stay put.
void sharpen(cv::Mat& mat, double sigma, double amount)
{
    cv::Mat blurred;
    cv::GaussianBlur(mat, blurred, cv::Size(), sigma);
    cv::addWeighted(mat, 1.0 + amount, blurred, -amount, 0, mat);
}

} // namespace

RgbImage resize(const RgbImage& image, int width, int height)
{
    if (image.width == width && image.height == height)
        return image;
    RgbImage out(width, height);
    // Area filtering applies only when both sides shrink; a picture that shrinks one way and grows
    // the other uses cubic.
    bool shrinking = width < image.width && height < image.height;
    cv::resize(view(image), view(out), cv::Size(width, height), 0, 0, shrinking ? cv::INTER_AREA : cv::INTER_CUBIC);
    return out;
}

RgbImage upscale(const RgbImage& image, double factor)
{
    // The negated test also catches NaN, which fails every comparison, so NaN or anything below 1
    // becomes 1.
    if (!(factor >= 1.0))
        factor = 1.0;
    factor = std::min(factor, 4.0);
    int side = std::max(image.width, image.height);
    // Caps the factor so the longer side reaches kMaxOutputSide at most: 2000 x 1000 at factor 4
    // gives min(4, 4096 / 2000) = 2.048, so 4096 x 2048.
    factor = std::min(factor, double(kMaxOutputSide) / double(side));
    int w = std::max(1, int(std::lround(image.width * factor)));
    int h = std::max(1, int(std::lround(image.height * factor)));
    w = std::min(w, kMaxOutputSide);
    h = std::min(h, kMaxOutputSide);
    const bool resized = w != image.width || h != image.height;
    // When the size is unchanged, out starts as a copy and only the sharpening applies, so factor
    // 1 still sharpens.
    RgbImage out = resized ? RgbImage(w, h) : image;
    if (resized)
        cv::resize(view(image), view(out), cv::Size(w, h), 0, 0, cv::INTER_LANCZOS4);
    cv::Mat pixels = view(out);
    // The blur width grows once the factor passes 2: at 2.048 sigma is 0.8 × 1.024 ≈ 0.82, at 4 it
    // is 1.6.
    sharpen(pixels, 0.8 * std::max(1.0, factor / 2), 0.35);
    return out;
}

// Holds the classifier, whether loading succeeded and the detection mutex, behind a pointer so the
// header needs no OpenCV type.
struct FaceRestorer::Impl {
    cv::CascadeClassifier cascade;
    bool loaded = false;
    // Detection keeps per-call scratch state inside the classifier; one at a time.
    std::mutex mutex;
};

FaceRestorer::FaceRestorer(const std::string& cascadePath) : impl_(std::make_unique<Impl>())
{
    if (!cascadePath.empty()) {
        try {
            // A load that returns false or throws both leave loaded false, so hasDetector reports
            // it and restore takes the global path.
            impl_->loaded = impl_->cascade.load(cascadePath);
        } catch (const cv::Exception&) {
            impl_->loaded = false;
        }
    }
}

FaceRestorer::~FaceRestorer() = default;

bool FaceRestorer::hasDetector() const { return impl_->loaded; }

RgbImage FaceRestorer::restore(const RgbImage& image, int* facesFound) const
{
    cv::Mat src = view(image);
    std::vector<cv::Rect> faces;
    if (impl_->loaded) {
        cv::Mat gray;
        cv::cvtColor(src, gray, cv::COLOR_RGB2GRAY);
        // Detect on a bounded copy: the cascade's cost grows with the picture's area.
        double shrink = std::min(1.0, 640.0 / std::max(gray.cols, gray.rows));
        // A 1920 x 1080 picture shrinks by 640 / 1920 = 1/3 to 640 x 360; pictures within 640 a
        // side are used as they are.
        if (shrink < 1.0)
            cv::resize(gray, gray, cv::Size(), shrink, shrink, cv::INTER_AREA);
        cv::equalizeHist(gray, gray);
        // The smallest face searched is a twelfth of the shorter shrunken side, at least 24: 360 /
        // 12 = 30 in that example.
        int minSide = std::max(24, std::min(gray.cols, gray.rows) / 12);
        std::vector<cv::Rect> found;
        {
            std::lock_guard lock(impl_->mutex);
            impl_->cascade.detectMultiScale(gray, found, 1.1, 5, 0, cv::Size(minSide, minSide));
        }
        // Dividing by shrink returns rectangles to full-resolution coordinates: x 100 at a third
        // becomes 300.
        for (const auto& r : found)
            faces.emplace_back(int(r.x / shrink), int(r.y / shrink), int(r.width / shrink), int(r.height / shrink));
    }
    if (facesFound)
        *facesFound = int(faces.size());

    // The result starts as a copy of the input, so pixels outside faces stay as they were and
    // every view writes into it.
    RgbImage result = image;
    cv::Mat out = view(result);
    if (faces.empty()) {
        // Mild global enhancement: local contrast on lightness, then a light sharpen.
        cv::Mat lab;
        cv::cvtColor(src, lab, cv::COLOR_RGB2Lab);
        std::vector<cv::Mat> ch;
        cv::split(lab, ch);
        auto clahe = cv::createCLAHE(1.5, cv::Size(8, 8));
        cv::Mat l;
        clahe->apply(ch[0], l);
        // Mixing half the CLAHE lightness with half the original softens the contrast boost.
        cv::addWeighted(ch[0], 0.5, l, 0.5, 0, ch[0]);
        cv::merge(ch, lab);
        cv::cvtColor(lab, out, cv::COLOR_Lab2RGB);
        sharpen(out, 1.0, 0.25);
        return result;
    }

    const cv::Rect bounds(0, 0, src.cols, src.rows);
    for (const auto& face : faces) {
        // Each face grows by a sixth of its width on every side and is clipped to the picture: a
        // 120-wide face at x 10 pads by 20 and starts at 0, not −10.
        int pad = face.width / 6;
        cv::Rect r = cv::Rect(face.x - pad, face.y - pad, face.width + 2 * pad, face.height + 2 * pad) & bounds;
        if (r.width < 8 || r.height < 8)
            continue;
        // roi is a view into result, so converting into it at the end changes result directly.
        cv::Mat roi = out(r);
        cv::Mat smooth, detail;
        cv::edgePreservingFilter(roi, smooth, cv::RECURS_FILTER, 30, 0.25f);
        cv::detailEnhance(smooth, detail, 6, 0.08f);
        cv::addWeighted(smooth, 0.6, detail, 0.4, 0, detail);
        // Feathered ellipse so the restored face fades into its surroundings.
        cv::Mat weight(r.size(), CV_32F, cv::Scalar(0));
        cv::ellipse(weight, cv::Point(r.width / 2, r.height / 2), cv::Size(r.width * 2 / 5, r.height * 9 / 20), 0, 0,
                    360, cv::Scalar(1), cv::FILLED);
        // OR with 1 makes the kernel odd, as GaussianBlur needs: width 120 gives 15, width 128
        // gives 16 | 1 = 17.
        int k = (std::max(3, r.width / 8)) | 1;
        cv::GaussianBlur(weight, weight, cv::Size(k, k), 0);
        cv::Mat a, b;
        roi.convertTo(a, CV_32FC3);
        detail.convertTo(b, CV_32FC3);
        cv::Mat w3;
        cv::merge(std::vector<cv::Mat>{weight, weight, weight}, w3);
        // Weight 1 inside the ellipse takes the enhanced face, 0 keeps the original, and the
        // blurred rim mixes the two.
        cv::Mat blended = a + (b - a).mul(w3);
        blended.convertTo(roi, CV_8UC3);
    }
    return result;
}

RgbImage removeObject(const RgbImage& image, const RgbImage& mask)
{
    cv::Mat m;
    // The mask is reduced to grey and stretched to the picture's size, so masks of any size line
    // up with the picture.
    cv::cvtColor(view(mask), m, cv::COLOR_RGB2GRAY);
    if (m.cols != image.width || m.rows != image.height)
        cv::resize(m, m, cv::Size(image.width, image.height), 0, 0, cv::INTER_LINEAR);
    cv::Mat region;
    // Grey 127 or less becomes 255 and everything lighter becomes 0.
    cv::threshold(m, region, 127, 255, cv::THRESH_BINARY_INV); // dark marks the region
    m.release();
    cv::Rect box = cv::boundingRect(region);
    // An empty bounding box means no marked pixel, so the picture comes back as a copy.
    if (box.area() == 0)
        return image;
    // Only the region's surroundings take part: room for the growth below and for the
    // inpainting radius, so a small stroke on a large picture stays cheap.
    constexpr int kGrow = 3, kRadius = 5, kMargin = kGrow + kRadius + 2;
    // Ten pixels of margin on each side, 3 for growth, 5 for the inpainting radius and 2 to spare,
    // clipped to the picture.
    box = cv::Rect(box.x - kMargin, box.y - kMargin, box.width + 2 * kMargin, box.height + 2 * kMargin) &
          cv::Rect(0, 0, image.width, image.height);
    cv::Mat local = region(box).clone();
    region.release();
    // A 7 x 7 elliptical dilation grows the region by 3 pixels, so the region's edge pixels are
    // inpainted as well.
    cv::dilate(local, local, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * kGrow + 1, 2 * kGrow + 1)));
    cv::Mat filled;
    cv::inpaint(view(image)(box), local, filled, kRadius, cv::INPAINT_TELEA);
    RgbImage out = image;
    // Only the box is written back into a copy of the picture; everything outside it keeps its
    // pixels.
    filled.copyTo(view(out)(box));
    return out;
}

RgbImage blendInto(const RgbImage& input, const RgbImage& painting, double strength)
{
    // The input is brought to the painting's size before any early return, so strength 0 still
    // answers at the painting's size.
    RgbImage base = resize(input, painting.width, painting.height);
    if (!(strength > 0.0))
        return base;
    if (strength >= 1.0)
        return painting;
    cv::Mat in = view(base), paint = view(painting);
    // The painting recoloured by the input's soft lightness keeps the input's layout.
    cv::Mat luma;
    cv::cvtColor(in, luma, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(luma, luma, cv::Size(), std::max(1.0, painting.width / 256.0));
    cv::Mat lumaF, paintF, inF;
    // Maps lightness 0..255 to 0.35..1.65: under black input the painting drops to 35%, under
    // white it rises by 65%, and the 8-bit conversion later saturates.
    luma.convertTo(lumaF, CV_32F, 1.3 / 255.0, 0.35);
    cv::merge(std::vector<cv::Mat>{lumaF, lumaF, lumaF}, lumaF);
    paint.convertTo(paintF, CV_32FC3);
    in.convertTo(inF, CV_32FC3);
    cv::Mat guided = paintF.mul(lumaF);
    double s = strength;
    // A linear mix: strength 0.25 keeps three quarters of the input and a quarter of the guided
    // painting.
    cv::Mat mixed = inF * (1.0 - s) + guided * s;
    RgbImage out(painting.width, painting.height);
    mixed.convertTo(view(out), CV_8UC3);
    return out;
}

} // namespace qm::server
