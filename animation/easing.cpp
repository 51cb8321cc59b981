/*
 * Computes easing curves that carry a value from b at time 0 to b + c at time d, each family in an
 * In, Out or In & Out form. EaseBounce mirrors and halves EaseOutBounce to build its other forms.
 * EaseProgress is the single entry point: it picks a family from the Easing popup and runs it on
 * the unit range. A type outside In, Out and In & Out returns the start value, which is 0 for
 * EasePow.
 */
#include "animation/easing.h"

#include <cmath>

#include "host/param_index.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

double Pow2(double x) { return std::pow(2.0, x); }

}  // namespace

float EaseBack(int type, float t, float b, float c, float d, float s) {
  switch (type) {
    case EASE_IN: {
      const float p = t / d;
      // Back dips below b before it rises: with s 1 at p 0.5 the factor (s + 1)p − s is 0, so the
      // curve is still at b halfway through.
      return c * p * p * ((s + 1.0f) * p - s) + b;
    }
    case EASE_OUT: {
      const float u = t / d - 1.0f;
      return c * (u * u * ((s + 1.0f) * u + s) + 1.0f) + b;
    }
    case EASE_IN_OUT: {
      const float s2 = static_cast<float>(static_cast<double>(s) * 1.525);
      const float h = t / (d / 2.0f);
      if (h < 1.0f) return c * 0.5f * (h * h * ((s2 + 1.0f) * h - s2)) + b;
      const float u = h - 2.0f;
      return c * 0.5f * (u * u * ((s2 + 1.0f) * u + s2) + 2.0f) + b;
    }
    default:
      return b;
  }
}

float EaseOutBounce(float t, float b, float c, float d) {
  const float p = t / d;
  // There are four parabolas of curvature 7.5625, which is 2.75². The first rises from 0 to
  // exactly 1 at p = 1/2.75. Each later one touches 1 at both of its ends, with low points of
  // 0.75, 0.9375 and 0.984375, so p 1 gives exactly b + c.
  if (p < 1.0 / 2.75) return c * (7.5625f * p * p) + b;
  if (p < 2.0 / 2.75) {
    const float u = p - static_cast<float>(1.5 / 2.75);
    return c * (7.5625f * u * u + 0.75f) + b;
  }
  if (p < 2.5 / 2.75) {
    const float u = p - static_cast<float>(2.25 / 2.75);
    return c * (7.5625f * u * u + 0.9375f) + b;
  }
  const float u = p - static_cast<float>(2.625 / 2.75);
  return c * (7.5625f * u * u + 0.984375f) + b;
}

