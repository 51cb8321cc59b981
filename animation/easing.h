// Easing curves in the classic (type, t, b, c, d) form: time t of a duration d, start value b,
// change c. Single-precision throughout, except that powers of 2, sines and cosines (Expo,
// Elastic, Sine) are formed in double precision around single-precision operands; EasePow alone
// uses the single-precision power. The type is an EasingType: 1 In, 2 Out, 3 In & Out.
#pragma once

float EaseBack(int type, float t, float b, float c, float d, float s);
float EaseBounce(int type, float t, float b, float c, float d);
float EaseOutBounce(float t, float b, float c, float d);
float EaseElastic(int type, float t, float b, float c, float d);
float EaseExpo(int type, float t, float b, float c, float d);
// t is already normalised to 0 .. 1; the curve is base^(… · factor).
float EasePow(int type, float t, float base, float factor);
float EaseQuart(int type, float t, float b, float c, float d);
float EaseQuint(int type, float t, float b, float c, float d);
float EaseSine(int type, float t, float b, float c, float d);

// The "Easing" popup's curve with the "Type" popup's variant at linear progress x: a curve runs
// in single precision on 0 .. 1 (b 0, c 1, d 1); "None" and any other value leave x as it is.
double EaseProgress(int easing, int type, double x, double powFactor, double overshoot);
