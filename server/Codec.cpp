// TEMPORARY seam: OpenCV codecs until the shared Picture decoders land on main.
#include "server/Codec.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace qm::server {

Result<RgbImage> decodePicture(std::string_view bytes)
{
    try {
        cv::Mat buf(1, int(bytes.size()), CV_8U, const_cast<char*>(bytes.data()));
        cv::Mat bgr = cv::imdecode(buf, cv::IMREAD_COLOR);
        if (bgr.empty())
            return Error{"not a picture"};
        if (bgr.cols > kMaxDecodeSide || bgr.rows > kMaxDecodeSide || (long long)bgr.cols * bgr.rows > kMaxDecodePixels)
            return Error{"picture too large"};
        RgbImage out(bgr.cols, bgr.rows);
        cv::Mat dst(out.height, out.width, CV_8UC3, out.pixels.data());
        cv::cvtColor(bgr, dst, cv::COLOR_BGR2RGB);
        return out;
    } catch (const cv::Exception&) {
        return Error{"not a picture"};
    }
}

std::string encodeJpeg(const RgbImage& image)
{
    cv::Mat rgb(image.height, image.width, CV_8UC3, const_cast<uint8_t*>(image.pixels.data()));
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    std::vector<uchar> out;
    cv::imencode(".jpg", bgr, out, {cv::IMWRITE_JPEG_QUALITY, 95});
    return std::string(out.begin(), out.end());
}

} // namespace qm::server
