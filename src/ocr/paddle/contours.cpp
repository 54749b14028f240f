#include "ocr/paddle/contours.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace tavrin::paddle {

Result<std::vector<Contour>> outer_contours(const Mask& mask) {
  try {
    std::vector<Contour> contours;
    if (mask.width == 0 || mask.height == 0) return contours;
    // A read-only header over the mask; the finder does not write to its input.
    const cv::Mat image(static_cast<int>(mask.height), static_cast<int>(mask.width), CV_8UC1,
                        const_cast<std::uint8_t*>(mask.cells.data()));
    std::vector<std::vector<cv::Point>> found;
    cv::findContours(image, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    contours.reserve(found.size());
    for (const auto& border : found) {
      Contour contour;
      contour.reserve(border.size());
      for (const auto& p : border) contour.push_back({p.x, p.y});
      contours.push_back(std::move(contour));
    }
    // The finder's own order is not scan order; its first point is the border's first
    // pixel in raster order.
    std::stable_sort(contours.begin(), contours.end(), [](const Contour& a, const Contour& b) {
      return a.front().y != b.front().y ? a.front().y < b.front().y : a.front().x < b.front().x;
    });
    return contours;
  } catch (const std::exception& e) {  // cv::Exception and allocation failures
    return fail(AppError::recognition(e.what()));
  }
}

Result<RectBounds> min_area_rect_bounds(const Contour& contour) {
  try {
    std::vector<cv::Point> points;
    points.reserve(contour.size());
    for (const auto& p : contour) points.emplace_back(p.x, p.y);
    const cv::RotatedRect rect = cv::minAreaRect(points);
    cv::Point2f corners[4];
    rect.points(corners);
    RectBounds bounds{corners[0].x, corners[0].x, corners[0].y, corners[0].y};
    for (const auto& corner : corners) {
      bounds.min_x = std::min(bounds.min_x, corner.x);
      bounds.max_x = std::max(bounds.max_x, corner.x);
      bounds.min_y = std::min(bounds.min_y, corner.y);
      bounds.max_y = std::max(bounds.max_y, corner.y);
    }
    return bounds;
  } catch (const std::exception& e) {  // cv::Exception and allocation failures
    return fail(AppError::recognition(e.what()));
  }
}

}  // namespace tavrin::paddle