float EaseBounce(int type, float t, float b, float c, float d) {
  switch (type) {
    case EASE_IN:
      // In mirrors Out in both time and value, as c − Out(d − t). In & Out runs In on the first
      // half and Out on the second, each scaled to c/2.
      return c - EaseOutBounce(d - t, 0.0f, c, d) + b;
    case EASE_OUT:
      return EaseOutBounce(t, b, c, d);
    case EASE_IN_OUT:
      if (t < d / 2.0f) return (c - EaseOutBounce(d - 2.0f * t, 0.0f, c, d)) * 0.5f + b;
      return EaseOutBounce(2.0f * t - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
    default:
      return b;
  }
}

float EaseElastic(int type, float t, float b, float c, float d) {
  if (type < EASE_IN || type > EASE_IN_OUT) return b;
  // The ends are returned exactly because the formulas leave a residue there of up to c·2^−10: In
  // starts with that amplitude at t 0, and Out ends with it at p 1.
  if (t == 0.0f) return b;
  if (type == EASE_IN_OUT) {
    const float h = t / (d / 2.0f);
    if (h == 2.0f) return b + c;
    // In & Out uses a period 1.5 times longer, 0.45 d. At h 1 the sine is −1 and the factor is 1,
    // so the midpoint is b + c/2.
    const float period = d * (0.3f * 1.5f);
    const float shift = period / 4.0f;
    const float u = h - 1.0f;
    const double wave = std::sin(static_cast<double>(u * d - shift) * kTwoPi / period);
    if (h < 1.0f) {
      const float a = static_cast<float>(c * Pow2(10.0 * u));
      return static_cast<float>(b - 0.5 * a * wave);
    }
    const float a = static_cast<float>(c * Pow2(-10.0 * u));
    return static_cast<float>(0.5 * a * wave + c + b);
  }
  const float p = t / d;
  if (p == 1.0f) return b + c;
  const float period = d * 0.3f;
  const float shift = period / 4.0f;
  if (type == EASE_IN) {
    const float u = p - 1.0f;
    const float a = static_cast<float>(c * Pow2(10.0 * u));
    return static_cast<float>(b - a * std::sin(static_cast<double>(u * d - shift) * kTwoPi / period));
  }
  return static_cast<float>(c * Pow2(-10.0 * p) * std::sin(static_cast<double>(p * d - shift) * kTwoPi / period) +
                            c + b);
}

float EaseExpo(int type, float t, float b, float c, float d) {
  switch (type) {
    case EASE_IN:
      // At t 0 the formula would give b + c/1024, so t 0 returns b exactly; Out likewise returns b
      // + c at t d.
      if (t == 0.0f) return b;
      return static_cast<float>(c * Pow2(10.0 * (static_cast<double>(t / d) - 1.0)) + b);
    case EASE_OUT:
      if (t == d) return b + c;
      return static_cast<float>(c * (1.0 - Pow2((-10.0f * t) / d)) + b);
    case EASE_IN_OUT: {
      if (t == 0.0f) return b;
      if (t == d) return b + c;
      const float h = t / (d / 2.0f);
      const float half = c * 0.5f;
      if (h < 1.0f) return static_cast<float>(half * Pow2(10.0 * (static_cast<double>(h) - 1.0)) + b);
      return static_cast<float>(half * (2.0 - Pow2(-10.0 * (static_cast<double>(h) - 1.0))) + b);
    }
    default:
      return b;
  }
}

float EasePow(int type, float t, float base, float factor) {
  switch (type) {
    case EASE_IN:
      if (t == 0.0f) return 0.0f;
      // With base 2 and factor 10, In gives 2^(10(t − 1)), which is the same curve as EaseExpo In
      // on the unit range.
      return std::pow(base, (t - 1.0f) * factor);
    case EASE_OUT:
      if (t == 1.0f) return 1.0f;
      return 1.0f - std::pow(base, -t * factor);
    case EASE_IN_OUT: {
      if (t == 0.0f) return 0.0f;
      if (t == 1.0f) return 1.0f;
      const float h = 2.0f * t;
      if (h < 1.0f) return 0.5f * std::pow(base, (h - 1.0f) * factor);
      return 0.5f * (2.0f - std::pow(base, -(h - 1.0f) * factor));
    }
    default:
      return 0.0f;
  }
}

float EaseQuart(int type, float t, float b, float c, float d) {
  switch (type) {
    case EASE_IN: {
      const float p = t / d;
      return c * p * p * p * p + b;
    }
    case EASE_OUT: {
      const float u = t / d - 1.0f;
      return -c * (u * u * u * u - 1.0f) + b;
    }
    case EASE_IN_OUT: {
      const float h = t / (d / 2.0f);
      // Each half runs on h = 2p, from 0 to 2, and the second half mirrors the first around the
      // midpoint b + c/2.
      if (h < 1.0f) return c * 0.5f * h * h * h * h + b;
      const float u = h - 2.0f;
      return -(c * 0.5f) * (u * u * u * u - 2.0f) + b;
    }
    default:
      return b;
  }
}

float EaseQuint(int type, float t, float b, float c, float d) {
  switch (type) {
    case EASE_IN: {
      const float p = t / d;
      return c * p * p * p * p * p + b;
    }
    case EASE_OUT: {
      const float u = t / d - 1.0f;
      return c * (u * u * u * u * u + 1.0f) + b;
    }
    case EASE_IN_OUT: {
      const float h = t / (d / 2.0f);
      if (h < 1.0f) return c * 0.5f * h * h * h * h * h + b;
      const float u = h - 2.0f;
      return c * 0.5f * (u * u * u * u * u + 2.0f) + b;
    }
    default:
      return b;
  }
}

float EaseSine(int type, float t, float b, float c, float d) {
  switch (type) {
    case EASE_IN:
      // In is c(1 − cos(p·π/2)), which is 0 at p 0, c at p 1 and about 0.29c at p 0.5.
      return static_cast<float>(c - c * std::cos(static_cast<double>(t / d) * kHalfPi) + b);
    case EASE_OUT:
      return static_cast<float>(c * std::sin(static_cast<double>(t / d) * kHalfPi) + b);
    case EASE_IN_OUT:
      return static_cast<float>(b - c * 0.5f * (std::cos(kPi * t / d) - 1.0));
    default:
      return b;
  }
}

double EaseProgress(int easing, int type, double x, double powFactor, double overshoot) {
  // x is rounded to float before any curve runs, and only the default returns x unrounded. Back
  // and Elastic overshoot, so their results can leave 0 .. 1.
  const float t = static_cast<float>(x);
  switch (easing) {
    case EASING_POW:
      return EasePow(type, t, 2.0f, static_cast<float>(powFactor));
    case EASING_EXPO:
      return EaseExpo(type, t, 0.0f, 1.0f, 1.0f);
    case EASING_QUINT:
      return EaseQuint(type, t, 0.0f, 1.0f, 1.0f);
    case EASING_QUART:
      return EaseQuart(type, t, 0.0f, 1.0f, 1.0f);
    case EASING_SINE:
      return EaseSine(type, t, 0.0f, 1.0f, 1.0f);
    case EASING_BOUNCE:
      return EaseBounce(type, t, 0.0f, 1.0f, 1.0f);
    case EASING_BACK:
      return EaseBack(type, t, 0.0f, 1.0f, 1.0f, static_cast<float>(overshoot));
    case EASING_ELASTIC:
      return EaseElastic(type, t, 0.0f, 1.0f, 1.0f);
    default:
      return x;
  }
}
