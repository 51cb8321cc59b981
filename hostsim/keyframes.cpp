// Keyframed stream values as the host interpolates them: linear, hold and bezier (speed and
// influence on each side of a keyframe), component by component.
#include <algorithm>
#include <cmath>

#include "hostsim/project.h"

namespace hostsim {
namespace {

// One side of a segment as a bezier handle: a linear side takes the segment's own slope.
struct Handle {
  double speed;
  double influence;
};

Handle OutHandle(const Keyframe& a, double slope) {
  if (a.outInterpolation == KeyInterpolation::BEZIER) return {a.outEase.speed, a.outEase.influence};
  return {slope, 1.0 / 3.0};
}

Handle InHandle(const Keyframe& b, double slope) {
  if (b.inInterpolation == KeyInterpolation::BEZIER) return {b.inEase.speed, b.inEase.influence};
  return {slope, 1.0 / 3.0};
}

double Cubic(double p0, double p1, double p2, double p3, double s) {
  const double r = 1.0 - s;
  return r * r * r * p0 + 3.0 * r * r * s * p1 + 3.0 * r * s * s * p2 + s * s * s * p3;
}

double Segment(const Keyframe& a, const Keyframe& b, size_t c, double seconds) {
  const double span = b.time - a.time;
  const double va = a.value.v[c], vb = b.value.v[c];
  const double dt = seconds - a.time;
  if (a.outInterpolation == KeyInterpolation::HOLD) return va;
  if (a.outInterpolation == KeyInterpolation::LINEAR && b.inInterpolation == KeyInterpolation::LINEAR)
    return va + (vb - va) * (dt / span);
  const double slope = (vb - va) / span;
  const Handle out = OutHandle(a, slope), in = InHandle(b, slope);
  const double x1 = std::clamp(out.influence, 0.0, 1.0) * span;
  const double x2 = span - std::clamp(in.influence, 0.0, 1.0) * span;
  const double y1 = va + out.speed * x1;
  const double y2 = vb - in.speed * (span - x2);
  // With influences in [0, 1] the curve's time is monotone in s, so bisection finds it.
  double lo = 0.0, hi = 1.0;
  for (int i = 0; i < 64; ++i) {
    const double mid = 0.5 * (lo + hi);
    (Cubic(0.0, x1, x2, span, mid) < dt ? lo : hi) = mid;
  }
  return Cubic(va, y1, y2, vb, 0.5 * (lo + hi));
}

}  // namespace

Keyframe& Stream::AddKeyframe(double seconds, StreamValue v, KeyInterpolation interpolation) {
  auto it = std::lower_bound(keyframes.begin(), keyframes.end(), seconds,
                             [](const Keyframe& k, double t) { return k.time < t; });
  if (it == keyframes.end() || it->time != seconds) it = keyframes.insert(it, Keyframe{});
  it->time = seconds;
  it->value = v;
  it->inInterpolation = it->outInterpolation = interpolation;
  return *it;
}

StreamValue Stream::ValueAt(double seconds) const {
  if (keyframes.empty()) return value;
  if (seconds <= keyframes.front().time) return keyframes.front().value;
  if (seconds >= keyframes.back().time) return keyframes.back().value;
  auto next = std::upper_bound(keyframes.begin(), keyframes.end(), seconds,
                               [](double t, const Keyframe& k) { return t < k.time; });
  const Keyframe& b = *next;
  const Keyframe& a = *(next - 1);
  if (seconds == a.time) return a.value;
  StreamValue out;
  for (size_t c = 0; c < out.v.size(); ++c) out.v[c] = Segment(a, b, c, seconds);
  return out;
}

}  // namespace hostsim
