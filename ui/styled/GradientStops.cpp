/*
 * Keeps two colours and two end points and forwards each change straight to the gradient layer.
 * Points are multiplied by pointScale on the way, so percent (100, 50) at 0.01 reaches the layer
 * as (1, 0.5). apply pushes everything at once, including locations 0 and 1, which only it sets.
 */
#include "ui/styled/GradientStops.h"

namespace qm {

GradientStops::GradientStops(Point start, Point end, double pointScale) : start_(start), end_(end), pointScale_(pointScale) {}

void GradientStops::setFirstColor(Color c)
{
    first_ = c;
    // The colour is stored and also written into its slot in the drawn list.
    colors_[0] = c;
    gradient_->setColors(colors_);
}

void GradientStops::setSecondColor(Color c)
{
    second_ = c;
    colors_[1] = c;
    gradient_->setColors(colors_);
}

void GradientStops::setStartPoint(Point p)
{
    start_ = p;
    gradient_->setStartPoint(scaled(p));
}

void GradientStops::setEndPoint(Point p)
{
    end_ = p;
    gradient_->setEndPoint(scaled(p));
}

void GradientStops::apply()
{
    gradient_->setColors(colors_);
    gradient_->setLocations({0, 1});
    gradient_->setStartPoint(scaled(start_));
    gradient_->setEndPoint(scaled(end_));
}

} // namespace qm
